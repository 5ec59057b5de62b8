#pragma once
// Speaks through NVDA, else the notices of a screen reader that presents
// them (Linux), else JAWS, else the live region of the window.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/shared_text.h"
#include "speech/jaws.h"
#include "speech/nvda_client.h"
#include "speech/screen_reader_route.h"

namespace orlune {

// The four live-region texts, in the order the window publishes them;
// shared with the window's tree, which takes them again on every frame.
enum class LiveSlot { Polite0 = 0, Polite1 = 1, Assertive0 = 2, Assertive1 = 3 };
using LiveTexts = std::array<SharedText, 4>;

class NativeSpeech {
public:
    // Any back-end may be absent. `has_foreground_window` tells whether the
    // system shows any window in front at all.
    NativeSpeech(std::unique_ptr<NvdaClient> nvda, std::unique_ptr<Jaws> jaws,
                 std::function<bool()> has_foreground_window,
                 std::unique_ptr<ScreenReaderRoute> screen_reader = nullptr);

    // The text is kept as given (shared, a long text is not copied).
    void say(SharedText text, bool interrupt);

    // Once per frame: the texts gathered since the last frame go into the
    // slot of each pair that was emptied last time, so a repeated text still
    // changes a node's value and is announced again. Returns the four texts.
    const LiveTexts& draw();

    const LiveTexts& live_texts() const { return live_texts_; }
    // The notices gathered before the last draw, in order: the window
    // presents them once, in this frame.
    const std::vector<ScreenReaderNotice>& notices() const { return frame_notices_; }

    // A screen reader follows the window: no voice of the client's own may
    // speak beside it.
    bool screen_reader_running();

private:
    bool say_nvda(const std::string& text, bool interrupt);
    // Takes the text when the screen reader presents it.
    bool say_screen_reader(SharedText& text, bool interrupt);
    static void take_pending(std::vector<SharedText>& pending, LiveTexts& texts,
                             LiveSlot first, bool& flip);

    std::unique_ptr<NvdaClient> nvda_;
    std::unique_ptr<Jaws> jaws_;
    std::unique_ptr<ScreenReaderRoute> screen_reader_;
    std::function<bool()> has_foreground_window_;
    LiveTexts live_texts_;
    std::array<std::vector<SharedText>, 2> pending_;  // 0 normal, 1 interrupt
    std::vector<ScreenReaderNotice> notices_;
    std::vector<ScreenReaderNotice> frame_notices_;
    bool cut_ = false;  // the screen reader's speech was cut for this frame's notices
    bool polite_flip_ = false;
    bool assertive_flip_ = false;
};

}  // namespace orlune
