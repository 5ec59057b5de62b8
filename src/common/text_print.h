#pragma once
// Tells a text from another that took its place in memory without reading
// it whole: its place, its length and a hash of samples of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orlune {

struct TextPrint {
    const void* data = nullptr;
    std::size_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const TextPrint&) const = default;
};

// A short text is hashed whole; a long one at its two ends and a few places between.
std::uint64_t sampled_text_hash(std::string_view text);
TextPrint text_print(std::string_view text);

}  // namespace orlune
