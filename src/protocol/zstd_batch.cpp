#include "protocol/zstd_batch.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "protocol/utf8_check.h"

namespace orlune::proto {
namespace {

// A window larger than the output cap can never be useful to us, and a
// hostile frame could otherwise make the decoder reserve 128 MiB.
constexpr int kWindowLogMax = 24;
static_assert((std::size_t{1} << kWindowLogMax) == kBatchOutputCap);

constexpr std::size_t kFirstChunk = 64 * 1024;

struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// One context per thread, reused: creating one costs more than decoding a
// small batch.
ZSTD_DCtx* thread_dctx() {
    thread_local std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx = [] {
        std::unique_ptr<ZSTD_DCtx, DCtxFree> d(ZSTD_createDCtx());
        if (d) ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, kWindowLogMax);
        return d;
    }();
    return dctx.get();
}

struct FreeBytes {
    void operator()(char* p) const { std::free(p); }
};

// Uninitialised, growable bytes, kept between batches on the thread: fresh
// pages for every 16 MiB batch would cost more than the decoding itself.
class OutBuffer {
public:
    bool reserve(std::size_t size) {
        if (size <= capacity_) return true;
        void* p = std::realloc(data_.get(), size);
        if (!p) return false;
        data_.release();
        data_.reset(static_cast<char*>(p));
        capacity_ = size;
        return true;
    }
    // A big buffer that the last batch barely used is given back.
    void trim_after(std::size_t used) {
        if (capacity_ > kKeepAlways && used < capacity_ / 4) {
            data_.reset();
            capacity_ = 0;
        }
    }
    char* data() const { return data_.get(); }
    std::size_t capacity() const { return capacity_; }

private:
    static constexpr std::size_t kKeepAlways = 1024 * 1024;
    std::unique_ptr<char, FreeBytes> data_;
    std::size_t capacity_ = 0;
};

OutBuffer& thread_buffer() {
    thread_local OutBuffer buffer;
    return buffer;
}

// The first frame's declared size is only a hint for the first allocation,
// and never beyond the cap: the frame may lie.
std::size_t first_capacity(std::span<const std::byte> frame) {
    const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == ZSTD_CONTENTSIZE_ERROR) {
        return std::min(kBatchOutputCap, std::max(kFirstChunk, frame.size() * 4));
    }
    // A declared size of zero still needs room to make progress.
    return static_cast<std::size_t>(std::clamp<unsigned long long>(declared, 1, kBatchOutputCap));
}

std::uint32_t read_le32(const char* p) {
    unsigned char b[4];
    std::memcpy(b, p, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

// Checks the output's records as it arrives; the first fault in stream
// order is the one reported.
class RecordWalker {
public:
    // Takes every record that lies wholly within data[0, available).
    void advance(const char* data, std::size_t available) {
        while (!fault_ && available - pos_ >= 4) {
            const std::size_t len = read_le32(data + pos_);
            if (len > available - pos_ - 4) return;
            const std::string_view text(data + pos_ + 4, len);
            if (auto bad = check_utf8(text)) {
                fault_ = describe(*bad);
                return;
            }
            pos_ += 4 + len;
        }
    }

    // Empty when every byte up to `total` belongs to a whole, valid record.
    std::optional<std::string> finish(const char* data, std::size_t total) {
        advance(data, total);
        if (fault_) return std::move(fault_);
        if (pos_ < total) return std::string(total - pos_ < 4 ? "longueur tronquée" : "message tronqué");
        return std::nullopt;
    }

private:
    std::size_t pos_ = 0;
    std::optional<std::string> fault_;
};

// Decompresses at most kBatchOutputCap bytes, handing the walker each step's
// output; the rest of the stream is not read.
Result<std::size_t> decompress_capped(std::span<const std::byte> frame, OutBuffer& out, RecordWalker& walker) {
    ZSTD_DCtx* dctx = thread_dctx();
    if (!dctx) return Result<std::size_t>::fail("zstd: contexte de décompression indisponible");
    ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);

    if (!out.reserve(first_capacity(frame))) {
        return Result<std::size_t>::fail(ZSTD_getErrorString(ZSTD_error_memory_allocation));
    }
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t produced = 0;
    for (;;) {
        if (produced == out.capacity()) {
            if (produced == kBatchOutputCap) break;
            const std::size_t bigger = std::min(kBatchOutputCap, std::max(kFirstChunk, produced * 2));
            if (!out.reserve(bigger)) {
                return Result<std::size_t>::fail(ZSTD_getErrorString(ZSTD_error_memory_allocation));
            }
        }
        // The whole free space at once: with a known content size that fits,
        // zstd then decodes straight into it with no copy of its own.
        ZSTD_outBuffer dst{out.data(), out.capacity(), produced};
        const std::size_t hint = ZSTD_decompressStream(dctx, &dst, &in);
        if (ZSTD_isError(hint)) return Result<std::size_t>::fail(ZSTD_getErrorName(hint));
        produced = dst.pos;
        walker.advance(out.data(), produced);
        if (in.pos == in.size) {
            if (hint == 0) break;  // last frame complete and flushed
            // Room left and nothing more to feed: the stream stops mid-frame.
            if (dst.pos < dst.size) return Result<std::size_t>::fail("flux zstd incomplet");
        }
        // hint == 0 with input left: another frame follows.
    }
    return Result<std::size_t>::ok(produced);
}

}  // namespace

std::optional<std::string_view> ZstdBatch::next() {
    if (done()) return std::nullopt;
    // Checked when the batch was read: every record is whole.
    const std::size_t len = read_le32(bytes_.data() + pos_);
    const std::string_view text(bytes_.data() + pos_ + 4, len);
    pos_ += 4 + len;
    return text;
}

Result<ZstdBatch> read_zstd_batch(std::span<const std::byte> frame) {
    using Out = Result<ZstdBatch>;
    OutBuffer& buffer = thread_buffer();
    try {
        RecordWalker walker;
        auto size = decompress_capped(frame, buffer, walker);
        if (!size) {
            buffer.trim_after(0);
            return Out::fail(size.error());
        }
        if (auto fault = walker.finish(buffer.data(), *size)) {
            buffer.trim_after(*size);
            return Out::fail(std::move(*fault));
        }
        ZstdBatch batch;
        batch.bytes_.assign(buffer.data(), *size);
        buffer.trim_after(*size);
        return Out::ok(std::move(batch));
    } catch (const std::bad_alloc&) {
        buffer.trim_after(0);
        return Out::fail(ZSTD_getErrorString(ZSTD_error_memory_allocation));
    }
}

Result<std::vector<std::string>> decode_zstd_batch(std::span<const std::byte> frame) {
    using Out = Result<std::vector<std::string>>;
    auto batch = read_zstd_batch(frame);
    if (!batch) return Out::fail(batch.error());
    std::vector<std::string> messages;
    while (auto text = batch->next()) messages.emplace_back(*text);
    return Out::ok(std::move(messages));
}

}  // namespace orlune::proto
