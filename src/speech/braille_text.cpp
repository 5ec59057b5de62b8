/*
 * Builds single-line braille texts by copying the input and replacing bytes in place; UTF-8
 * sequences contain no ASCII bytes, so they pass through unchanged.
 */
#include "speech/braille_text.h"

namespace orlune {

std::string nvda_braille_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n') c = ' ';
    }
    return out;
}

std::string jaws_braille_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '"') c = '\'';
        else if (c == '\n') c = ' ';
    }
    return out;
}

std::string jaws_braille_call(std::string_view text) {
    return "BrailleString(\"" + jaws_braille_text(text) + "\")";
}

}  // namespace orlune
