#pragma once
// Plays sounds by name: server events, text triggers and direct requests.
// Every call comes from the GUI thread; decoding and mixing happen on the
// audio output's own thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sound/audio_output.h"
#include "sound/library.h"
#include "sound/sound_settings.h"

namespace orlune::sound {

class SoundPlayer {
public:
    SoundPlayer(std::unique_ptr<AudioOutput> output, Library library);
    virtual ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Opens the audio output and scans the sound folders; nothing (after a
    // warning in the log) when no audio output can be opened.
    static std::unique_ptr<SoundPlayer> create();

    void play(const std::string& name, double now);
    void play_event(const SoundSettings& settings, const std::string& event, double now);
    void play_text(const SoundSettings& settings, std::string_view text, double now);
    // Picks up sound files added or removed since the last scan.
    void rescan();

    const Library& library() const { return library_; }
    AudioOutput& output() { return *output_; }

private:
    std::unique_ptr<AudioOutput> output_;
    Library library_;
    // When each name was last asked for, for the repeat guard.
    std::unordered_map<std::string, double> last_played_;
    // Which variant each event played last.
    std::unordered_map<std::string, std::size_t> last_variant_;
};

// The variant index an event plays at time now among n >= 2 names, given the
// one it played last; never the same as last.
std::size_t pick_variant(double now, std::size_t n, std::optional<std::size_t> last);

}  // namespace orlune::sound
