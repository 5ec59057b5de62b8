/*
 * Tests a scanner for WebSocket frames at the head of a byte buffer. frame_length gives a frame's
 * total size as soon as its whole header is present, without waiting for the payload. plain_frame
 * takes only one whole, final, unmasked text or binary frame within a payload limit, and returns
 * nothing for anything else so that the library handles it. Both tests are table-driven, with byte
 * strings built by the bytes helper.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "session/ws_frame_scan.h"

namespace orlune::session {
namespace {

// Builds the input from integer byte values, so cases can hold zero bytes and bytes above 0x7f.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(WsFrameScan, FrameLengthOnceTheHeaderIsWhole) {
    struct Case {
        std::string bytes;
        std::optional<std::uint64_t> length;
    };
    // Worked examples: with 126 in the second byte a two-byte length follows, and 0x0100 = 256
    // plus 4 header bytes gives 260. With the mask bit set (0x85 rather than 5) a four-byte key
    // follows, giving 2 + 4 + 5 = 11. The last case expects UINT64_MAX rather than a wrapped sum
    // of 10 and the maximum length.
    const Case cases[] = {
        {"", std::nullopt},
        {bytes({0x81}), std::nullopt},
        {bytes({0x81, 5}), 7},                         // payload not needed
        {bytes({0x89, 0}), 2},                         // a control frame
        {bytes({0x81, 126, 0x01}), std::nullopt},      // 16-bit length cut
        {bytes({0x81, 126, 0x01, 0x00}), 4 + 256},
        {bytes({0x02, 127, 0, 0, 0, 0, 0, 1, 0, 0}), 10 + 65536},
        {bytes({0x81, 0x85, 1, 2, 3}), std::nullopt},  // mask key cut
        {bytes({0x81, 0x85, 1, 2, 3, 4}), 2 + 4 + 5},
        {bytes({0x81, 127, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), UINT64_MAX},
    };
    // PrintToString shows the failing case's bytes in readable form.
    for (const auto& c : cases) EXPECT_EQ(frame_length(c.bytes), c.length) << ::testing::PrintToString(c.bytes);
}

TEST(WsFrameScan, OnlyWholePlainFramesAreTaken) {
    const std::string long_text(300, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> payload;  // absent: left to the library
        bool text = true;
    };
    // With the limit of 300, a 300-byte payload is taken and a 301-byte one is refused. Invalid
    // UTF-8 refuses a text frame, but the same bytes are accepted in a binary frame. A 16-bit
    // length used for a one-byte payload is refused.
    const Case cases[] = {
        {"text", bytes({0x81, 3}) + "abc" + "next", "abc"},
        {"empty text", bytes({0x81, 0}), ""},
        {"binary", bytes({0x82, 2, 0xff, 0x00}), bytes({0xff, 0x00}), false},
        {"16-bit length", bytes({0x81, 126, 0x01, 0x2c}) + long_text, long_text},
        {"accented text", bytes({0x81, 7}) + "frappé", "frappé"},
        {"cut payload", bytes({0x81, 4}) + "abc", std::nullopt},
        {"not final", bytes({0x01, 1}) + "a", std::nullopt},
        {"continuation", bytes({0x80, 1}) + "a", std::nullopt},
        {"ping", bytes({0x89, 1}) + "a", std::nullopt},
        {"close", bytes({0x88, 2, 0x03, 0xe8}), std::nullopt},
        {"extension bit", bytes({0xc1, 1}) + "a", std::nullopt},
        {"masked", bytes({0x81, 0x81, 0, 0, 0, 0}) + "a", std::nullopt},
        {"long form of a short length", bytes({0x81, 126, 0, 1}) + "a", std::nullopt},
        {"bad UTF-8", bytes({0x81, 1, 0xff}), std::nullopt},
        {"cut UTF-8", bytes({0x81, 1, 0xc3}), std::nullopt},
        {"bad bytes in binary", bytes({0x82, 1, 0xff}), bytes({0xff}), false},
        {"over the limit", bytes({0x81, 126, 0x01, 0x2d}) + long_text + "x", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto frame = plain_frame(c.bytes, 300);
        ASSERT_EQ(frame.has_value(), c.payload.has_value()) << c.name;
        if (!frame) continue;
        EXPECT_EQ(frame->payload, *c.payload) << c.name;
        EXPECT_EQ(frame->text, c.text) << c.name;
        // length is the number of bytes the frame takes up. The trailing "next" belongs to the
        // following frame, so the scan must stop at this frame's end.
        EXPECT_EQ(frame->length, c.bytes.size() - (c.bytes.ends_with("next") ? 4 : 0)) << c.name;
    }
}

}  // namespace
}  // namespace orlune::session
