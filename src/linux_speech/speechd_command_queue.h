#pragma once
// Requests for the Speech Dispatcher voice, handed from the GUI thread to the
// thread that talks to the daemon, so that the GUI never waits on a socket.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace orlune {

struct SpeechdCommand {
    enum class Kind { Say, Cancel, CancelAll, SetRate, SetVoice };
    Kind kind = Kind::Say;
    std::string text;  // Say: the line; SetVoice: the voice name
    int rate = 0;      // SetRate
    bool operator==(const SpeechdCommand&) const = default;
};

class SpeechdCommandQueue {
public:
    void say(std::string line);
    // Lines not sent yet are dropped along with what the daemon is saying.
    void cancel();
    // Silences every client of the daemon, a screen reader's speech and
    // queue included; one such request waiting is enough.
    void cancel_all();
    void set_rate(int rate);
    void set_voice(std::string name);

    // The next command, waiting for one; nothing once closed.
    std::optional<SpeechdCommand> next();
    void close();

private:
    void push(SpeechdCommand command);

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<SpeechdCommand> commands_;
    bool closed_ = false;
};

}  // namespace orlune
