#pragma once
// The answer to "open a second copy anyway?" from the keyboard, without a
// window: "Non" holds the focus first; Tab, Shift+Tab and the arrows move
// it between the two buttons; Enter and Space answer the focused one;
// Escape, and closing the window, answer "Non".
#include <optional>

#include "app/model/frame_input.h"

namespace orlune::single_instance {

inline constexpr const char* kOpenAnywayQuestion =
    "Orlune est déjà ouvert dans une autre fenêtre. Les deux parleraient en même temps à votre "
    "lecteur d'écran. En ouvrir un second quand même ?";

struct OpenAnywayChoice {
    bool yes_focused = false;
    // Set once answered: true opens this copy.
    std::optional<bool> answer;

    void press(Key key);
    void click(bool yes) { answer = yes; }
    void close() { answer = false; }
};

}  // namespace orlune::single_instance
