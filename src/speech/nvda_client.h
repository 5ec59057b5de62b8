#pragma once
// The five entry points of the NVDA controller library. Texts are UTF-8;
// the library's binding converts them.
#include <cstdint>
#include <string>

namespace orlune {

class NvdaClient {
public:
    virtual ~NvdaClient() = default;
    // 0 when NVDA runs and can speak.
    virtual std::int32_t test_if_running() = 0;
    // 0 on success.
    virtual std::int32_t speak_ssml(const std::string& ssml, std::int32_t symbol_level,
                                    std::int32_t priority, bool asynchronous) = 0;
    virtual std::int32_t speak_text(const std::string& text) = 0;
    virtual std::int32_t cancel_speech() = 0;
    virtual std::int32_t braille_message(const std::string& text) = 0;
};

inline constexpr std::int32_t kNvdaSymbolLevelUnchanged = -1;
inline constexpr std::int32_t kNvdaPriorityNormal = 0;
inline constexpr std::int32_t kNvdaPriorityNow = 2;

}  // namespace orlune
