/*
 * Hands speech commands from producers to one consumer through a mutex-guarded deque. Producers
 * append and wake one waiter, and next() blocks until a command arrives or the queue closes.
 * close() wakes every waiter; from then on next() returns nothing even if commands are still
 * queued.
 */
#include "linux_speech/speechd_command_queue.h"

#include <algorithm>

namespace orlune {

void SpeechdCommandQueue::push(SpeechdCommand command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    ready_.notify_one();
}

void SpeechdCommandQueue::say(std::string line) {
    push({SpeechdCommand::Kind::Say, std::move(line), 0});
}

void SpeechdCommandQueue::cancel() {
    {
        std::lock_guard lock(mutex_);
        // Pending lines and earlier cancels are dropped, since the new cancel would silence them
        // anyway. Queued rate, voice and cancel-all requests keep their order.
        std::erase_if(commands_, [](const SpeechdCommand& c) {
            return c.kind == SpeechdCommand::Kind::Say || c.kind == SpeechdCommand::Kind::Cancel;
        });
        commands_.push_back({SpeechdCommand::Kind::Cancel, {}, 0});
    }
    ready_.notify_one();
}

void SpeechdCommandQueue::cancel_all() {
    {
        std::lock_guard lock(mutex_);
        // Waiting cancel-all requests collapse into a single one at the back.
        std::erase_if(commands_, [](const SpeechdCommand& c) { return c.kind == SpeechdCommand::Kind::CancelAll; });
        commands_.push_back({SpeechdCommand::Kind::CancelAll, {}, 0});
    }
    ready_.notify_one();
}

void SpeechdCommandQueue::set_rate(int rate) { push({SpeechdCommand::Kind::SetRate, {}, rate}); }

void SpeechdCommandQueue::set_voice(std::string name) {
    push({SpeechdCommand::Kind::SetVoice, std::move(name), 0});
}

std::optional<SpeechdCommand> SpeechdCommandQueue::next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !commands_.empty(); });
    // Closing takes priority over commands still queued.
    if (closed_) return std::nullopt;
    SpeechdCommand command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

void SpeechdCommandQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

}  // namespace orlune
