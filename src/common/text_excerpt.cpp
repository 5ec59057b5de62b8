/*
 * Cuts a text to a byte limit without splitting a character, and for logs appends how many bytes
 * were left out.
 */
#include "common/text_excerpt.h"

namespace orlune {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string log_excerpt(std::string_view text, std::size_t limit) {
    const std::string_view kept = utf8_prefix(text, limit);
    // For example, 5000 ASCII bytes with the default limit keep 4096 bytes and report 904 cut.
    if (kept.size() == text.size()) return std::string(text);
    return std::string(kept) + "[… " + std::to_string(text.size() - kept.size()) + " octets coupés]";
}

}  // namespace orlune
