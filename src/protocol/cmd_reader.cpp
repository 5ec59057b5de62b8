/*
 * Turns one JSON command message into a CmdMsg, or into failure text that names the offending
 * value and its path. read_cmd_msg first refuses oversized or too deeply nested text, then streams
 * the text through ReadingTree, which builds the JSON tree, polls a stop callback, and stores
 * capped lists only until they pass their caps; if a skipped item leaves the outcome in doubt, the
 * text is read again with a default ListCaps. read_root then finds the "op" string in kOps and
 * hands the whole tree to that command's reader, which pulls fields through Fields and the scalar
 * readers. Every reading error is thrown as ReadError and caught back into a failed result.
 * leading_op separately peeks at the op name without parsing.
 */
#include "protocol/cmd_reader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace orlune::proto {
namespace {

using nlohmann::json;

// Real commands nest a handful of levels; refusing deep input up front keeps
// a hostile message from exhausting the stack or memory.
constexpr std::size_t kMaxDepth = 128;
// No command comes near the size of a whole batch.
constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;

// Thrown by fail and caught only in read_cmd_msg, where its text becomes the failed result, so no
// reader ever hands back a half-filled record.
struct ReadError {
    std::string text;
};

// Where a value sits in the message; turned into text only on failure.
struct Path {
    // Each Path lives on the stack of the reader handling that value and points to its parent's
    // Path, so a chain is valid only while the readers above it are running; the root Path has no
    // parent.
    const Path* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool is_index = false;
};

// child names an object key and item names an array position; both keep a pointer to parent, so
// the parent must outlive the result, as it does when the result is passed straight into a call.
Path child(const Path& parent, std::string_view key) { return Path{&parent, key, 0, false}; }
Path item(const Path& parent, std::size_t index) { return Path{&parent, {}, index, true}; }

// Recurses to the parent first, so the text runs from the root down: the sixth number of the
// fourth room gives "/rooms/3/5". The root alone gives an empty string, and keys are appended as
// they stand.
std::string pointer(const Path& path) {
    if (!path.parent) return "";
    std::string out = pointer(*path.parent);
    out += '/';
    if (path.is_index) {
        out += std::to_string(path.index);
    } else {
        out += path.key;
    }
    return out;
}

// Adds " at <path>" only below the root, so a failure on the message itself reads as, for example,
// "missing field `op`" alone.
[[noreturn]] void fail(const Path& path, std::string text) {
    const std::string where = pointer(path);
    if (!where.empty()) text += " at " + where;
    throw ReadError{std::move(text)};
}

// The value as the error text shows it: "string \"abc\"", "integer `5`"...
std::string unexpected(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return j.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::string: {
            // Copied rather than referenced because it may be shortened below.
            std::string s = j.get_ref<const std::string&>();
            constexpr std::size_t kShown = 40;
            if (s.size() > kShown) {
                // Cuts at 40 bytes, then steps back over UTF-8 continuation bytes (10xxxxxx) so no
                // character is split: if byte 40 is the second byte of a two-byte character, cut
                // becomes 39 and that whole character is dropped before the ellipsis.
                std::size_t cut = kShown;
                while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
                s.resize(cut);
                s += "…";
            }
            return "string \"" + s + "\"";
        }
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            // Both integer kinds print alike, so the text never shows whether the library stored
            // the number as signed or unsigned.
            return "integer `" + j.dump() + "`";
        case json::value_t::number_float:
            return "floating point `" + j.dump() + "`";
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// Used when the JSON kind is wrong, e.g. "invalid type: boolean `true`, expected a string at
// /time"; values of the right kind but out of range go through fail as "invalid value" instead.
[[noreturn]] void wrong_type(const json& j, const Path& path, std::string_view expected) {
    fail(path, "invalid type: " + unexpected(j) + ", expected " + std::string(expected));
}

// ---- Scalars ----------------------------------------------------------------

std::string read_string(json& j, const Path& path) {
    if (!j.is_string()) wrong_type(j, path, "a string");
    // The string is moved out of the tree, which is why readers take json& and not a const
    // reference; each value may be read only once.
    return std::move(j.get_ref<std::string&>());
}

bool read_bool(json& j, const Path& path) {
    if (!j.is_boolean()) wrong_type(j, path, "a boolean");
    return j.get<bool>();
}

// Gives read_int the width name for error text; in this file read_int is instantiated only for
// these five types.
template <typename T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
}

// Integers must be JSON integers within the width: no floats, no wrapping.
template <typename T>
T read_int(json& j, const Path& path) {
    using Lim = std::numeric_limits<T>;
    // Each integer kind is checked against T's bounds in its own 64-bit type before any narrowing:
    // for u8, 300 fails the unsigned branch and -1 fails the lower bound of the signed one, and
    // both end in "invalid value ... expected u8".
    if (j.type() == json::value_t::number_unsigned) {
        const auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(Lim::max())) return static_cast<T>(v);
    } else if (j.type() == json::value_t::number_integer) {
        const auto v = j.get<std::int64_t>();
        if (v >= static_cast<std::int64_t>(Lim::min()) &&
            (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Lim::max()))) {
            return static_cast<T>(v);
        }
    } else {
        // Floats are refused by kind, so 5.0 for a u32 fails as an invalid type even though it is
        // whole.
        wrong_type(j, path, int_name<T>());
    }
    // Reached only for an integer outside T's range.
    fail(path, "invalid value: " + unexpected(j) + ", expected " + std::string(int_name<T>()));
}

// Any JSON number is accepted, integers included, and narrowed from double to float.
float read_f32(json& j, const Path& path) {
    if (!j.is_number()) wrong_type(j, path, "f32");
    return static_cast<float>(j.get<double>());
}

// ---- Closed string sets -------------------------------------------------------

template <typename E>
struct Names;
// read_variant casts a name's position to the enum, so each list must follow its enumerators'
// values from zero; reordering a list changes what the names mean.
template <>
struct Names<AnimAlign> {
    static constexpr std::array<std::string_view, 3> list{"left", "center", "right"};
};
template <>
struct Names<AnimSplit> {
    static constexpr std::array<std::string_view, 2> list{"halves", "alternate"};
};
template <>
struct Names<AnimEasing> {
    static constexpr std::array<std::string_view, 3> list{"linear", "ease_out", "ease_in_out"};
};
template <>
struct Names<AnimationType> {
    static constexpr std::array<std::string_view, 22> list{
        "none",   "converge", "typewriter", "fade",     "slide",       "wave",
        "rainbow", "blink",   "scroll",     "bounce",   "shake",       "pulse",
        "rise",   "decode",   "neon",       "sweep",    "gather",      "gradient",
        "color_cycle", "color_pulse", "color_wipe", "flicker"};
};

// Renders the list for error text as "expected one of `left`, `center`, `right`".
template <std::size_t N>
std::string one_of(const std::array<std::string_view, N>& names) {
    std::string out = "expected one of ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

template <typename E>
E read_variant(json& j, const Path& path) {
    if (!j.is_string()) wrong_type(j, path, "a string");
    const auto& s = j.get_ref<const std::string&>();
    const auto& names = Names<E>::list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Matching is exact and case-sensitive: "center" is index 1 and becomes AnimAlign value 1.
        if (names[i] == s) return static_cast<E>(i);
    }
    // An unknown name lists every accepted one in the error.
    fail(path, "unknown variant `" + s + "`, " + one_of(names));
}

// Unlike the closed sets, an unknown pattern kind is kept and skipped later.
PatternKind read_pattern_kind(json& j, const Path& path) {
    if (!j.is_string()) wrong_type(j, path, "a string");
    const auto& s = j.get_ref<const std::string&>();
    if (s == "joker") return PatternKind::Joker;
    if (s == "regex") return PatternKind::Regex;
    return PatternKind::Unknown;
}

// ---- Containers -----------------------------------------------------------------

template <typename F>
auto read_array(json& j, const Path& path, F read_item) {
    using T = decltype(read_item(j, path));
    // The element type is whatever read_item returns; each element gets an index path, so a bad
    // item reports as, for example, "/lines/2".
    if (!j.is_array()) wrong_type(j, path, "a sequence");
    auto& items = j.get_ref<json::array_t&>();
    std::vector<T> out;
    // The count comes from the already-built tree, which the byte limit in read_cmd_msg bounds.
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) out.push_back(read_item(items[i], item(path, i)));
    return out;
}

std::vector<std::string> read_strings(json& j, const Path& path) {
    return read_array(j, path, read_string);
}

std::map<std::string, std::string> read_string_map(json& j, const Path& path) {
    // Every value must be a string; the first one that isn't aborts the whole map, with its key in
    // the path.
    if (!j.is_object()) wrong_type(j, path, "a map");
    std::map<std::string, std::string> out;
    for (auto& [key, value] : j.get_ref<json::object_t&>()) {
        out.emplace(key, read_string(value, child(path, key)));
    }
    return out;
}

// The keys of one JSON object, with the three kinds of key: required, with a
// default (null refused), and optional (null reads as absent).
class Fields {
public:
    // Refuses a non-object before any field is read. Keys the record's reader never asks for are
    // ignored, and fields are checked in the order the reader asks for them, so the first error
    // reported follows that order, not the text's. path_ is held by reference and must outlive
    // this object.
    Fields(json& j, const Path& path) : path_(path) {
        if (!j.is_object()) wrong_type(j, path, "a map");
        object_ = &j.get_ref<json::object_t&>();
    }

    template <typename F>
    auto required(std::string_view key, F read) {
        json* v = find(key);
        if (!v) fail(path_, "missing field `" + std::string(key) + "`");
        return read(*v, child(path_, key));
    }

    template <typename F, typename T>
    T or_default(std::string_view key, F read, T fallback) {
        json* v = find(key);
        if (!v) return fallback;
        return read(*v, child(path_, key));
    }

    template <typename F>
    auto optional(std::string_view key, F read) -> std::optional<decltype(read(std::declval<json&>(), std::declval<const Path&>()))> {
        json* v = find(key);
        if (!v || v->is_null()) return std::nullopt;
        return read(*v, child(path_, key));
    }

private:
    json* find(std::string_view key) {
        auto it = object_->find(key);
        return it == object_->end() ? nullptr : &it->second;
    }

    // Points into the tree being read, which must stay alive while fields are read.
    json::object_t* object_ = nullptr;
    const Path& path_;
};

// ---- Records ------------------------------------------------------------------------

WorldFacts read_world(json& j, const Path& path) {
    Fields f(j, path);
    WorldFacts w;
    w.players = f.required("players", read_int<std::uint32_t>);
    w.time = f.required("time", read_string);
    w.season = f.required("season", read_string);
    w.weather = f.required("weather", read_string);
    // Only cycle and server_version may be absent, and then they read as empty strings.
    w.cycle = f.or_default("cycle", read_string, std::string());
    w.server_version = f.or_default("server_version", read_string, std::string());
    return w;
}

TextTrigger read_trigger(json& j, const Path& path) {
    Fields f(j, path);
    TextTrigger t;
    t.pattern = f.required("pattern", read_string);
    // A missing kind means Joker; an unrecognised one still reads, as Unknown.
    t.kind = f.or_default("kind", read_pattern_kind, PatternKind::Joker);
    t.sound = f.required("sound", read_string);
    return t;
}

ThemeParams read_theme(json& j, const Path& path) {
    Fields f(j, path);
    ThemeParams t;
    // screen_reader is the only required theme field; each other one is optional or has a default.
    t.font_size = f.optional("font_size", read_f32);
    t.background_color = f.optional("background_color", read_string);
    t.foreground_color = f.optional("foreground_color", read_string);
    t.screen_reader = f.required("screen_reader", read_bool);
    t.speech_away = f.optional("speech_away", read_string);
    t.builtin_voice = f.or_default("builtin_voice", read_bool, false);
    // Must fit u16, so 70000 fails as an invalid value.
    t.voice_rate = f.optional("voice_rate", read_int<std::uint16_t>);
    t.voice_name = f.optional("voice_name", read_string);
    t.sounds = f.or_default("sounds", read_bool, false);
    t.sound_events = f.or_default("sound_events", read_string_map, std::map<std::string, std::string>());
    // The lambda binds read_trigger so read_array fits the two-argument reader shape that Fields
    // expects.
    t.sound_triggers = f.or_default(
        "sound_triggers", [](json& v, const Path& p) { return read_array(v, p, read_trigger); },
        std::vector<TextTrigger>());
    return t;
}

BookChapter read_chapter(json& j, const Path& path) {
    Fields f(j, path);
    BookChapter c;
    c.title = f.required("title", read_string);
    c.content = f.required("content", read_string);
    return c;
}

BookPayload read_book(json& j, const Path& path) {
    Fields f(j, path);
    BookPayload b;
    b.title = f.required("title", read_string);
    b.version = f.required("version", read_string);
    // An empty chapters array is accepted; a missing one is not.
    b.chapters = f.required("chapters", [](json& v, const Path& p) { return read_array(v, p, read_chapter); });
    return b;
}

// Reads [x, y, z, terrain, marker, solid]: [4, -2, 0, 1, 0, 1] gives x 4, y -2, z 0 and three
// byte-sized values. ReadingTree::skip_number checks these same ranges on rooms it skips.
MapRoom read_room(json& j, const Path& path) {
    if (!j.is_array()) wrong_type(j, path, "an array of six numbers");
    auto& v = j.get_ref<json::array_t&>();
    // The length is checked before v[0] to v[5] are indexed.
    if (v.size() != 6) {
        fail(path, "invalid length " + std::to_string(v.size()) + ", expected an array of six numbers");
    }
    MapRoom r;
    r.x = read_int<std::int32_t>(v[0], item(path, 0));
    r.y = read_int<std::int32_t>(v[1], item(path, 1));
    r.z = read_int<std::int32_t>(v[2], item(path, 2));
    r.terrain = read_int<std::uint8_t>(v[3], item(path, 3));
    r.marker = read_int<std::uint8_t>(v[4], item(path, 4));
    r.solid = read_int<std::uint8_t>(v[5], item(path, 5));
    return r;
}

NewsArticle read_article(json& j, const Path& path) {
    Fields f(j, path);
    NewsArticle a;
    // Every article field may be absent.
    a.date = f.or_default("date", read_string, std::string());
    a.title = f.or_default("title", read_string, std::string());
    a.body = f.or_default("body", read_string, std::string());
    a.server_version = f.optional("server_version", read_string);
    a.client_version = f.optional("client_version", read_string);
    return a;
}

AnimZone read_zone(json& j, const Path& path) {
    Fields f(j, path);
    AnimZone z;
    z.width = f.required("width", read_int<std::uint32_t>);
    z.border = f.required("border", read_bool);
    z.border_color = f.optional("border_color", read_string);
    z.title = f.optional("title", read_string);
    z.align = f.required("align", read_variant<AnimAlign>);
    return z;
}

AnimParams read_params(json& j, const Path& path) {
    Fields f(j, path);
    AnimParams p;
    p.split = f.required("split", read_variant<AnimSplit>);
    p.easing = f.required("easing", read_variant<AnimEasing>);
    p.stagger_ms = f.required("stagger_ms", read_int<std::uint32_t>);
    p.color_from = f.optional("color_from", read_string);
    p.color_to = f.optional("color_to", read_string);
    p.colors = f.or_default("colors", read_strings, std::vector<std::string>());
    p.fade_in = f.required("fade_in", read_bool);
    return p;
}

AnimSpec read_anim(json& j, const Path& path) {
    Fields f(j, path);
    AnimSpec a;
    // Fields are required in this order, so a message missing both zone and lines reports zone.
    a.id = f.required("id", read_string);
    a.header = f.optional("header", read_string);
    a.zone = f.required("zone", read_zone);
    a.lines = f.required("lines", read_strings);
    a.animation = f.required("animation", read_variant<AnimationType>);
    a.duration_ms = f.required("duration_ms", read_int<std::uint32_t>);
    a.cycles = f.required("cycles", read_int<std::uint32_t>);
    a.params = f.required("params", read_params);
    return a;
}

// ---- Commands ---------------------------------------------------------------------

template <typename T>
CmdMsg entries_cmd(json& j, const Path& path) {
    // Shared by commands whose only field is an "entries" string list; T is built from that vector
    // by brace initialisation.
    return T{Fields(j, path).required("entries", read_strings)};
}

using CmdReader = CmdMsg (*)(json&, const Path&);

struct OpEntry {
    std::string_view op;
    CmdReader read;
};

// read_root searches this table in order, and known_ops lists it in the same order. The lambdas
// capture nothing, so they convert to CmdReader; each reader gets the whole command object, "op"
// key included, which Fields never asks for.
constexpr std::array<OpEntry, 21> kOps{{
    {"prompt", [](json& j, const Path& p) -> CmdMsg { return Prompt{Fields(j, p).required("lines", read_strings)}; }},
    {"mask", [](json& j, const Path& p) -> CmdMsg { return Mask{Fields(j, p).required("on", read_bool)}; }},
    {"who", entries_cmd<Who>},
    {"group", entries_cmd<Group>},
    {"exped",
     [](json& j, const Path& p) -> CmdMsg {
         Fields f(j, p);
         Exped e;
         e.name = f.required("name", read_string);
         e.countdown = f.required("countdown", read_string);
         return e;
     }},
    {"bless", entries_cmd<Bless>},
    {"curs", entries_cmd<Curs>},
    {"inter", entries_cmd<Inter>},
    {"theme", [](json& j, const Path& p) -> CmdMsg { return read_theme(j, p); }},
    {"book", [](json& j, const Path& p) -> CmdMsg { return read_book(j, p); }},
    {"map",
     [](json& j, const Path& p) -> CmdMsg {
         // Each room is a six-number array read by read_room.
         return Map{Fields(j, p).required("rooms", [](json& v, const Path& q) { return read_array(v, q, read_room); })};
     }},
    {"anim", [](json& j, const Path& p) -> CmdMsg { return read_anim(j, p); }},
    {"world", [](json& j, const Path& p) -> CmdMsg { return read_world(j, p); }},
    {"news",
     [](json& j, const Path& p) -> CmdMsg {
         Fields f(j, p);
         News n;
         n.articles = f.required("articles", [](json& v, const Path& q) { return read_array(v, q, read_article); });
         n.offset = f.required("offset", read_int<std::uint64_t>);
         n.total = f.required("total", read_int<std::uint64_t>);
         return n;
     }},
    {"alarm",
     [](json& j, const Path& p) -> CmdMsg {
         Fields f(j, p);
         Alarm a;
         a.title = f.required("title", read_string);
         a.message = f.required("message", read_string);
         return a;
     }},
    {"alarm_off", [](json&, const Path&) -> CmdMsg { return AlarmOff{}; }},
    {"title", [](json& j, const Path& p) -> CmdMsg { return Title{Fields(j, p).required("text", read_string)}; }},
    {"refused", [](json& j, const Path& p) -> CmdMsg { return Refused{Fields(j, p).required("notice", read_string)}; }},
    {"completions",
     [](json& j, const Path& p) -> CmdMsg {
         Fields f(j, p);
         Completions c;
         c.line = f.required("line", read_string);
         // start may be any u64; it is not checked against the length of line here.
         c.start = f.required("start", read_int<std::uint64_t>);
         c.candidates = f.required("candidates", read_strings);
         return c;
     }},
    {"sound", [](json& j, const Path& p) -> CmdMsg { return Sound{Fields(j, p).required("event", read_string)}; }},
    {"play", [](json& j, const Path& p) -> CmdMsg { return Play{Fields(j, p).required("sound", read_string)}; }},
}};

std::string known_ops() {
    // Copies the op names so the error lists them exactly as kOps holds them.
    std::array<std::string_view, kOps.size()> names;
    for (std::size_t i = 0; i < kOps.size(); ++i) names[i] = kOps[i].op;
    return one_of(names);
}

// Depth of [ and { outside strings, checked before the parser sees the text.
bool nests_too_deep(std::string_view text) {
    // Counts only '[' and '{' outside strings, and an escaped quote does not end a string, so in
    // "a\"[" the bracket is still inside it. Returns at the first bracket past 128 open, so 129
    // nested arrays fail and 128 pass; stray closers never take depth below zero.
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaxDepth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

CmdMsg read_root(json& root) {
    const Path top;
    // Errors here use the root path and so carry no " at" suffix, except a non-string op, which
    // reports "/op".
    if (!root.is_object()) wrong_type(root, top, "a command object");
    auto& object = root.get_ref<json::object_t&>();
    auto it = object.find(std::string_view("op"));
    if (it == object.end()) fail(top, "missing field `op`");
    json& op = it->second;
    if (!op.is_string()) wrong_type(op, child(top, "op"), "a string");
    const auto& name = op.get_ref<const std::string&>();
    for (const auto& entry : kOps) {
        if (entry.op == name) return entry.read(root, top);
    }
    // E.g. {"op":"wave"} fails as "unknown variant `wave`, expected one of `prompt`, `mask`, ...".
    fail(top, "unknown variant `" + name + "`, " + known_ops());
}

}  // namespace

// Succeeds only when "op" is the first key and its value is a plain string: `{ "op" : "who", ...}`
// gives "who", while `{"id":1,"op":"who"}` gives nullopt. Nothing after the closing quote is
// checked, and the result views the input, so it lives only as long as the text does.
std::optional<std::string_view> leading_op(std::string_view json) {
    std::size_t at = 0;
    auto skip_space = [&] {
        while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r')) ++at;
    };
    auto take = [&](std::string_view token) {
        skip_space();
        if (json.substr(at, token.size()) != token) return false;
        at += token.size();
        return true;
    };
    // Each token may be preceded by JSON whitespace, matching spaces JSON allows around the colon.
    if (!take("{") || !take("\"op\"") || !take(":") || !take("\"")) return std::nullopt;
    const std::size_t start = at;
    // A name with an escape is left to the full reading.
    while (at < json.size() && json[at] != '"' && json[at] != '\\') ++at;
    // No closing quote, or a backslash first, gives nullopt.
    if (at >= json.size() || json[at] != '"') return std::nullopt;
    return json.substr(start, at - start);
}

// The library's own tree builder, asking `stop` every so many values, and
// storing a capped list only until it is over its cap (see ListCaps).
class ReadingTree {
public:
    // stop and caps are kept by reference and must outlive the reading; tree_ builds straight into
    // root.
    ReadingTree(json& root, const std::function<bool()>& stop, const ListCaps& caps)
        : tree_(root), stop_(stop), caps_(caps) {}
    bool stopped() const { return stopped_; }
    // An item past a cap was not what its list holds: only a whole reading
    // can say what the command is.
    bool unsure() const { return unsure_; }

    // go() counts and polls first; scalar() then refuses the value while skipping and counts it as
    // a list item where a list is open.
    bool null() { return go() && scalar(0, false) && tree_.null(); }
    bool boolean(bool v) { return go() && scalar(0, false) && tree_.boolean(v); }
    bool number_integer(json::number_integer_t v) {
        if (!go()) return false;
        // While skipping, an integer can only be one of a skipped room's numbers.
        if (skipping_) return skip_number(v);
        return scalar(0, false) && tree_.number_integer(v);
    }
    bool number_unsigned(json::number_unsigned_t v) {
        if (!go()) return false;
        if (skipping_) return skip_number(v);
        return scalar(0, false) && tree_.number_unsigned(v);
    }
    bool number_float(json::number_float_t v, const std::string& s) {
        return go() && scalar(0, false) && tree_.number_float(v, s);
    }
    bool string(std::string& v) {
        if (!go()) return false;
        // While skipping, a direct item of a string list is accepted but neither stored nor
        // counted; any other string makes the reading unsure.
        if (skipping_) return (depth_ == list_depth_ && list_->items == Items::Strings) || refuse_skip();
        return scalar(v.size(), true) && tree_.string(v);
    }
    bool binary(json::binary_t& v) { return go() && scalar(0, false) && tree_.binary(v); }
    bool start_object(std::size_t n) {
        if (!go()) return false;
        // No capped list holds objects as skippable items, so a skipped object cannot be judged.
        if (skipping_) return refuse_skip();
        // An object as a key's value means that key does not open a list.
        pending_ = nullptr;
        ++depth_;
        return tree_.start_object(n);
    }
    bool key(std::string& v) {
        // The command's own keys name its lists.
        if (depth_ == 1) pending_ = list_named(v);
        return tree_.key(v);
    }
    bool end_object() {
        --depth_;
        // Closing an object that was an item of the open list counts it as one item of no bytes.
        if (list_ && depth_ == list_depth_) stored_item(0);
        return tree_.end_object();
    }
    bool start_array(std::size_t n) {
        if (!go()) return false;
        if (skipping_) {
            // Only a room is an array among a list's items.
            if (depth_ != list_depth_ || list_ != &rooms_) return refuse_skip();
            // The skipped room raises depth_ but never reaches tree_, so the stored array keeps
            // only the rooms before skipping began.
            ++depth_;
            room_numbers_ = 0;
            return true;
        }
        ++depth_;
        // Only an array that is directly the value of "entries", "lines" or "rooms" on the command
        // object becomes the list; deeper arrays pass through.
        if (depth_ == 2 && pending_) {
            list_ = pending_;
            list_depth_ = depth_;
            kept_ = 0;
            items_ = 0;
            skipping_ = false;
        }
        pending_ = nullptr;
        return tree_.start_array(n);
    }
    bool end_array() {
        // Closing a skipped room: it must have held exactly six numbers.
        if (skipping_ && depth_ == list_depth_ + 1) {
            --depth_;
            return room_numbers_ == 6 || refuse_skip();
        }
        // Closing the list itself ends skipping; tree_ then closes its array, which holds only the
        // stored items.
        if (list_ && depth_ == list_depth_) {
            list_ = nullptr;
            list_depth_ = 0;
            skipping_ = false;
        }
        --depth_;
        // A nested array that was one item of the list counts as one item.
        if (list_ && depth_ == list_depth_) stored_item(0);
        return tree_.end_array();
    }
    template <class Error>
    bool parse_error(std::size_t at, const std::string& token, const Error& error) {
        // The library's tree builder decides how a syntax error ends the reading; read_cmd_msg
        // turns any exception into a failure.
        return tree_.parse_error(at, token, error);
    }

private:
    enum class Items { Strings, Rooms };
    struct List {
        Items items;
        std::size_t cap;
        std::size_t separator;  // bytes counted between two strings
    };

    const List* list_named(std::string_view key) const {
        if (key == "entries") return &entries_;
        if (key == "lines") return &lines_;
        if (key == "rooms") return &rooms_;
        return nullptr;
    }

    // A scalar, stored unless a list is being skipped (only strings and a
    // room's numbers are, elsewhere): one item of the list it stands in.
    bool scalar(std::size_t bytes, bool is_string) {
        if (skipping_) return refuse_skip();
        pending_ = nullptr;
        if (list_ && depth_ == list_depth_) stored_item(is_string ? bytes : 0);
        return true;
    }

    // For strings, each item's bytes plus a separator between items are summed, and the item that
    // takes the sum over the cap is still stored: with a cap of 10, entries "abcd", "efgh", "ij"
    // give 4, then 9, then 12, so all three are kept and later entries are skipped. For rooms,
    // with a cap of 2 the third room is stored and then skipping begins.
    void stored_item(std::size_t bytes) {
        if (list_->items == Items::Strings) {
            kept_ += (items_ > 0 ? list_->separator : 0) + bytes;
            ++items_;
            if (kept_ > list_->cap) skipping_ = true;
        } else if (++items_ > list_->cap) {
            skipping_ = true;
        }
    }

    // A skipped room's six numbers: x, y, z within 32 signed bits, then
    // three within a byte, as the room's reader wants them.
    template <typename N>
    bool skip_number(N v) {
        // Numbers anywhere but directly inside a skipped room cannot be judged.
        if (depth_ != list_depth_ + 1) return refuse_skip();
        const std::size_t at = room_numbers_++;
        using I32 = std::numeric_limits<std::int32_t>;
        bool fits = false;
        // Signed and unsigned values are each checked in their own type so no cast wraps: [1, 2,
        // 3, 4, 5, 300] fails on its sixth number, and a seventh number fails by position.
        if constexpr (std::is_signed_v<N>) {
            fits = at < 3 ? (v >= I32::min() && v <= I32::max()) : (v >= 0 && v <= 255);
        } else {
            fits = at < 3 ? v <= static_cast<N>(I32::max()) : v <= 255;
        }
        return (at < 6 && fits) || refuse_skip();
    }

    bool refuse_skip() {
        // Returning false ends the library's parse; read_cmd_msg then sees unsure() and reads the
        // text again.
        unsure_ = true;
        return false;
    }

    // A value costs tens of nanoseconds: one look in 64k is a few a second.
    static constexpr std::uint32_t kLookEvery = 1u << 16;
    bool go() {
        // Keys and closers do not count. count_ wraps at 2^32, a multiple of 64k, so polls stay
        // evenly spaced; an empty stop_ is never called, and once it says stop, every later event
        // returns false.
        if (stop_ && ++count_ % kLookEvery == 0 && stop_()) stopped_ = true;
        return !stopped_;
    }

    nlohmann::detail::json_sax_dom_parser<json> tree_;
    const std::function<bool()>& stop_;
    const ListCaps& caps_;
    // These initialisers read caps_, so caps_ must stay declared above them. The entries separator
    // counts one byte between strings; the lines separator counts none.
    const List entries_{Items::Strings, caps_.entries_bytes, 1};
    const List lines_{Items::Strings, caps_.lines_bytes, 0};
    const List rooms_{Items::Rooms, caps_.rooms, 0};
    std::uint32_t count_ = 0;
    bool stopped_ = false;
    bool unsure_ = false;
    std::size_t depth_ = 0;            // containers open, skipped ones too
    const List* pending_ = nullptr;    // the list the next value would be
    const List* list_ = nullptr;       // the list being read
    std::size_t list_depth_ = 0;       // the depth of its items
    std::size_t kept_ = 0;             // its bytes stored (strings)
    std::size_t items_ = 0;            // its items stored
    bool skipping_ = false;            // over its cap: items checked, not stored
    std::size_t room_numbers_ = 0;     // numbers of the skipped room being read
};

Result<CmdMsg> read_cmd_msg(std::string_view text, const std::function<bool()>& stop, const ListCaps& caps) {
    using Out = Result<CmdMsg>;
    // Both limits are checked on the raw text, before any parsing.
    if (text.size() > kMaxBytes) {
        return Out::fail("message too large (" + std::to_string(text.size()) + " bytes)");
    }
    if (nests_too_deep(text)) {
        return Out::fail("recursion limit exceeded (nesting deeper than " + std::to_string(kMaxDepth) +
                         " levels)");
    }
    try {
        json root;
        // A fresh ReadingTree per pass means no list state carries over; sax_parse's return value
        // is ignored, and only the tree's own flags are used.
        auto parse = [&](const ListCaps& with) {
            ReadingTree tree(root, stop, with);
            json::sax_parse(text, &tree);
            return std::pair{tree.stopped(), tree.unsure()};
        };
        auto [stopped, unsure] = parse(caps);
        // An unsure first pass may have left a partial tree, so root is emptied and the text read
        // again with a default-constructed ListCaps, whose stop flag replaces the first.
        if (unsure) {
            root = json();
            stopped = parse(ListCaps{}).first;
        }
        if (stopped) {
            // The client is ending: freeing millions of values would hold
            // it back, so they are freed beside it.
            std::thread([tree_read = std::move(root)] {}).detach();
            // The root has been moved into the detached thread, so nothing is left here to free.
            return Out::fail(std::string(kReadingStopped));
        }
        // read_root throws ReadError for a bad command, caught just below.
        return Out::ok(read_root(root));
    } catch (const ReadError& e) {
        return Out::fail(e.text);
    } catch (const std::exception& e) {
        // Library parse and type errors arrive here with the library's own text.
        return Out::fail(e.what());
    } catch (...) {
        return Out::fail("unreadable command");
    }
}

}  // namespace orlune::proto
