/*
 * Shortens every over-long JSON string literal, keys included, without parsing. Quotes are found
 * with memchr, and closing_quote decides which quote ends a literal by counting the backslashes
 * before it. cut_point walks the literal's content one escape or UTF-8 character at a time to find
 * the longest prefix that fits. cut_long_json_strings copies the text between cuts unchanged and
 * allocates its output only at the first cut.
 */
#include "protocol/json_string_cut.h"

#include <cstring>

namespace orlune::proto {
namespace {

// Only the first two hex digits are checked, and only when four digits fit in the text; the escape
// that should follow is not examined.
bool hex_of_high_surrogate(std::string_view s, std::size_t at) {
    // "\uD800" to "\uDBFF": the first half of a pair.
    return at + 4 <= s.size() && (s[at] == 'd' || s[at] == 'D') &&
           std::string_view("89abAB").find(s[at + 1]) != std::string_view::npos;
}

std::size_t token_length(std::string_view s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c == '\\') {
        // A high surrogate escape is taken together with the next escape, 6 + 6 = 12 bytes, so a
        // cut never separates the pair.
        if (at + 1 < s.size() && s[at + 1] == 'u') return hex_of_high_surrogate(s, at + 2) ? 12 : 6;
        return 2;
    }
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Where a literal's content may end at most `longest` bytes in.
std::size_t cut_point(std::string_view content, std::size_t longest) {
    std::size_t at = 0;
    while (at < content.size()) {
        const std::size_t next = at + token_length(content, at);
        if (next > longest || next > content.size()) break;
        at = next;
    }
    return at;
}

// The closing quote of the literal whose content starts at `start`.
std::optional<std::size_t> closing_quote(std::string_view json, std::size_t start) {
    std::size_t from = start;
    while (from < json.size()) {
        const void* found = std::memchr(json.data() + from, '"', json.size() - from);
        if (found == nullptr) return std::nullopt;
        const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - json.data());
        std::size_t backslashes = 0;
        while (quote - backslashes > start && json[quote - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return quote;
        from = quote + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> cut_long_json_strings(std::string_view json, std::size_t longest) {
    std::optional<std::string> out;
    std::size_t copied = 0;
    std::size_t from = 0;
    while (from < json.size()) {
        const void* found = std::memchr(json.data() + from, '"', json.size() - from);
        if (found == nullptr) break;
        const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(found) - json.data()) + 1;
        const auto end = closing_quote(json, start);
        if (!end) break;  // unterminated: left for the parser to report
        if (*end - start > longest) {
            if (!out) out.emplace();
            const std::size_t keep = cut_point(json.substr(start, *end - start), longest);
            out->append(json.substr(copied, start + keep - copied));
            // The closing quote is copied with the next span, so the shortened literal stays
            // terminated.
            copied = *end;
        }
        from = *end + 1;
    }
    if (!out) return std::nullopt;
    out->append(json.substr(copied));
    return out;
}

}  // namespace orlune::proto
