#include "sound/sound_settings.h"

#include <re2/re2.h>

#include <cstdint>

namespace orlune::sound {

namespace {

// Compiled programs are capped at 1 MiB. RE2 has no direct cap on program
// size: max_mem is a budget of which two thirds go to the forward program,
// whose instruction count the compiler stops at that share divided by the
// 8-byte instruction size. A budget of 1.5 MiB therefore refuses programs
// over 1 MiB (the reverse program and the DFA caches live on the rest; when
// they run short RE2 falls back to slower matching, it never fails a match).
constexpr std::int64_t kProgramLimit = 1 << 20;
constexpr std::int64_t kRegexMaxMem = kProgramLimit * 3 / 2;

bool is_ascii_punct(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

}  // namespace

std::string joker_to_regex(std::string_view pattern) {
    std::string out = "(?i)^";
    // Byte by byte is character by character here: bytes of a multi-byte
    // UTF-8 sequence are never ASCII, so they are copied through untouched.
    for (const char ch : pattern) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '*') {
            out += ".*";
        } else if (c == '?') {
            out += '.';
        } else if (is_ascii_punct(c)) {
            // All metacharacters are ASCII punctuation, and RE2 reads any
            // escaped punctuation as itself.
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    out += '$';
    return out;
}

std::optional<Trigger> compile_trigger(const proto::TextTrigger& trigger) {
    std::string expression;
    switch (trigger.kind) {
        case proto::PatternKind::Joker: expression = joker_to_regex(trigger.pattern); break;
        case proto::PatternKind::Regex: expression = trigger.pattern; break;
        case proto::PatternKind::Unknown: return std::nullopt;
    }
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(kRegexMaxMem);
    auto regex = std::make_shared<const RE2>(expression, options);
    if (!regex->ok()) {
        return std::nullopt;
    }
    return Trigger{std::move(regex), trigger.sound};
}

bool trigger_matches(const Trigger& trigger, std::string_view line) {
    return trigger.regex && RE2::PartialMatch(line, *trigger.regex);
}

SoundSettings SoundSettings::from_theme(const proto::ThemeParams& theme) {
    SoundSettings settings;
    for (const auto& text_trigger : theme.sound_triggers) {
        if (auto trigger = compile_trigger(text_trigger)) {
            settings.triggers.push_back(std::move(*trigger));
        }
    }
    settings.events = theme.sound_events;
    settings.enabled = theme.sounds;
    return settings;
}

}  // namespace orlune::sound
