/*
 * Decodes and encodes UTF-8 around one decoder, decode_utf8_at, which every reader here uses to
 * step through a text one scalar value at a time and which reads any malformed byte as U+FFFD of
 * length 1. On top of it sit white-space trimming, line splitting, validation, UTF-32 conversion,
 * counting and cutting by characters, and Latin lower-casing. Results of type string_view point
 * into the caller's text, so that text must outlive them.
 */
#include "common/text.h"

namespace orlune {

namespace {

// These are the code points of the Unicode White_Space property: tab through carriage return,
// space, next line, no-break space, and the wider spaces from U+1680 to U+3000.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Byte length of the white space that ends s (decoding backwards).
std::size_t trailing_space_bytes(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        // Steps back over at most three continuation bytes to find the likely lead byte. For "a"
        // followed by C2 A0 (a no-break space), end is 3 and start moves from 2 to 1.
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) {
            --start;
        }
        char32_t c = 0;
        // If the decode does not end exactly at end, the tail is not a whole valid character, so
        // trimming stops there instead of cutting into it.
        if (decode_utf8_at(s, start, c) != end - start || !is_white_space(c)) break;
        end = start;
    }
    return s.size() - end;
}

}  // namespace

std::size_t decode_utf8_at(std::string_view s, std::size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        out = 0xFFFD;
        return 1;
    }
    if (i + len > s.size()) {
        out = 0xFFFD;
        return 1;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            out = 0xFFFD;
            return 1;
        }
        // Each continuation byte adds six bits: for C3 A9, 0x03 is shifted left by six and
        // combined with 0x29, giving 0xE9 (é).
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected. For example, C0 80 would
    // decode to 0, which is below the two-byte minimum of 0x80, so it reads as U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out = 0xFFFD;
        return 1;
    }
    out = cp;
    return len;
}

std::string_view trim(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const std::size_t n = decode_utf8_at(text, i, c);
        if (!is_white_space(c)) break;
        i += n;
    }
    text.remove_prefix(i);
    text.remove_suffix(trailing_space_bytes(text));
    return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Stopping when start reaches the size is what keeps a final line feed from adding an empty
    // line.
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = decode_utf8_at(bytes, i, c);
        // A non-ASCII lead byte that decodes to length 1 was malformed, since a valid multi-byte
        // character is always 2 to 4 bytes long.
        if (n == 1) return false;
        i += n;
    }
    return true;
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        i += decode_utf8_at(text, i, c);
        out.push_back(c);
    }
    return out;
}

// Writes 1 to 4 bytes depending on the range. For example, é (0xE9) is below 0x800 and becomes C3
// A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        i += decode_utf8_at(text, i, c);
        ++count;
    }
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    // A malformed byte counts as one character here, just as it does in char_count and to_u32.
    for (std::size_t k = 0; k < n && i < text.size(); ++k) {
        char32_t c = 0;
        i += decode_utf8_at(text, i, c);
    }
    return text.substr(0, i);
}

std::string_view chars_from(std::string_view text, std::size_t n) {
    return text.substr(first_chars(text, n).size());
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only A to Z are folded; bytes of non-ASCII characters must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace orlune

namespace orlune {

std::string to_lower_latin(std::string_view text) {
    std::u32string chars = to_u32(text);
    for (char32_t& c : chars) {
        // Latin-1 capitals sit 0x20 below their small letters, so É (U+00C9) becomes U+00E9.
        // U+00D7, the multiplication sign, has no case and is skipped.
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c += 0x20;
        } else if (c == 0x178) {
            c = 0xFF;  // Ÿ
        } else if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
            // Pairs: capital at even code points up to U+0137, at odd ones
            // from U+0139 to U+0148 and from U+0179 on, even again between.
            const bool odd_run = (c >= 0x139 && c <= 0x148) || c >= 0x179;
            // Œ (U+0152) is even and outside the odd runs, so it becomes U+0153 œ. Ł (U+0141) is
            // odd inside U+0139 to U+0148, so it becomes U+0142.
            if ((c % 2 == 1) == odd_run) c += 1;
        }
    }
    return to_utf8(chars);
}

}  // namespace orlune
