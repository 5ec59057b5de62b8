#pragma once
// Which of the waiting window events one frame takes. The toolkit reads key
// states and modifiers once a frame, not per event, so a frame must not
// hold a press together with its release, nor a press together with a
// change of the modifiers it was made with.
#include <set>

namespace orlune {

struct BatchEvent {
    enum class Kind { KeyPress, KeyRelease, Text, Other };
    Kind kind = Kind::Other;
    int scancode = 0;
    bool enter = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
};

class EventBatch {
public:
    // hold_typing: no field has the keyboard yet; keys and text wait.
    explicit EventBatch(bool hold_typing) : hold_typing_(hold_typing) {}
    // Whether the event joins this frame; once one does not, none does.
    bool take(const BatchEvent& e);

private:
    bool hold_typing_;
    bool closed_ = false;
    std::set<int> pressed_;
    bool has_press_ = false;
    BatchEvent press_;  // the modifiers of this frame's presses
};

}  // namespace orlune
