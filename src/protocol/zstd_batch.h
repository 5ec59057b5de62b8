#pragma once
// A binary frame: a Zstandard stream of length-prefixed game messages.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace orlune::proto {

inline constexpr std::size_t kBatchOutputCap = 16u * 1024u * 1024u;

// The messages in record order, or an error text; any failure drops the batch.
// Only the first kBatchOutputCap decompressed bytes are read. The output
// buffer is kept per thread between calls while batches keep using it.
Result<std::vector<std::string>> decode_zstd_batch(std::span<const std::byte> frame);

}  // namespace orlune::proto
