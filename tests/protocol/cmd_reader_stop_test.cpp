/*
 * Tests the stop callback that read_cmd_msg takes for a large map command, and tests leading_op. A
 * callback that answers true ends the reading with kReadingStopped. One that always answers false
 * gives the same map as no callback. leading_op gives the "op" value only when it is the object's
 * first key and a plain string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/cmd_reader.h"

namespace orlune::proto {
namespace {

std::string map_of(int rooms) {
    std::string json = R"({"op":"map","rooms":[)";
    // Builds rooms like [0,0,0,1,0,0], [1,0,0,1,0,0], and so on, each with six values, so every
    // room is valid and only the count makes the command large.
    for (int i = 0; i < rooms; ++i) json += (i ? "," : "") + std::string("[") + std::to_string(i) + ",0,0,1,0,0]";
    return json + "]}";
}

// A large command's reading asks whether to stop, and stops when told; told
// to go on, it reads exactly what it reads unasked.
TEST(CmdReaderStop, ALargeCommandStopsWhenToldAndReadsWhole) {
    const std::string json = map_of(50000);
    int asked = 0;
    // The callback answers true on its second call, so the check that asked is 2 shows the reading
    // asks at least twice on 50000 rooms and asks no more once told to stop.
    auto stopped = read_cmd_msg(json, [&] { return ++asked >= 2; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), kReadingStopped);
    EXPECT_EQ(asked, 2);

    auto whole = read_cmd_msg(json, [] { return false; });
    ASSERT_TRUE(whole);
    ASSERT_TRUE(std::holds_alternative<Map>(*whole));
    EXPECT_EQ(std::get<Map>(*whole).rooms.size(), 50000u);
    auto unasked = read_cmd_msg(json);
    ASSERT_TRUE(unasked);
    EXPECT_EQ(std::get<Map>(*unasked).rooms.size(), 50000u);
    // A faulty command is refused as ever, stop or not.
    auto faulty = read_cmd_msg(json.substr(0, json.size() - 1), [] { return false; });
    ASSERT_FALSE(faulty);
    EXPECT_NE(faulty.error(), kReadingStopped);
}

TEST(CmdReaderStop, LeadingOpIsTheFirstKeyOnly) {
    struct Case {
        std::string_view json;
        std::optional<std::string_view> op;
    };
    // Whitespace around tokens is allowed, but an "op" that is not first, an escaped value, an
    // unterminated string, a number or empty input all give none.
    for (const Case c : {Case{R"({"op":"map","rooms":[]})", "map"},
                         Case{" {\n \"op\" :\t\"theme\" }", "theme"},
                         Case{R"({"rooms":[],"op":"map"})", std::nullopt},
                         Case{R"({"op":"m\u0061p"})", std::nullopt},
                         Case{R"({"op":"map)", std::nullopt},
                         Case{R"({"op":3})", std::nullopt},
                         Case{"", std::nullopt}}) {
        EXPECT_EQ(leading_op(c.json), c.op) << c.json;
    }
}

}  // namespace
}  // namespace orlune::proto
