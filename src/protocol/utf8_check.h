#pragma once
// A fast UTF-8 check that says where and why a text is malformed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlune::proto {

struct Utf8Error {
    std::size_t valid_up_to = 0;             // bytes before the bad sequence
    std::optional<std::size_t> error_len;    // absent: the text ends mid-sequence
};

std::optional<Utf8Error> check_utf8(std::string_view bytes);

// "invalid utf-8 sequence of 1 bytes from index 3" or
// "incomplete utf-8 byte sequence from index 3".
std::string describe(const Utf8Error& error);

}  // namespace orlune::proto
