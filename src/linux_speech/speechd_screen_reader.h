#pragma once
// The screen-reader route on Linux: while AT-SPI says a screen reader runs,
// texts go to Speech Dispatcher on the client's own connection, in the same
// queue as the screen reader's speech (both at message priority, so neither
// cuts the other off). Braille goes to BrlAPI when a display is connected.
#include <memory>
#include <optional>
#include <string>

#include "linux_speech/braille_output.h"
#include "linux_speech/speechd_command_queue.h"
#include "speech/screen_reader_route.h"

namespace orlune {

class ScreenReaderStatus;

class SpeechdScreenReader : public ScreenReaderRoute {
public:
    // `socket_path` as for SpeechdConnection::open. `braille` may be absent.
    SpeechdScreenReader(std::optional<std::string> socket_path, std::shared_ptr<ScreenReaderStatus> status,
                        std::unique_ptr<BrailleOutput> braille);
    ~SpeechdScreenReader() override;

    bool screen_reader_running() override;
    void say(const std::string& text, bool interrupt) override;
    void braille(const std::string& line) override;

private:
    static void run(SpeechdCommandQueue& commands, const std::optional<std::string>& socket_path);

    std::shared_ptr<ScreenReaderStatus> status_;
    std::unique_ptr<BrailleOutput> braille_;
    // Shared with the sender thread, which opens the connection on the first
    // text and may outlive the route while the daemon is slow to read.
    std::shared_ptr<SpeechdCommandQueue> commands_ = std::make_shared<SpeechdCommandQueue>();
};

}  // namespace orlune
