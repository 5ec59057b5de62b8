#pragma once
// Braille through BrlAPI, the braille server of the Linux console and
// desktop (brltty). Lines are written by a thread of its own, newest first:
// a display shows one message at a time, so a line that a newer one
// replaced before it was written is dropped. Without a server or with no
// display connected, nothing is shown and nothing fails.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "linux_speech/braille_output.h"

namespace orlune {

class BrlapiBraille : public BrailleOutput {
public:
    // `host` as BrlAPI spells it ("127.0.0.1:5", ":0"); absent: BRLAPI_HOST,
    // else the local server.
    explicit BrlapiBraille(std::optional<std::string> host = std::nullopt);
    ~BrlapiBraille() override;
    BrlapiBraille(const BrlapiBraille&) = delete;
    BrlapiBraille& operator=(const BrlapiBraille&) = delete;

    void show(const std::string& line) override;

private:
    struct Display;
    void run();

    std::optional<std::string> host_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orlune
