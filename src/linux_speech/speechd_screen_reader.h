#pragma once
// The screen-reader route on Linux. Whether a screen reader follows the
// window, and whether it presents the window's notices, is read from the
// event listeners it registers on the accessibility bus. The only request
// made to Speech Dispatcher is the cut of an interrupting text, which
// silences the screen reader's own queue there, as its stop key does.
#include <memory>
#include <optional>
#include <string>

#include "linux_speech/speechd_command_queue.h"
#include "speech/screen_reader_route.h"

namespace orlune {

class ScreenReaderStatus;

class SpeechdScreenReader : public ScreenReaderRoute {
public:
    // `socket_path` as for SpeechdConnection::open.
    SpeechdScreenReader(std::optional<std::string> socket_path, std::shared_ptr<ScreenReaderStatus> status);
    ~SpeechdScreenReader() override;

    bool screen_reader_running() override;
    bool presents_notices() override;
    void cut_speech() override;

private:
    static void run(SpeechdCommandQueue& commands, const std::optional<std::string>& socket_path);

    std::shared_ptr<ScreenReaderStatus> status_;
    // Shared with the sender thread, which may outlive the route while the
    // daemon is slow to read.
    std::shared_ptr<SpeechdCommandQueue> commands_ = std::make_shared<SpeechdCommandQueue>();
};

}  // namespace orlune
