/*
 * Maps each key either to a swap of focus between the two buttons or to a final answer; once an
 * answer is set, later keys change nothing.
 */
#include "main/open_anyway_choice.h"

namespace orlune::single_instance {

void OpenAnywayChoice::press(Key key) {
    if (answer) return;
    switch (key) {
    case Key::Tab:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::ArrowUp:
    case Key::ArrowDown: yes_focused = !yes_focused; break;
    case Key::Enter:
    case Key::Space: answer = yes_focused; break;
    case Key::Escape: answer = false; break;
    default: break;
    }
}

}  // namespace orlune::single_instance
