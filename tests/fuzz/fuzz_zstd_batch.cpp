// The batch decoder on any binary frame: what it hands out stays within the
// output cap, and every message is checked UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/utf8_check.h"
#include "protocol/zstd_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto frame = std::as_bytes(std::span(data, size));
    const auto messages = orlune::proto::decode_zstd_batch(frame);
    if (!messages) return 0;
    std::size_t decoded = 0;
    for (const auto& message : *messages) {
        decoded += 4 + message.size();  // each record's length prefix and text
        if (orlune::proto::check_utf8(message)) std::abort();
    }
    if (decoded > orlune::proto::kBatchOutputCap) std::abort();
    return 0;
}
