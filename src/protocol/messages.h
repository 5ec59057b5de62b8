/*
 * Declares plain value records for the game protocol: the server's commands, gathered in the
 * CmdMsg variant, and the client's requests, gathered in ReqMsg. A message's kind is the
 * alternative the variant holds. Adding a command or request therefore needs a new record and a
 * new alternative, and every std::visit over the variant, such as write_req_msg, must then handle
 * it. Payload records nest inside command records. Command records and Layout get member-wise
 * defaulted equality. An empty std::optional field means no value was given, which is kept apart
 * from zero or empty.
 */
#pragma once
// The messages exchanged with the game server: commands it sends ("&CMD" +
// JSON) and requests the client sends ("&REQ" + JSON).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orlune::proto {

// ---- Payload records -------------------------------------------------------

struct WorldFacts {
    // Only players is numeric; the other facts are held as strings and not parsed here.
    std::uint32_t players = 0;
    std::string time;
    std::string season;
    std::string weather;
    std::string cycle;
    std::string server_version;
    bool operator==(const WorldFacts&) const = default;
};

// Kind of a TextTrigger's pattern: three values, with TextTrigger defaulting to Joker.
enum class PatternKind { Joker, Regex, Unknown };

struct TextTrigger {
    std::string pattern;
    PatternKind kind = PatternKind::Joker;
    std::string sound;
    bool operator==(const TextTrigger&) const = default;
};

struct ThemeParams {
    // Each optional setting is absent unless given, and the bools default to off. The defaulted
    // equality compares font_size exactly, as a float.
    std::optional<float> font_size;
    std::optional<std::string> background_color;
    std::optional<std::string> foreground_color;
    bool screen_reader = false;
    std::optional<std::string> speech_away;
    bool builtin_voice = false;
    std::optional<std::uint16_t> voice_rate;
    std::optional<std::string> voice_name;
    bool sounds = false;
    // sound_events keeps one entry per key, in sorted key order; sound_triggers keeps its
    // insertion order and allows duplicates.
    std::map<std::string, std::string> sound_events;
    std::vector<TextTrigger> sound_triggers;
    bool operator==(const ThemeParams&) const = default;
};

struct BookChapter {
    std::string title;
    std::string content;
    bool operator==(const BookChapter&) const = default;
};

struct BookPayload {
    std::string title;
    std::string version;
    std::vector<BookChapter> chapters;
    bool operator==(const BookPayload&) const = default;
};

// Coordinates are signed 32-bit. terrain, marker and solid are single bytes, each from 0 to 255.
struct MapRoom {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint8_t terrain = 0;
    std::uint8_t marker = 0;
    std::uint8_t solid = 0;
    bool operator==(const MapRoom&) const = default;
};

struct NewsArticle {
    std::string date;
    std::string title;
    std::string body;
    std::optional<std::string> server_version;
    std::optional<std::string> client_version;
    bool operator==(const NewsArticle&) const = default;
};

enum class AnimAlign { Left, Center, Right };
enum class AnimSplit { Halves, Alternate };
enum class AnimEasing { Linear, EaseOut, EaseInOut };
// None comes first and is AnimSpec's default, so a spec with no animation set holds None.
enum class AnimationType {
    None, Converge, Typewriter, Fade, Slide, Wave, Rainbow, Blink, Scroll, Bounce, Shake,
    Pulse, Rise, Decode, Neon, Sweep, Gather, Gradient, ColorCycle, ColorPulse, ColorWipe,
    Flicker,
};

struct AnimZone {
    std::uint32_t width = 0;
    bool border = false;
    std::optional<std::string> border_color;
    std::optional<std::string> title;
    AnimAlign align = AnimAlign::Left;
    bool operator==(const AnimZone&) const = default;
};

struct AnimParams {
    AnimSplit split = AnimSplit::Halves;
    AnimEasing easing = AnimEasing::Linear;
    std::uint32_t stagger_ms = 0;
    std::optional<std::string> color_from;
    std::optional<std::string> color_to;
    std::vector<std::string> colors;
    bool fade_in = false;
    bool operator==(const AnimParams&) const = default;
};

// Groups one animation: the zone it is drawn in, its lines, and its timing in milliseconds and
// cycles. The defaulted equality compares the nested zone and params member by member.
struct AnimSpec {
    std::string id;
    std::optional<std::string> header;
    AnimZone zone;
    std::vector<std::string> lines;
    AnimationType animation = AnimationType::None;
    std::uint32_t duration_ms = 0;
    std::uint32_t cycles = 0;
    AnimParams params;
    bool operator==(const AnimSpec&) const = default;
};

struct VoiceInfo {
    std::string name;
    // local defaults to true; write_req_msg sends both name and local for each voice.
    bool local = true;
    bool operator==(const VoiceInfo&) const = default;
};

// ---- Commands, server to client --------------------------------------------

struct Prompt { std::vector<std::string> lines; bool operator==(const Prompt&) const = default; };
struct Mask { bool on = false; bool operator==(const Mask&) const = default; };
// Who, Group, Bless, Curs and Inter each hold one list named entries, the list that
// ListCaps::entries_bytes bounds in bytes when read_cmd_msg stores it.
struct Who { std::vector<std::string> entries; bool operator==(const Who&) const = default; };
struct Group { std::vector<std::string> entries; bool operator==(const Group&) const = default; };
struct Exped {
    std::string name;
    std::string countdown;
    bool operator==(const Exped&) const = default;
};
struct Bless { std::vector<std::string> entries; bool operator==(const Bless&) const = default; };
struct Curs { std::vector<std::string> entries; bool operator==(const Curs&) const = default; };
struct Inter { std::vector<std::string> entries; bool operator==(const Inter&) const = default; };
// rooms is the list that ListCaps::rooms bounds by count.
struct Map { std::vector<MapRoom> rooms; bool operator==(const Map&) const = default; };
// offset and total are unsigned 64-bit, the same width as NewsRequest::offset.
struct News {
    std::vector<NewsArticle> articles;
    std::uint64_t offset = 0;
    std::uint64_t total = 0;
    bool operator==(const News&) const = default;
};
struct Alarm {
    std::string title;
    std::string message;
    bool operator==(const Alarm&) const = default;
};
// Carries no data: the alternative alone is the whole command.
struct AlarmOff { bool operator==(const AlarmOff&) const = default; };
struct Title { std::string text; bool operator==(const Title&) const = default; };
struct Refused { std::string notice; bool operator==(const Refused&) const = default; };
struct Completions {
    std::string line;
    std::uint64_t start = 0;
    std::vector<std::string> candidates;
    bool operator==(const Completions&) const = default;
};
struct Sound { std::string event; bool operator==(const Sound&) const = default; };
struct Play { std::string sound; bool operator==(const Play&) const = default; };

// One command; the alternative's type is the command's record.
using CmdMsg = std::variant<Prompt, Mask, Who, Group, Exped, Bless, Curs, Inter, ThemeParams,
                            BookPayload, Map, AnimSpec, WorldFacts, News, Alarm, AlarmOff, Title,
                            Refused, Completions, Sound, Play>;

// ---- Requests, client to server --------------------------------------------

struct Hello {};  // fixed values: see write_req_msg
// Written as the offset key of a news request.
struct NewsRequest { std::uint64_t offset = 0; };
struct Recover { std::string token; };
// The only request record with defaulted equality.
struct Layout {
    bool compact = false;
    // When columns is absent the key is left out of the request; compact is always written.
    std::optional<std::uint16_t> columns;
    bool operator==(const Layout&) const = default;
};
// Signed, so zones west of UTC give negative minutes, for example -300 for five hours behind.
struct Clock { std::int32_t utc_offset_minutes = 0; };
struct AlarmStop {};
// Written as an array of objects with name and local, in vector order; an empty list gives an
// empty array.
struct Voices { std::vector<VoiceInfo> voices; };
struct LocalSounds { std::vector<std::string> names; };
struct Complete { std::string line; };
struct KeyboardHelp {};

using ReqMsg = std::variant<Hello, NewsRequest, Recover, Layout, Clock, AlarmStop, Voices,
                            LocalSounds, Complete, KeyboardHelp>;

}  // namespace orlune::proto
