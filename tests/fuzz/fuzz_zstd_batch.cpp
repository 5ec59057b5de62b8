// The batch decoder on any binary frame.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/zstd_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orlune::proto::decode_zstd_batch(std::as_bytes(std::span(data, size)));
    return 0;
}
