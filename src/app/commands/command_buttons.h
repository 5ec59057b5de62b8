#pragma once
// The large command buttons of a narrow window: what each does and how wide
// it is, without the toolkit.
#include <array>
#include <optional>
#include <string>

namespace orlune {

enum class ButtonKind { Send, Fill };

struct ButtonAction {
    ButtonKind kind = ButtonKind::Send;
    std::string text;
    bool operator==(const ButtonAction&) const = default;
};

struct CommandButton {
    const char* label;
    ButtonKind kind;
    const char* text;
};

// Fill texts end with a space: the player types the rest after it.
inline constexpr std::array<CommandButton, 10> kCommandButtons = {{
    {"Dire…", ButtonKind::Fill, "say "},
    {"Crier…", ButtonKind::Fill, "shout "},
    {"Clan…", ButtonKind::Fill, "csay "},
    {"Groupe…", ButtonKind::Fill, "gsay "},
    {"À qui…", ButtonKind::Fill, "tell "},
    {"Répondre…", ButtonKind::Fill, "reply "},
    {"Sac", ButtonKind::Send, "sac"},
    {"Score", ButtonKind::Send, "score"},
    {"État", ButtonKind::Send, "*state"},
    {"Qui", ButtonKind::Send, "who"},
}};

// The direction pad, row by row; an empty slot keeps its place.
inline constexpr std::array<std::array<std::optional<CommandButton>, 3>, 3> kDirectionPad = {{
    {{CommandButton{"Haut", ButtonKind::Send, "haut"}, CommandButton{"N", ButtonKind::Send, "nord"}, std::nullopt}},
    {{CommandButton{"O", ButtonKind::Send, "ouest"}, CommandButton{"Voir", ButtonKind::Send, "look"},
      CommandButton{"E", ButtonKind::Send, "est"}}},
    {{CommandButton{"Bas", ButtonKind::Send, "bas"}, CommandButton{"S", ButtonKind::Send, "sud"}, std::nullopt}},
}};

// What a screen reader says for the pad's short labels.
const char* spoken_label(const CommandButton& button);

inline constexpr float kButtonSpacing = 4.0f;
inline constexpr float kPadWidth = 140.0f;
inline constexpr float kButtonMinWidth = 44.0f;
inline constexpr float kButtonHeight = 40.0f;
inline constexpr float kButtonBlockHeight = 128.0f;

struct ButtonRowLayout {
    float block_width = 0.0f;   // the left block of command buttons
    float gap = 0.0f;           // between it and the pad
    float button_width = 0.0f;  // each command button
    int per_line = 1;           // command buttons on one line of the block
};
ButtonRowLayout button_row_layout(float available_width);

// The ten commands in the left block: as many to a line as keep them all
// within the pad's height (four, three lines) when the widest label fits so;
// else fewer to a line, and the block grows to show every line rather than
// scroll (a scroll bar would hide the last ones and cover a column).
struct CommandGrid {
    int per_line = 3;
    float button_width = kButtonMinWidth;
    float height = kButtonBlockHeight;  // the block's, at least the pad's
};
// `widest_label`: the widest label with the button's inner margins.
CommandGrid command_grid(float block_width, float widest_label);

}  // namespace orlune
