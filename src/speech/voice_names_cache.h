#pragma once
// Voice names found by a background enumeration, handed to the GUI thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orlune {

class VoiceNamesCache {
public:
    void publish(std::vector<std::string> names) {
        std::lock_guard lock(mutex_);
        names_ = std::move(names);
    }
    // Nothing until the enumeration has finished.
    std::optional<std::vector<std::string>> get() const {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<std::string>> names_;
};

}  // namespace orlune
