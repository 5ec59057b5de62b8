/*
 * Builds the SSML string handed to NVDA: each line is escaped as XML text, and consecutive lines
 * are separated by a medium break inside a French speak element.
 */
#include "speech/ssml.h"

#include "common/text.h"

namespace orlune {

std::string ssml_escape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    // Quotes can stay as they are because a line only ever lands in element content, never inside
    // an attribute.
    for (char c : line) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ssml_document(std::string_view text) {
    std::string out = "<speak xml:lang=\"fr-FR\">";
    bool first = true;
    for (std::string_view line : split_lines(text)) {
        // The break goes only between lines: "a\nb" gives a, the break, then b, and a single line
        // gets none.
        if (!first) out += "<break strength=\"medium\"/>";
        first = false;
        out += ssml_escape(line);
    }
    out += "</speak>";
    return out;
}

}  // namespace orlune
