#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/shared_text.h"

namespace orlune {

// What is spoken while the window does not have the keyboard focus.
enum class SpeechAway { Silent, Urgent, All };

struct VoiceSettings {
    std::optional<std::string> voice_name;
    std::uint16_t rate = 100;
    bool builtin = false;
    bool operator==(const VoiceSettings&) const = default;
};

// One game text waiting to be spoken, shared with its journal entry.
struct SpeechItem {
    bool interrupt = false;
    SharedText text;
};

// Whether the window is in the background, read at the start of each frame.
struct FocusWatch {
    bool away = false;

    void begin_frame(bool window_has_focus) { away = !window_has_focus; }
};

// This frame's keyboard as the Ctrl rule sees it: `ctrl` is the Ctrl
// modifier held; `other` is Alt or Shift held, or any key, typed-text or
// paste event in this frame.
struct CtrlInput {
    bool ctrl = false;
    bool other = false;
};

inline constexpr std::size_t kReviewLimit = 1000;

}  // namespace orlune
