// The NVDA controller library, loaded at run time and never unloaded.
#include <windows.h>

#include <cstdint>

#include "common/log.h"
#include "windows_speech/nvda_loader.h"
#include "windows_speech/windows_speech.h"

namespace orlune {
namespace {

using TestIfRunning = unsigned long(WINAPI*)();
using SpeakSsml = unsigned long(WINAPI*)(const wchar_t*, int, int, int);
using SpeakText = unsigned long(WINAPI*)(const wchar_t*);
using CancelSpeech = unsigned long(WINAPI*)();
using BrailleMessage = unsigned long(WINAPI*)(const wchar_t*);

// The void* goes through a plain function pointer type before the target type, since casting an
// object pointer straight to a function pointer is only conditionally supported.
template <typename F>
F entry(void* p) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

class NvdaLibrary : public NvdaClient {
public:
    // p holds the entry points in kNvdaEntryPoints order: test, SSML, text, cancel, braille.
    explicit NvdaLibrary(const std::array<void*, 5>& p)
        : test_if_running_(entry<TestIfRunning>(p[0])),
          speak_ssml_(entry<SpeakSsml>(p[1])),
          speak_text_(entry<SpeakText>(p[2])),
          cancel_speech_(entry<CancelSpeech>(p[3])),
          braille_message_(entry<BrailleMessage>(p[4])) {}

    // Each method passes the library's return code through unchanged as int32.
    std::int32_t test_if_running() override {
        return static_cast<std::int32_t>(test_if_running_());
    }
    // asynchronous is passed to the library as 1 or 0.
    std::int32_t speak_ssml(const std::string& ssml, std::int32_t symbol_level,
                            std::int32_t priority, bool asynchronous) override {
        const std::wstring text = to_wide(ssml);
        return static_cast<std::int32_t>(
            speak_ssml_(text.c_str(), symbol_level, priority, asynchronous ? 1 : 0));
    }
    std::int32_t speak_text(const std::string& text) override {
        const std::wstring wide = to_wide(text);
        return static_cast<std::int32_t>(speak_text_(wide.c_str()));
    }
    std::int32_t cancel_speech() override { return static_cast<std::int32_t>(cancel_speech_()); }
    std::int32_t braille_message(const std::string& text) override {
        const std::wstring wide = to_wide(text);
        return static_cast<std::int32_t>(braille_message_(wide.c_str()));
    }

private:
    TestIfRunning test_if_running_;
    SpeakSsml speak_ssml_;
    SpeakText speak_text_;
    CancelSpeech cancel_speech_;
    BrailleMessage braille_message_;
};

// GetModuleFileNameW fills the whole buffer when the path is truncated, so the buffer doubles
// until the length is below its size: 260, then 520, and so on.
std::wstring executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // The size stops at 32768 and the function returns empty; an empty path leaves
        // nvda_library_candidates with no candidates.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace

// The candidate paths beside the program are loaded in order. Only the first library that loads is
// used, and null means NVDA is driven without this library.
std::unique_ptr<NvdaClient> load_nvda_client() {
    const auto candidates = nvda_library_candidates(executable_path());
    auto entry_points = find_nvda_entry_points(
        candidates,
        [](const std::wstring& path) -> void* {
            // Full paths only; the search order of LoadLibraryW is not involved.
            return LoadLibraryW(path.c_str());
        },
        [](void* library, const char* name) -> void* {
            // The handle from the load lambda is cast back to HMODULE for the lookup.
            return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
        });
    if (!entry_points) {
        log_info("NVDA : bibliothèque de contrôle absente ou incomplète");
        return nullptr;
    }
    return std::make_unique<NvdaLibrary>(*entry_points);
}

}  // namespace orlune
