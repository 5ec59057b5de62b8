#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/cmd_reader.h"

namespace orlune::proto {
namespace {

// The command's list with only its first `n` items.
void keep_first(CmdMsg& command, std::size_t n) {
    std::visit(
        [n](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Who>) {
                if (c.entries.size() > n) c.entries.resize(n);
            } else if constexpr (std::is_same_v<T, Prompt>) {
                if (c.lines.size() > n) c.lines.resize(n);
            } else if constexpr (std::is_same_v<T, Map>) {
                if (c.rooms.size() > n) c.rooms.resize(n);
            }
        },
        command);
}

// A capped list is stored until it goes over its cap, the item that takes it
// over included; the items after it are still checked, so whether a command
// is refused, and why, is what a whole reading says.
TEST(CmdReaderCaps, ListsAreStoredUpToTheirCapAndCheckedBeyond) {
    const ListCaps caps{12, 12, 2};
    struct Case {
        std::string_view name;
        std::string json;
        std::optional<std::size_t> stored;  // items of the capped list; none: refused, or not capped
    };
    const Case cases[] = {
        // 4, 4 + 1 + 7 = 12 (not over), then 14: three stored.
        {"entries, counted with a line feed between", R"({"op":"who","entries":["abcd","abcdefg","x","y","z"]})", 3},
        {"entries within the cap", R"({"op":"who","entries":["abcde","abcdef"]})", 2},
        // 4, 8, 12 (not over), 16: four stored.
        {"lines, counted end to end", R"({"op":"prompt","lines":["abcd","abcd","abcd","abcd","abcd"]})", 4},
        {"rooms", R"({"op":"map","rooms":[[1,2,3,1,0,0],[4,5,6,2,1,1],[-7,8,9,3,2,0],[1,1,1,1,1,1],[2,2,2,2,2,2]]})", 3},
        {"rooms at their extremes",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[-2147483648,2147483647,-0,255,0,255]]})", 3},
        {"a list of another key", R"({"op":"completions","line":"a","start":0,"candidates":["abcdefgh","abcdefgh","abcdefgh"]})",
         std::nullopt},
        {"a number among the skipped entries", R"({"op":"who","entries":["abcdefghijkl","x","y",7]})", std::nullopt},
        {"a null among the skipped lines", R"({"op":"prompt","lines":["abcdefghijklm","x",null]})", std::nullopt},
        {"a skipped room of five numbers", R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[1,2,3,4,5]]})",
         std::nullopt},
        {"a skipped room of seven numbers",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[1,2,3,4,5,6,7]]})", std::nullopt},
        {"a skipped room's terrain of 256",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[1,2,3,256,0,0]]})", std::nullopt},
        {"a skipped room's x beyond 32 bits",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[2147483648,0,0,1,0,0]]})", std::nullopt},
        {"a skipped room's marker below 0",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,1,-1,0]]})", std::nullopt},
        {"a skipped room with a fraction", R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0.5,1,0,0]]})",
         std::nullopt},
        {"a skipped room written as an object",
         R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],{"x":0}]})", std::nullopt},
        {"a skipped room inside a room", R"({"op":"map","rooms":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[[0]]]})",
         std::nullopt},
        {"broken JSON past the cap", R"({"op":"who","entries":["abcdefghijkl","x","y" "z"]})", std::nullopt},
        // The list belongs to no command once "op" is given again: the
        // whole reading accepts the title, and so does the capped one.
        {"an op given twice", R"({"op":"who","entries":["abcdefghijkl","x",7],"op":"title","text":"t"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = read_cmd_msg(c.json);
        auto capped = read_cmd_msg(c.json, {}, caps);
        ASSERT_EQ(static_cast<bool>(capped), static_cast<bool>(whole)) << (whole ? capped.error() : whole.error());
        if (!whole) {
            EXPECT_EQ(capped.error(), whole.error());
            EXPECT_FALSE(c.stored.has_value());
            continue;
        }
        if (c.stored) keep_first(*whole, *c.stored);
        EXPECT_EQ(*capped, *whole);
    }
}

}  // namespace
}  // namespace orlune::proto
