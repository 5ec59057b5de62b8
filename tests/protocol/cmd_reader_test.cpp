/*
 * Tests read_cmd_msg against a table of every command in its smallest valid form. It then derives
 * faults from that table by nulling, retyping and removing each value found by walking the parsed
 * JSON. Further cases check range, closed-set, null, envelope, malformed-JSON, depth and size
 * rejections, each by a substring of the error text. Errors name the faulty value as " at "
 * followed by a JSON pointer, such as /rooms/0/3. Several tests share minimal_forms, and one of
 * them reaches the anim form by its index, 11.
 */
#include "protocol/cmd_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orlune::proto {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// ---- Every command in its smallest valid form ---------------------------------

struct Accepted {
    const char* json;
    // Compared with the reading through CmdMsg's equality, so every field, defaults included, must
    // match.
    CmdMsg expected;
};

// The record the anim minimal form must read into: the zone has no border color or title, params
// has no colors, and fade_in is false, matching keys absent from that JSON.
AnimSpec minimal_anim() {
    AnimSpec a;
    a.id = "a";
    a.zone = AnimZone{10, true, std::nullopt, std::nullopt, AnimAlign::Center};
    a.lines = {"l"};
    a.animation = AnimationType::Wave;
    a.duration_ms = 1000;
    a.cycles = 2;
    a.params = AnimParams{AnimSplit::Halves, AnimEasing::Linear, 5, std::nullopt, std::nullopt, {}, false};
    return a;
}

// A theme holding only screen_reader, the single key a theme cannot omit; it is also the expected
// result when every optional theme key is null.
ThemeParams theme_with_reader() {
    ThemeParams t;
    t.screen_reader = true;
    return t;
}

// Built once and kept for the whole run. The order matters: index 11 must stay the anim form for
// EveryAnimationTypeNameReadsInOrder, and the test below walks every key here expecting each one
// to be required.
const std::vector<Accepted>& minimal_forms() {
    static const std::vector<Accepted> forms = {
        {R"({"op":"prompt","lines":["a"]})", Prompt{{"a"}}},
        {R"({"op":"mask","on":true})", Mask{true}},
        {R"({"op":"who","entries":["x"]})", Who{{"x"}}},
        {R"({"op":"group","entries":["x"]})", Group{{"x"}}},
        {R"({"op":"exped","name":"n","countdown":"c"})", Exped{"n", "c"}},
        {R"({"op":"bless","entries":["x"]})", Bless{{"x"}}},
        {R"({"op":"curs","entries":["x"]})", Curs{{"x"}}},
        {R"({"op":"inter","entries":["x"]})", Inter{{"x"}}},
        {R"({"op":"theme","screen_reader":true})", theme_with_reader()},
        {R"({"op":"book","title":"t","version":"v","chapters":[{"title":"c","content":"x"}]})",
         BookPayload{"t", "v", {BookChapter{"c", "x"}}}},
        {R"({"op":"map","rooms":[[1,-2,3,4,5,1]]})", Map{{MapRoom{1, -2, 3, 4, 5, 1}}}},
        {R"({"op":"anim","id":"a","zone":{"width":10,"border":true,"align":"center"},"lines":["l"],)"
         R"("animation":"wave","duration_ms":1000,"cycles":2,)"
         R"("params":{"split":"halves","easing":"linear","stagger_ms":5,"fade_in":false}})",
         minimal_anim()},
        {R"({"op":"world","players":3,"time":"t","season":"s","weather":"w"})",
         WorldFacts{3, "t", "s", "w", "", ""}},
        {R"({"op":"news","articles":[{}],"offset":0,"total":1})", News{{NewsArticle{}}, 0, 1}},
        {R"({"op":"alarm","title":"t","message":"m"})", Alarm{"t", "m"}},
        {R"({"op":"alarm_off"})", AlarmOff{}},
        {R"({"op":"title","text":"x"})", Title{"x"}},
        {R"({"op":"refused","notice":"n"})", Refused{"n"}},
        {R"({"op":"completions","line":"l","start":2,"candidates":["a"]})", Completions{"l", 2, {"a"}}},
        {R"({"op":"sound","event":"e"})", Sound{"e"}},
        {R"({"op":"play","sound":"s"})", Play{"s"}},
    };
    return forms;
}

TEST(CmdReader, EveryCommandReadsInItsMinimalForm) {
    // The count must equal the number of CmdMsg alternatives, so adding a command without a
    // minimal form fails here; the count alone doesn't prove that each alternative appears once.
    ASSERT_EQ(minimal_forms().size(), std::variant_size_v<CmdMsg>);
    for (const auto& form : minimal_forms()) {
        auto r = read_cmd_msg(form.json);
        ASSERT_TRUE(r) << form.json << " -> " << r.error();
        EXPECT_EQ(*r, form.expected) << form.json;
    }
}

// ---- Generic faults: each key of each minimal form removed, nulled, retyped ----

// Every value below the root except "op", as JSON pointers.
void collect_paths(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    // Depth first, with each parent listed before its children. For the map form this gives
    // /rooms, /rooms/0, then /rooms/0/0 to /rooms/0/5, eight paths. "op" is skipped only at the
    // root.
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (at.empty() && key == "op") continue;
            out.push_back(at / key);
            collect_paths(value, at / key, out);
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            out.push_back(at / i);
            collect_paths(j[i], at / i, out);
        }
    }
}

// Strings become the number 5, numbers the string "5", booleans the string "true", and arrays an
// empty object. Anything else, such as an object like a news article, becomes an empty array.
json other_type(const json& j) {
    if (j.is_string()) return 5;
    if (j.is_number()) return "5";
    if (j.is_boolean()) return "true";
    if (j.is_array()) return json::object();
    return json::array();
}

// For each path of each minimal form, one copy is nulled, one retyped and, when the value sits in
// an object, one has the key removed. Each must be refused.
TEST(CmdReader, EveryRequiredValueRejectsWhenMissingNullOrMistyped) {
    std::size_t checked = 0;
    for (const auto& form : minimal_forms()) {
        const json original = json::parse(form.json);
        std::vector<json::json_pointer> paths;
        collect_paths(original, json::json_pointer(), paths);
        checked += paths.size();
        for (const auto& path : paths) {
            const std::string where = path.to_string();
            SCOPED_TRACE(std::string(form.json) + " at " + where);

            json nulled = original;
            // Nulling also reaches whole records and items, such as /chapters/0, and the message
            // must still end its pointer at that path.
            nulled[path] = nullptr;
            auto r = read_cmd_msg(nulled.dump());
            ASSERT_FALSE(r);
            EXPECT_THAT(r.error(), HasSubstr("invalid type: null"));
            EXPECT_THAT(r.error(), HasSubstr(" at " + where));

            json retyped = original;
            // Only the kind of fault is checked here, not its location.
            retyped[path] = other_type(original[path]);
            r = read_cmd_msg(retyped.dump());
            ASSERT_FALSE(r);
            EXPECT_THAT(r.error(), HasSubstr("invalid type:"));

            // Removing an array item is not a fault; removing a key is.
            const std::string key = path.back();
            json parent_ptr_target = original[path.parent_pointer()];
            // An array parent, such as the room at /rooms/0, leaves only the null and retype
            // checks for its items.
            if (!parent_ptr_target.is_object()) continue;
            json removed = original;
            removed[path.parent_pointer()].erase(key);
            r = read_cmd_msg(removed.dump());
            ASSERT_FALSE(r);
            // This makes every key of every minimal form a required one. For example, dropping
            // "width" from the zone must give missing field `width`.
            EXPECT_THAT(r.error(), HasSubstr("missing field `" + key + "`"));
        }
    }
    EXPECT_GE(checked, 60u);  // the walk really reached the nested records
}

// ---- Values with defaults, optional values and closed sets --------------------

TEST(CmdReader, ThemeReadsEveryKeyAndNullOptionalsAsAbsent) {
    // The unknown key "extra" does not refuse the theme. The values 65535 (the u16 maximum) and
    // 17.5 (exact as a float) read back unchanged.
    auto full = read_cmd_msg(R"({"op":"theme","font_size":17.5,"background_color":"#102030",
        "foreground_color":"#fff","screen_reader":false,"speech_away":"urgent","builtin_voice":true,
        "voice_rate":65535,"voice_name":"Hortense","sounds":true,"sound_events":{"porte":"porte.ogg"},
        "sound_triggers":[{"pattern":"*pluie*","sound":"pluie"},{"pattern":"^a","kind":"regex","sound":"a"},
        {"pattern":"b","kind":"unknown","sound":"b"},{"pattern":"c","kind":"glob","sound":"c"}],"extra":[1]})");
    ASSERT_TRUE(full) << full.error();
    const auto& t = std::get<ThemeParams>(*full);
    EXPECT_EQ(t.font_size, 17.5f);
    EXPECT_EQ(t.background_color, "#102030");
    EXPECT_EQ(t.foreground_color, "#fff");
    EXPECT_FALSE(t.screen_reader);
    EXPECT_EQ(t.speech_away, "urgent");
    EXPECT_TRUE(t.builtin_voice);
    EXPECT_EQ(t.voice_rate, 65535);
    EXPECT_EQ(t.voice_name, "Hortense");
    EXPECT_TRUE(t.sounds);
    EXPECT_EQ(t.sound_events, (std::map<std::string, std::string>{{"porte", "porte.ogg"}}));
    // A trigger without "kind" reads as Joker and "regex" as Regex. Any other name, "glob"
    // included, reads as Unknown instead of refusing the command, unlike the closed sets of anim.
    EXPECT_EQ(t.sound_triggers, (std::vector<TextTrigger>{{"*pluie*", PatternKind::Joker, "pluie"},
                                                          {"^a", PatternKind::Regex, "a"},
                                                          {"b", PatternKind::Unknown, "b"},
                                                          {"c", PatternKind::Unknown, "c"}}));

    // Null for these optional keys is read as if they were absent, so the result equals the theme
    // with only screen_reader set.
    auto nulls = read_cmd_msg(R"({"op":"theme","screen_reader":true,"font_size":null,"background_color":null,
        "foreground_color":null,"speech_away":null,"voice_rate":null,"voice_name":null})");
    ASSERT_TRUE(nulls) << nulls.error();
    EXPECT_EQ(std::get<ThemeParams>(*nulls), theme_with_reader());

    // A whole number is taken for the f32 font size, though integer fields refuse whole floats
    // such as 3.0.
    auto integer_size = read_cmd_msg(R"({"op":"theme","screen_reader":true,"font_size":14})");
    ASSERT_TRUE(integer_size) << integer_size.error();
    EXPECT_EQ(std::get<ThemeParams>(*integer_size).font_size, 14.0f);
}

TEST(CmdReader, OptionalFieldsOfNestedRecordsAcceptValuesAndNull) {
    // Zero duration and stagger, an empty line list and cycles at the u32 maximum are all
    // accepted. The null title and color_to read as nullopt, and the given colors read as set.
    auto anim = read_cmd_msg(R"({"op":"anim","id":"a","header":"H","zone":{"width":10,"border":true,
        "border_color":"#f00","title":null,"align":"right"},"lines":[],"animation":"flicker","duration_ms":0,
        "cycles":4294967295,"params":{"split":"alternate","easing":"ease_in_out","stagger_ms":0,
        "color_from":"#000","color_to":null,"colors":["#111","#222"],"fade_in":true}})");
    ASSERT_TRUE(anim) << anim.error();
    const auto& a = std::get<AnimSpec>(*anim);
    EXPECT_EQ(a.header, "H");
    EXPECT_EQ(a.zone, (AnimZone{10, true, "#f00", std::nullopt, AnimAlign::Right}));
    EXPECT_EQ(a.animation, AnimationType::Flicker);
    EXPECT_EQ(a.cycles, 4294967295u);
    EXPECT_EQ(a.params, (AnimParams{AnimSplit::Alternate, AnimEasing::EaseInOut, 0, "#000", std::nullopt,
                                    {"#111", "#222"}, true}));

    // The offset at the u64 maximum is taken exactly. Non-ASCII text is kept as given, and a null
    // client_version is absent.
    auto news = read_cmd_msg(R"({"op":"news","articles":[{"date":"1er mai","title":"Été","body":"b",
        "server_version":"2.1","client_version":null}],"offset":18446744073709551615,"total":0})");
    ASSERT_TRUE(news) << news.error();
    const auto& n = std::get<News>(*news);
    EXPECT_EQ(n.articles, (std::vector<NewsArticle>{{"1er mai", "Été", "b", "2.1", std::nullopt}}));
    EXPECT_EQ(n.offset, 18446744073709551615ull);

    // cycle and server_version fill the last two fields, which are empty strings in the minimal
    // form. They are plain strings, so null is refused for them below.
    auto world = read_cmd_msg(R"({"op":"world","players":4294967295,"time":"t","season":"s","weather":"w",
        "cycle":"aube","server_version":"3.0"})");
    ASSERT_TRUE(world) << world.error();
    EXPECT_EQ(std::get<WorldFacts>(*world), (WorldFacts{4294967295u, "t", "s", "w", "aube", "3.0"}));
}

// Position i is cast to AnimationType, so the names must follow the enum's declared order; there
// are 22.
TEST(CmdReader, EveryAnimationTypeNameReadsInOrder) {
    const char* names[] = {"none",   "converge", "typewriter", "fade",     "slide",       "wave",
                           "rainbow", "blink",   "scroll",     "bounce",   "shake",       "pulse",
                           "rise",   "decode",   "neon",       "sweep",    "gather",      "gradient",
                           "color_cycle", "color_pulse", "color_wipe", "flicker"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The form is parsed fresh each time, so only "animation" differs from the minimal anim.
        json j = json::parse(minimal_forms()[11].json);
        j["animation"] = names[i];
        auto r = read_cmd_msg(j.dump());
        ASSERT_TRUE(r) << names[i] << ": " << r.error();
        EXPECT_EQ(std::get<AnimSpec>(*r).animation, static_cast<AnimationType>(i)) << names[i];
    }
}

TEST(CmdReader, MapRoomsTakeEachNumberAtItsWidth) {
    // The first two numbers span the full i32 range, the fourth and sixth reach 255, and the third
    // takes -1.
    auto r = read_cmd_msg(R"({"op":"map","rooms":[[-2147483648,2147483647,0,255,0,255],[0,0,-1,0,7,0]]})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(std::get<Map>(*r).rooms, (std::vector<MapRoom>{{INT32_MIN, INT32_MAX, 0, 255, 0, 255},
                                                             {0, 0, -1, 0, 7, 0}}));
}

// ---- Specific rejections -----------------------------------------------------------

struct Rejected {
    const char* json;
    const char* error_part;
};

TEST(CmdReader, RejectsOutOfRangeFloatsUnknownMembersAndNullDefaults) {
    // The three string keys a world command needs besides players, appended after each players
    // value under test.
    const std::string world = R"("time":"t","season":"s","weather":"w")";
    // Every key an anim command needs except zone and animation, which each case supplies itself.
    const std::string anim_zone = R"("id":"a","lines":[],"duration_ms":1,"cycles":1,)"
                                  R"("params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":true},)";
    // Integer fields refuse floats even when whole (3.0, 1e2). A number beyond the u64 range is
    // reported as a floating point value, not as an out-of-range integer. Closed-set names must
    // match exactly, case included.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Integer widths and kinds.
        {R"({"op":"world","players":4294967296,)" + world + "}", "invalid value: integer `4294967296`, expected u32 at /players"},
        {R"({"op":"world","players":-1,)" + world + "}", "invalid value: integer `-1`, expected u32"},
        {R"({"op":"world","players":3.0,)" + world + "}", "invalid type: floating point `3.0`, expected u32"},
        {R"({"op":"world","players":1e2,)" + world + "}", "invalid type: floating point"},
        {R"({"op":"theme","screen_reader":true,"voice_rate":65536})", "expected u16 at /voice_rate"},
        {R"({"op":"theme","screen_reader":true,"voice_rate":-1})", "expected u16"},
        {R"({"op":"theme","screen_reader":true,"font_size":"12"})", "expected f32"},
        {R"({"op":"map","rooms":[[0,0,0,256,0,0]]})", "expected u8 at /rooms/0/3"},
        {R"({"op":"map","rooms":[[0,0,0,0,0,-1]]})", "expected u8 at /rooms/0/5"},
        {R"({"op":"map","rooms":[[2147483648,0,0,0,0,0]]})", "expected i32 at /rooms/0/0"},
        {R"({"op":"map","rooms":[[0,-2147483649,0,0,0,0]]})", "expected i32 at /rooms/0/1"},
        {R"({"op":"map","rooms":[[0,0,0.5,0,0,0]]})", "invalid type: floating point `0.5`, expected i32"},
        {R"({"op":"map","rooms":[[0,0,0,0,0]]})", "invalid length 5"},
        {R"({"op":"map","rooms":[[0,0,0,0,0,0,0]]})", "invalid length 7"},
        {R"({"op":"map","rooms":[{"x":0}]})", "invalid type: map"},
        {R"({"op":"news","articles":[],"offset":-1,"total":0})", "expected u64 at /offset"},
        {R"({"op":"news","articles":[],"offset":0,"total":18446744073709551616})", "invalid type: floating point"},
        {R"({"op":"completions","line":"l","start":1.5,"candidates":[]})", "expected u64"},
        // Closed sets: exact, case-sensitive names.
        {R"({"op":"anim",)" + anim_zone + R"("zone":{"width":1,"border":true,"align":"middle"},"animation":"wave"})",
         "unknown variant `middle`, expected one of `left`, `center`, `right` at /zone/align"},
        {R"({"op":"anim",)" + anim_zone + R"("zone":{"width":1,"border":true,"align":"left"},"animation":"Wave"})",
         "unknown variant `Wave`"},
        {R"({"op":"anim","id":"a","lines":[],"duration_ms":1,"cycles":1,"zone":{"width":1,"border":true,"align":"left"},)"
         R"("animation":"wave","params":{"split":"thirds","easing":"linear","stagger_ms":0,"fade_in":true}})",
         "unknown variant `thirds`"},
        {R"({"op":"anim","id":"a","lines":[],"duration_ms":1,"cycles":1,"zone":{"width":1,"border":true,"align":"left"},)"
         R"("animation":"wave","params":{"split":"halves","easing":"ease_in","stagger_ms":0,"fade_in":true}})",
         "unknown variant `ease_in`"},
        // Null is only for values that may be absent.
        {R"({"op":"world","players":1,"cycle":null,)" + world + "}", "invalid type: null, expected a string at /cycle"},
        {R"({"op":"world","players":1,"server_version":null,)" + world + "}", "at /server_version"},
        {R"({"op":"theme","screen_reader":true,"builtin_voice":null})", "at /builtin_voice"},
        {R"({"op":"theme","screen_reader":true,"sounds":null})", "at /sounds"},
        {R"({"op":"theme","screen_reader":true,"sound_events":null})", "at /sound_events"},
        {R"({"op":"theme","screen_reader":true,"sound_triggers":null})", "at /sound_triggers"},
        {R"({"op":"theme","screen_reader":true,"sound_triggers":[{"pattern":"p","kind":null,"sound":"s"}]})",
         "at /sound_triggers/0/kind"},
        {R"({"op":"theme","screen_reader":true,"sound_events":{"a":1}})", "expected a string at /sound_events/a"},
        {R"({"op":"news","articles":[{"date":null}],"offset":0,"total":0})", "at /articles/0/date"},
        {R"({"op":"anim","id":"a","lines":[],"duration_ms":1,"cycles":1,"zone":{"width":1,"border":true,"align":"left"},)"
         R"("animation":"wave","params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":true,"colors":null}})",
         "at /params/colors"},
        // A theme without its one required key is refused whole.
        {R"({"op":"theme","font_size":12,"sounds":true,"voice_name":"v","sound_events":{}})",
         "missing field `screen_reader`"},
        // The envelope.
        {R"({"lines":["a"]})", "missing field `op`"},
        {R"({"op":5})", "invalid type: integer `5`, expected a string at /op"},
        {R"({"op":null})", "invalid type: null"},
        {R"({"op":"dance"})", "unknown variant `dance`, expected one of `prompt`"},
        {R"({"op":"PROMPT","lines":[]})", "unknown variant `PROMPT`"},
        {R"(["op","prompt"])", "invalid type: sequence, expected a command object"},
        {R"("prompt")", "invalid type: string"},
    };
    // Only the given substring is checked, so wording outside it may change without failing.
    for (const auto& [text, part] : cases) {
        auto r = read_cmd_msg(text);
        ASSERT_FALSE(r) << text;
        EXPECT_THAT(r.error(), HasSubstr(part)) << text;
    }
}

// Empty input, an unclosed object, trailing text, a trailing comma, a byte that is not valid UTF-8
// and single quotes must all surface the parser's message.
TEST(CmdReader, MalformedJsonGivesTheParserMessage) {
    const std::vector<std::string> cases = {
        "",
        "{",
        R"({"op":"title","text":"x"} trailing)",
        R"({"op":"title","text":"x",})",
        "{\"op\":\"title\",\"text\":\"\xff\"}",
        R"({'op':'title'})",
    };
    for (const auto& text : cases) {
        auto r = read_cmd_msg(text);
        ASSERT_FALSE(r) << text;
        EXPECT_THAT(r.error(), HasSubstr("parse_error")) << text;
    }
}

TEST(CmdReader, DeepOrHugeInputIsRefusedBeforeParsing) {
    // The command object adds one level, so nested(100) is 101 deep and nested(200) is 201; the
    // limit lies between them.
    auto nested = [](std::size_t depth) {
        return R"({"op":"alarm_off","x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    auto shallow = read_cmd_msg(nested(100));
    EXPECT_TRUE(shallow) << shallow.error();

    auto deep = read_cmd_msg(nested(200));
    ASSERT_FALSE(deep);
    EXPECT_THAT(deep.error(), HasSubstr("recursion limit"));

    // Unbalanced and enormous: still an error, not a crash.
    auto hostile = read_cmd_msg(std::string(1'000'000, '['));
    ASSERT_FALSE(hostile);
    EXPECT_THAT(hostile.error(), HasSubstr("recursion limit"));

    // Larger than any batch could carry.
    auto huge = read_cmd_msg(R"({"op":"title","text":")" + std::string(17u * 1024u * 1024u, 'a') + "\"}");
    ASSERT_FALSE(huge);
    EXPECT_THAT(huge.error(), HasSubstr("too large"));

    // Brackets inside strings, escaped quotes included, do not count.
    const std::string in_text = R"({"op":"title","text":"\")" + std::string(500, '[') + "\"}";
    auto text = read_cmd_msg(in_text);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(std::get<Title>(*text).text, "\"" + std::string(500, '['));
}

TEST(CmdReader, TextAfterTheKeysIsKeptExactly) {
    auto r = read_cmd_msg(R"({"text":"  Le Val d'Ombre\n\t« été » \u00e9 \ud83d\ude00 ","op":"title"})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(std::get<Title>(*r).text, "  Le Val d'Ombre\n\t« été » é 😀 ");
}

}  // namespace
}  // namespace orlune::proto
