/*
 * Decides whether a voice speaks French from the language string its platform reports: SAPI gives
 * hexadecimal ids separated by semicolons, and Speech Dispatcher gives a code such as fr-BE.
 */
#include "speech/voice_language.h"

#include <cstdint>
#include <optional>

#include "common/text.h"

namespace orlune {
namespace {

// Parses one hex id with an optional leading plus; an empty part, a non-hex digit or more than 32
// bits yields nothing. Accumulating in 64 bits lets the overflow test run after each digit.
std::optional<std::uint32_t> read_hex32(std::string_view part) {
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : part) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

bool sapi_language_is_french(std::string_view language) {
    constexpr std::uint32_t kFrench = 0x00C;
    std::size_t start = 0;
    // Using `<=` also visits the empty piece after a trailing ';', which read_hex32 rejects; start
    // then passes the end and the loop stops.
    while (start <= language.size()) {
        std::size_t end = language.find(';', start);
        if (end == std::string_view::npos) end = language.size();
        if (auto id = read_hex32(trim(language.substr(start, end - start)))) {
            // The mask keeps the primary language: 0x40C & 0x3FF = 0x00C, so that id counts as
            // French.
            if ((*id & 0x3FF) == kFrench) return true;
        }
        start = end + 1;
    }
    return false;
}

// Accepts "fr" in either case, alone or followed by '-' or '_'; "fra" and "f" fail.
bool speechd_language_is_french(std::string_view language) {
    return language.size() >= 2 && (language[0] == 'f' || language[0] == 'F') &&
           (language[1] == 'r' || language[1] == 'R') &&
           (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

}  // namespace orlune
