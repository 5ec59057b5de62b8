#pragma once
// What the client asks of its window, without depending on the toolkit.
#include <string>

#include "app/model/color.h"

namespace orlune {

class WindowShell {
public:
    virtual ~WindowShell() = default;
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(double seconds) = 0;
    // The next frame of an animation: at the display's pace, never sooner.
    virtual void request_next_frame() { request_repaint(); }
    virtual void set_title(const std::string& title) = 0;
    // The dark preset with the panels filled with the background colour and
    // its text in `text` (see toolkit_text_on).
    virtual void apply_visuals(Color background, Color text) = 0;
    virtual void set_clipboard(const std::string& text) { (void)text; }
    // The window's close or the system's (SIGTERM) has been asked for since
    // the frame began. Long work on the window's thread looks now and then
    // and stops, so the client ends within a second whatever it was doing.
    virtual bool close_asked() { return false; }
};

}  // namespace orlune
