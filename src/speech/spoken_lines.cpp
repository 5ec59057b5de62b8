/*
 * Splits a text at line feeds, trims each line and keeps only the non-blank ones, as views into
 * the caller's text.
 */
#include "speech/spoken_lines.h"

#include "common/text.h"

namespace orlune {

// The views point into `text`, so they are valid only while the caller's string lives.
std::vector<std::string_view> spoken_lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view line : split_lines(text)) {
        std::string_view trimmed = trim(line);
        if (!trimmed.empty()) out.push_back(trimmed);
    }
    return out;
}

}  // namespace orlune
