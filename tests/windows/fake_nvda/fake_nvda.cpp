// Stands in for nvdaControllerClient.dll: the five entry points record each
// call as one UTF-8 line, which the test reads back through fake_nvda_take_calls.
// Built a second time without nvdaController_brailleMessage
// (FAKE_NVDA_WITHOUT_BRAILLE) to play an incomplete library.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace {

std::mutex calls_mutex;
std::string calls;
std::string calls_snapshot;
std::int32_t running_status = 0;
std::int32_t ssml_status = 0;

std::string utf8(const wchar_t* text) {
    if (text == nullptr) return "(null)";
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

void record(const std::string& line) {
    std::lock_guard lock(calls_mutex);
    calls += line;
    calls += '\n';
}

}  // namespace

extern "C" {

__declspec(dllexport) std::int32_t __stdcall nvdaController_testIfRunning() {
    record("testIfRunning");
    return running_status;
}

__declspec(dllexport) std::int32_t __stdcall nvdaController_speakText(const wchar_t* text) {
    record("speakText " + utf8(text));
    return 0;
}

__declspec(dllexport) std::int32_t __stdcall nvdaController_speakSsml(const wchar_t* ssml, std::int32_t symbol_level,
                                                                     std::int32_t priority, std::int32_t asynchronous) {
    record("speakSsml " + std::to_string(symbol_level) + " " + std::to_string(priority) + " " +
           std::to_string(asynchronous) + " " + utf8(ssml));
    return ssml_status;
}

__declspec(dllexport) std::int32_t __stdcall nvdaController_cancelSpeech() {
    record("cancelSpeech");
    return 0;
}

#ifndef FAKE_NVDA_WITHOUT_BRAILLE
__declspec(dllexport) std::int32_t __stdcall nvdaController_brailleMessage(const wchar_t* text) {
    record("brailleMessage " + utf8(text));
    return 0;
}
#endif

// Test side: the calls so far (cleared by the read) and the statuses to return.
__declspec(dllexport) const char* fake_nvda_take_calls() {
    std::lock_guard lock(calls_mutex);
    calls_snapshot.swap(calls);
    calls.clear();
    return calls_snapshot.c_str();
}

__declspec(dllexport) void fake_nvda_set_status(std::int32_t running, std::int32_t ssml) {
    running_status = running;
    ssml_status = ssml;
}

}  // extern "C"
