/*
 * Fingerprints a text by its address, its length and a sampled hash, so a change of contents shows
 * without reading a large text whole.
 */
#include "common/text_print.h"

namespace orlune {

std::uint64_t sampled_text_hash(std::string_view text) {
    // These are the FNV-1a 64-bit offset basis and prime, applied byte by byte.
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&](std::string_view part) {
        for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
    };
    constexpr std::size_t kWhole = 4096;
    constexpr std::size_t kEdge = 1024;
    constexpr std::size_t kSample = 128;
    constexpr std::size_t kSamples = 8;
    if (text.size() <= kWhole) {
        add(text);
        return h;
    }
    add(text.substr(0, kEdge));
    add(text.substr(text.size() - kEdge));
    // For 10000 bytes the step is 1234, so 128 bytes are sampled at 1234, 2468 and so on up to
    // 8638, in addition to both 1024-byte ends.
    const std::size_t step = (text.size() - kSample) / kSamples;
    for (std::size_t i = 1; i < kSamples; ++i) add(text.substr(i * step, kSample));
    return h;
}

TextPrint text_print(std::string_view text) { return {text.data(), text.size(), sampled_text_hash(text)}; }

}  // namespace orlune
