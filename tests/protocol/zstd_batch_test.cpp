#include "protocol/zstd_batch.h"

#include <zstd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orlune::proto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Bytes = std::vector<std::byte>;

std::string le32(std::uint32_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>((n >> 24) & 0xFF)};
}

std::string records(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += le32(static_cast<std::uint32_t>(t.size())) + t;
    return out;
}

// A single frame with its content size in the header, as one-shot compression writes it.
Bytes compress(const std::string& raw, int level = 3) {
    Bytes out(ZSTD_compressBound(raw.size()));
    const std::size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), level);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

// A frame written by the streaming API without a pledged size: no content size.
Bytes compress_streaming(const std::string& raw) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    Bytes out(ZSTD_compressBound(raw.size()) + 64);
    ZSTD_inBuffer in{raw.data(), raw.size(), 0};
    ZSTD_outBuffer dst{out.data(), out.size(), 0};
    std::size_t left = 0;
    do {
        left = ZSTD_compressStream2(cctx, &dst, &in, ZSTD_e_end);
        EXPECT_FALSE(ZSTD_isError(left));
    } while (left != 0 && !ZSTD_isError(left));
    ZSTD_freeCCtx(cctx);
    out.resize(dst.pos);
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes raw_bytes(const std::string& s) {
    Bytes out(s.size());
    std::memcpy(out.data(), s.data(), s.size());
    return out;
}

TEST(ZstdBatch, DecodesRecordsInOrder) {
    const std::string plain = records({"Bienvenue à Orlune.", "", "&CMD{\"op\":\"alarm_off\"}", "&INTAïe !\nDeux lignes"});
    for (const Bytes& frame : {compress(plain), compress_streaming(plain)}) {
        auto r = decode_zstd_batch(frame);
        ASSERT_TRUE(r) << r.error();
        EXPECT_THAT(*r, ElementsAre("Bienvenue à Orlune.", "", "&CMD{\"op\":\"alarm_off\"}", "&INTAïe !\nDeux lignes"));
    }
}

TEST(ZstdBatch, FramingFaultsDropTheWholeBatch) {
    struct Case {
        const char* name;
        std::string plain;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"one stray byte", records({"a"}) + "x", "longueur tronquée"},
        {"three stray bytes", records({"a"}) + "xyz", "longueur tronquée"},
        {"length beyond the end", records({"premier"}) + le32(10) + "court", "message tronqué"},
        {"length far beyond the end", le32(0xFFFFFFFF) + "abc", "message tronqué"},
        {"invalid utf-8", records({"bon", "ab\xFF" "cd"}), "invalid utf-8 sequence of 1 bytes from index 2"},
        {"cut multibyte", records({"caf\xC3"}), "incomplete utf-8 byte sequence from index 3"},
        // The first fault in stream order wins.
        {"bad text before a cut", records({"\x80"}) + le32(99), "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const auto& c : cases) {
        auto r = decode_zstd_batch(compress(c.plain));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
}

TEST(ZstdBatch, EmptyOutputGivesNoMessages) {
    for (const Bytes& frame : {compress(""), compress_streaming("")}) {
        auto r = decode_zstd_batch(frame);
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->empty());
    }
}

TEST(ZstdBatch, ConcatenatedFramesFormOneStream) {
    // The second record starts in the first frame and ends in the second.
    const std::string plain = records({"un", "deux trois"});
    const auto a = compress(plain.substr(0, 10));
    const auto b = compress_streaming(plain.substr(10));
    auto r = decode_zstd_batch(concat(a, b));
    ASSERT_TRUE(r) << r.error();
    EXPECT_THAT(*r, ElementsAre("un", "deux trois"));
}

TEST(ZstdBatch, StreamThatIsNotACompleteFrameIsAnError) {
    const auto good = compress_streaming(records({std::string(1000, 'a'), "fin"}));
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty frame", Bytes{}},
        {"garbage", raw_bytes("ceci n'est pas du zstd")},
        {"header only", Bytes(good.begin(), good.begin() + 4)},
        {"last bytes cut", Bytes(good.begin(), good.end() - 3)},
        {"good frame then garbage", concat(good, raw_bytes("xx"))},
    };
    for (const auto& [name, frame] : cases) {
        auto r = decode_zstd_batch(frame);
        ASSERT_FALSE(r) << name;
        EXPECT_FALSE(r.error().empty()) << name;
    }
    EXPECT_THAT(decode_zstd_batch(raw_bytes("ceci n'est pas du zstd")).error(), HasSubstr("Unknown frame descriptor"));
}

TEST(ZstdBatch, GrowsPastTheFirstChunkWhenTheSizeIsUnknown) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back("Ligne n°" + std::to_string(i) + " : il pleut sur la forêt.");
    auto r = decode_zstd_batch(compress_streaming(records(texts)));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, texts);
}

// ---- The 16 MiB cap ------------------------------------------------------------------

TEST(ZstdBatch, BombIsCutAtTheCapAndFailsAsTruncated) {
    // 17 MiB of one record compresses to a few KB.
    const std::size_t len = 17u * 1024u * 1024u;
    const std::string plain = le32(static_cast<std::uint32_t>(len)) + std::string(len, 'a');
    for (const Bytes& frame : {compress(plain), compress_streaming(plain)}) {
        ASSERT_LT(frame.size(), 8192u);
        auto r = decode_zstd_batch(frame);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "message tronqué");
    }
}

TEST(ZstdBatch, RecordsWithinTheCapAreKeptAndTheRestIsNotRead) {
    // The first record ends exactly at the cap; what follows is never seen.
    const std::string first(kBatchOutputCap - 4, 'b');
    const std::string plain = records({first, "au-delà"});
    for (const Bytes& frame : {compress(plain), compress_streaming(plain)}) {
        auto r = decode_zstd_batch(frame);
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->size(), 1u);
        EXPECT_EQ(r->front(), first);
    }
}

// A frame header written by hand: a tiny raw block behind a header that lies.
Bytes frame_with_header(std::uint8_t descriptor, const Bytes& header_fields, const std::string& block) {
    Bytes f = {std::byte{0x28}, std::byte{0xB5}, std::byte{0x2F}, std::byte{0xFD}, std::byte{descriptor}};
    f.insert(f.end(), header_fields.begin(), header_fields.end());
    const std::uint32_t block_header = 1u | (static_cast<std::uint32_t>(block.size()) << 3);  // last, raw
    for (int i = 0; i < 3; ++i) f.push_back(std::byte((block_header >> (8 * i)) & 0xFF));
    const Bytes body = raw_bytes(block);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

TEST(ZstdBatch, LyingOrGreedyHeadersAreRefused) {
    const std::string body = records({"petit"});
    // Claims 1 TiB of content (8-byte size field, 1 MiB window): the decoder
    // must not believe it, and the frame fails when it ends early.
    Bytes huge_claim = {std::byte{(20 - 10) << 3}};
    for (int i = 0; i < 8; ++i) huge_claim.push_back(std::byte(i == 5 ? 0x01 : 0x00));
    auto r = decode_zstd_batch(frame_with_header(0xC0, huge_claim, body));
    EXPECT_FALSE(r);

    // Asks for a 128 MiB window with no content size: more than a capped
    // batch could ever use.
    r = decode_zstd_batch(frame_with_header(0x00, Bytes{std::byte{(27 - 10) << 3}}, body));
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), HasSubstr("too much memory"));

    // The same frame with a modest window reads fine.
    r = decode_zstd_batch(frame_with_header(0x00, Bytes{std::byte{(20 - 10) << 3}}, body));
    ASSERT_TRUE(r) << r.error();
    EXPECT_THAT(*r, ElementsAre("petit"));
}

}  // namespace
}  // namespace orlune::proto
