/*
 * Turns direct names, server events and text lines into sounds. play_event and play_text resolve
 * the settings to sound names, and both end in play. play applies a per-name repeat guard, looks
 * the name up in the library, opens a decoding stream and hands it to the audio output. Across
 * calls the player keeps the last time each name was asked for and the last variant index each
 * event played.
 */
#include "sound/sound_player.h"

#include "common/log.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/text.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound_stream.h"

namespace orlune::sound {

namespace {

// The same name asked for again within this many seconds plays once.
constexpr double kRepeatGuard = 0.08;

// Tests code points, not bytes, so no-break and ideographic spaces also separate names.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The sound names of an event entry, split at Unicode white space.
std::vector<std::string> split_names(std::string_view spec) {
    std::vector<std::string> names;
    std::u32string current;
    // Decoded to code points first, so a multi-byte space is seen whole; runs of spaces give no
    // empty names, and "a  b" gives "a" and "b".
    for (const char32_t c : to_u32(spec)) {
        if (is_white_space(c)) {
            if (!current.empty()) {
                names.push_back(to_utf8(current));
                current.clear();
            }
        } else {
            current += c;
        }
    }
    // The last name has no space after it to flush it.
    if (!current.empty()) {
        names.push_back(to_utf8(current));
    }
    return names;
}

// now in microseconds as an unsigned 64-bit integer, saturating; NaN gives 0.
std::uint64_t micros(double now) {
    const double us = now * 1000000.0;
    // The negated test also catches NaN, which compares false with everything; negative times give
    // 0 as well.
    if (!(us > 0.0)) {
        return 0;
    }
    // This is 2^64; converting a double at or above it to uint64 is undefined, so it is clamped
    // first.
    if (us >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(us);
}

}  // namespace

std::size_t pick_variant(double now, std::size_t n, std::optional<std::size_t> last) {
    const std::uint64_t r = micros(now);
    // Callers pass n >= 2, and the step below divides by n - 1. For example, with n = 3 and r = 10
    // the index is 1; if last is 1, it becomes (1 + 1 + (1 % 2)) % 3 = 0.
    std::size_t index = static_cast<std::size_t>(r % n);
    if (last == index) {
        // The step ranges from 1 to n - 1, so the new index always differs from last.
        index = static_cast<std::size_t>((index + 1 + ((r / 7) % (n - 1))) % n);
    }
    return index;
}

SoundPlayer::SoundPlayer(std::unique_ptr<AudioOutput> output, Library library)
    : output_(std::move(output)), library_(std::move(library)) {}

SoundPlayer::~SoundPlayer() = default;

std::unique_ptr<SoundPlayer> SoundPlayer::create() {
    auto output = SdlAudioOutput::open();
    if (!output) {
        log_warn("Sortie audio indisponible : {}", output.error());
        return nullptr;
    }
    // The folders are scanned only once an output exists.
    return std::make_unique<SoundPlayer>(std::move(*output), Library::scan());
}

void SoundPlayer::play(const std::string& name, double now) {
    // Recorded before the lookup, so a name without a file is guarded too.
    if (const auto it = last_played_.find(name);
        it != last_played_.end() && now - it->second < kRepeatGuard) {
        // A skipped request returns before the time is updated, so asks every 0.05 s play at 0,
        // 0.1, 0.2 and so on.
        return;
    }
    last_played_[name] = now;

    const auto path = library_.find(name);
    if (!path) {
        // A name with no file is silent and is not logged.
        return;
    }
    auto stream = SoundStream::open(*path);
    if (!stream) {
        log_warn("Son « {} » illisible ({}) : {}", name, path_to_utf8(*path), stream.error());
        return;
    }
    // On success the output owns the stream; a refusal is only logged.
    if (auto added = output_->add(std::move(*stream)); !added) {
        log_warn("Son « {} » : {}", name, added.error());
    }
}

void SoundPlayer::play_event(const SoundSettings& settings, const std::string& event, double now) {
    if (!settings.enabled) {
        return;
    }
    const auto entry = settings.events.find(event);
    // An event missing from the server's map plays nothing, even when the player has a file named
    // after it.
    if (entry == settings.events.end()) {
        return;
    }
    // A player's own file named after the event replaces the server's choice.
    if (library_.user.contains(event)) {
        play(event, now);
        return;
    }
    const std::vector<std::string> names = split_names(entry->second);
    if (names.empty()) {
        return;
    }
    std::size_t index = 0;
    // A single name needs no pick and leaves last_variant_ untouched.
    if (names.size() >= 2) {
        std::optional<std::size_t> last;
        if (const auto it = last_variant_.find(event); it != last_variant_.end()) {
            last = it->second;
        }
        index = pick_variant(now, names.size(), last);
        // Stored before play, so a variant cut by the repeat guard still counts as the last one.
        last_variant_[event] = index;
    }
    play(names[index], now);
}

void SoundPlayer::play_text(const SoundSettings& settings, std::string_view text, double now) {
    if (!settings.enabled) {
        return;
    }
    std::vector<std::string> names;
    // Names are gathered over all lines first, each at most once and in first-match order, so a
    // sound matched by several lines or triggers plays once.
    for (const std::string_view line : split_lines(text)) {
        for (const Trigger& trigger : settings.triggers) {
            if (!trigger_matches(trigger, line)) {
                continue;
            }
            bool seen = false;
            for (const auto& name : names) {
                seen = seen || name == trigger.sound;
            }
            if (!seen) {
                names.push_back(trigger.sound);
            }
        }
    }
    for (const auto& name : names) {
        // All names share the same now, so each gets its own repeat guard.
        play(name, now);
    }
}

// Replaces the whole library; the repeat and variant maps are kept.
void SoundPlayer::rescan() { library_ = Library::scan(); }

}  // namespace orlune::sound
