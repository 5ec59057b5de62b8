#pragma once
// A binary frame: a Zstandard stream of length-prefixed game messages.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orlune::proto {

inline constexpr std::size_t kBatchOutputCap = 16u * 1024u * 1024u;

// A checked batch's records in one buffer, taken one by one: a batch of
// millions of tiny messages costs its bytes, not a record apiece.
class ZstdBatch {
public:
    // The next message, or nothing once all were taken.
    std::optional<std::string_view> next();
    bool done() const { return pos_ >= bytes_.size(); }

private:
    friend Result<ZstdBatch> read_zstd_batch(std::span<const std::byte> frame);
    std::string bytes_;  // the records, each a 32-bit little-endian length and its text
    std::size_t pos_ = 0;
};

// The batch, every record already checked, or an error text; any failure
// drops the batch. Only the first kBatchOutputCap decompressed bytes are
// read. The output buffer is kept per thread between calls while batches
// keep using it.
Result<ZstdBatch> read_zstd_batch(std::span<const std::byte> frame);
// The same, as a list of messages in record order.
Result<std::vector<std::string>> decode_zstd_batch(std::span<const std::byte> frame);

}  // namespace orlune::proto
