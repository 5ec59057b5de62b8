/*
 * Checks that commands read as they arrive, with their lists stored only up to the bounds, match a
 * whole reading cut to those bounds, and that such commands are applied in the order they came.
 * The first test feeds the same JSON to ClientApp::read_command and to proto::read_cmd_msg
 * followed by cut_to_bounds. The second opens a Rig connection whose options carry the reader,
 * queues read commands between two texts and runs a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/model/command_bounds.h"
#include "protocol/cmd_reader.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

using Kind = session::WsEvent::Kind;

// Builds a comma-separated list of quoted strings numbered from zero: strings(3, "n") gives
// "n0","n1","n2", and a count of 0 gives an empty string.
std::string strings(std::size_t count, const char* prefix) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + (prefix + std::to_string(i)) + "\"";
    return out;
}

// Builds rooms of six numbers whose first is i % 300, then appends last verbatim: rooms(2) gives
// [0,1,-2,3,4,1],[1,1,-2,3,4,1], and a last of ",[1,2,3]" adds a three-number room after them.
std::string rooms(std::size_t count, const std::string& last = "") {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ",[" : "[") + std::to_string(i % 300) + ",1,-2,3,4,1]";
    return out + last;
}

// Wraps an already-joined lines list in an anim command whose other fields are fixed, so only the
// lines vary between cases.
std::string anim(const std::string& lines) {
    return R"({"op":"anim","id":"a","zone":{"width":10,"border":false,"align":"left"},"lines":[)" + lines +
           R"(],"animation":"none","duration_ms":0,"cycles":1,)"
           R"("params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":false}})";
}

// The reading that stores lists only as far as the bounds keep them gives
// the client exactly what a whole reading cut to the bounds gives: the same
// command, the same cuts logged, the same refusals.
TEST(CommandsOnArrival, ReadToTheBoundsKeepsWhatAWholeReadingKeeps) {
    struct Case {
        const char* name;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"who of 20,000 entries", R"({"op":"who","entries":[)" + strings(20000, "n") + "]}"},
        {"who within the bound", R"({"op":"who","entries":[)" + strings(100, "n") + "]}"},
        {"prompt of 20,000 lines", R"({"op":"prompt","lines":[)" + strings(20000, "l") + "]}"},
        {"animation of 150,000 lines", anim(strings(150000, "ligne "))},
        {"map of 20,050 rooms", R"({"op":"map","rooms":[)" + rooms(20050) + "]}"},
        {"map of 20,000 rooms", R"({"op":"map","rooms":[)" + rooms(20000) + "]}"},
        {"one entry of 3 MiB", R"({"op":"inter","entries":[")" + std::string(3u << 20, 'x') + R"("]})"},
        {"a faulty room far past the bound", R"({"op":"map","rooms":[)" + rooms(30000, ",[1,2,3]") + "]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ClientApp::read_command(c.json);
        auto whole = proto::read_cmd_msg(c.json);
        // Both readings must accept or refuse alike; on a mismatch the bounded reader's error is
        // printed.
        ASSERT_EQ(read.command.has_value(), static_cast<bool>(whole)) << read.error;
        if (!whole) {
            EXPECT_EQ(read.error, whole.error());
            // A refusal from the bounded reader must also carry an excerpt of the text.
            EXPECT_FALSE(read.excerpt.empty());
            continue;
        }
        // The whole reading is cut here in place, and the cuts it reports must equal those the
        // bounded reader logged before the two commands are compared.
        const BoundsMet met = cut_to_bounds(*whole);
        EXPECT_EQ(read.cuts, met);
        EXPECT_TRUE(*read.command == *whole);
    }
}

// A command read where it arrived is applied in its place among the texts
// around it, or its refusal logged; behind the connection's end, a map (which
// the end wipes) is left alone. The connection is opened with that reader.
TEST(CommandsOnArrival, AReadCommandIsAppliedInItsPlace) {
    LogCapture log;
    Rig rig;
    rig.online();
    ASSERT_TRUE(rig.ws->options.back().read_command);
    // Wraps each reading in a shared pointer, the form a Command event in the connection's
    // incoming list carries.
    auto read = [&](const std::string& json) {
        return std::make_shared<session::ReadCommand>(rig.ws->options.back().read_command(json));
    };
    rig.ws->deliver(Kind::Text, "un");
    // The commands go straight into the last connection's incoming list, after "un" and before
    // "deux"; the last who holds a number, so its reading is refused.
    rig.ws->last().incoming.push_back({Kind::Command, {}, read(anim(R"("art")"))});
    rig.ws->last().incoming.push_back({Kind::Command, {}, read(R"({"op":"who","entries":["a","b"]})")});
    rig.ws->last().incoming.push_back({Kind::Command, {}, read(R"({"op":"who","entries":[1]})")});
    rig.ws->deliver(Kind::Text, "deux");
    const std::size_t before = rig.app->journal.size();
    rig.frame(1.0);

    // Only three journal entries: the who command fills who_text and the refused one only logs.
    ASSERT_EQ(rig.app->journal.size(), before + 3);
    EXPECT_EQ(std::get<TextEntry>(rig.app->journal[before]).text, "un");
    EXPECT_EQ(std::get<AnimEntry>(rig.app->journal[before + 1]).spec.lines, std::vector<std::string>{"art"});
    EXPECT_EQ(std::get<TextEntry>(rig.app->journal[before + 2]).text, "deux");
    EXPECT_EQ(rig.app->who_text, "a\nb");
    EXPECT_NE(log.text().find("&CMD illisible : "), std::string::npos) << log.text();

    rig.ws->last().incoming.push_back({Kind::Command, {}, read(R"({"op":"map","rooms":[[0,0,0,1,0,0]]})")});
    // The map is queued before the close, so it is still waiting when the frame meets the end.
    rig.ws->deliver(Kind::Closed);
    const auto revisions = rig.app->revisions;
    rig.frame(2.0);
    EXPECT_EQ(rig.app->revisions, revisions) << "a map the end wipes was applied";
    EXPECT_NE(rig.app->conn_state, ConnState::Online);
}

}  // namespace
}  // namespace orlune::testing
