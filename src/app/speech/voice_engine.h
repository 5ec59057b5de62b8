#pragma once
// The system voice (SAPI on Windows, Speech Dispatcher on Linux).
namespace orlune {

class VoiceEngine {
public:
    virtual ~VoiceEngine() = default;
};

}  // namespace orlune
