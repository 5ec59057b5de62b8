// NVDA through the platform loader and NativeSpeech, against the fake library
// of fake_nvda/. The build puts a complete fake beside this program and both
// variants in sub-folders for the location cases.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "speech/native_speech.h"
#include "speech/speech_platform.h"

namespace fs = std::filesystem;

namespace orlune {
namespace {

constexpr const char* kProbeVariable = "ORLUNE_NVDA_PROBE";

fs::path program_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return fs::path(buffer);
}

// FARPROC to the entry point's real type, through a neutral function type.
template <typename F>
F entry(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

std::string take_calls() {
    HMODULE library = GetModuleHandleW(L"nvdaControllerClient.dll");
    if (library == nullptr) return "(pas de bibliothèque)";
    auto take = entry<const char* (*)()>(library, "fake_nvda_take_calls");
    return take != nullptr ? take() : "(pas le faux NVDA)";
}

void set_status(std::int32_t running, std::int32_t ssml) {
    HMODULE library = GetModuleHandleW(L"nvdaControllerClient.dll");
    auto set = entry<void (*)(std::int32_t, std::int32_t)>(library, "fake_nvda_set_status");
    ASSERT_NE(set, nullptr);
    set(running, ssml);
}

TEST(Nvda, TextsReachTheLibraryAsSsmlSpeechAndBraille) {
    auto nvda = make_platform_speech()->load_nvda();
    ASSERT_TRUE(nvda) << "the fake library beside the test program was not loaded";
    NativeSpeech speech(std::move(nvda), nullptr, [] { return true; });

    struct Case {
        std::int32_t running;
        std::int32_t ssml_status;
        std::string text;
        bool interrupt;
        std::string calls;
    };
    const std::vector<Case> cases = {
        {0, 0, "a & b\n<c> \xC3\xA9t\xC3\xA9", true,
         "testIfRunning\n"
         "speakSsml -1 2 1 <speak xml:lang=\"fr-FR\">a &amp; b<break strength=\"medium\"/>&lt;c&gt; "
         "\xC3\xA9t\xC3\xA9</speak>\n"
         "brailleMessage a & b <c> \xC3\xA9t\xC3\xA9\n"},
        {0, 0, "calme", false,
         "testIfRunning\n"
         "speakSsml -1 0 1 <speak xml:lang=\"fr-FR\">calme</speak>\n"
         "brailleMessage calme\n"},
        // SSML refused: the plain text goes to speakText, after a cancel when interrupting.
        {0, 7, "a < b\n\xF0\x9F\x8C\x99", true,
         "testIfRunning\n"
         "speakSsml -1 2 1 <speak xml:lang=\"fr-FR\">a &lt; b<break strength=\"medium\"/>\xF0\x9F\x8C\x99</speak>\n"
         "cancelSpeech\n"
         "speakText a < b\n\xF0\x9F\x8C\x99\n"
         "brailleMessage a < b \xF0\x9F\x8C\x99\n"},
        // NVDA not running: asked, then left alone.
        {1, 0, "personne", true, "testIfRunning\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set_status(c.running, c.ssml_status);
        take_calls();
        speech.say(c.text, c.interrupt);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

// Runs a copy of this program in a fresh folder with the given libraries
// beside it and in vendor/nvda-controller-client/x64 (also its working
// directory); returns what the copy's loader found.
std::string probe(const std::string& beside, const std::string& vendor) {
    const fs::path here = program_path().parent_path();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path dir = fs::path(temp) / ("orlune-nvda-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           beside + "-" + vendor);
    fs::remove_all(dir);
    fs::create_directories(dir / "vendor" / "nvda-controller-client" / "x64");
    fs::copy_file(program_path(), dir / "probe.exe");
    if (!beside.empty()) {
        fs::copy_file(here / beside / "nvdaControllerClient.dll", dir / "nvdaControllerClient.dll");
    }
    if (!vendor.empty()) {
        fs::copy_file(here / vendor / "nvdaControllerClient.dll",
                      dir / "vendor" / "nvda-controller-client" / "x64" / "nvdaControllerClient.dll");
    }
    const fs::path result = dir / "result.txt";
    SetEnvironmentVariableW(L"ORLUNE_NVDA_PROBE", result.wstring().c_str());

    std::wstring command = L"\"" + (dir / "probe.exe").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        dir.wstring().c_str(), &startup, &process);
    SetEnvironmentVariableW(L"ORLUNE_NVDA_PROBE", nullptr);
    if (!started) return "(lancement impossible)";
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream in(result);
    std::string found;
    std::getline(in, found);
    in.close();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return found;
}

TEST(Nvda, TheLibraryBesideTheProgramDecidesEvenWhenIncomplete) {
    struct Case {
        std::string beside;
        std::string vendor;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"nvda_complete", "", "present"},
        {"", "nvda_complete", "present"},
        {"", "", "absent"},
        // Lacks nvdaController_brailleMessage: the complete vendor copy is not tried.
        {"nvda_no_braille", "nvda_complete", "absent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("beside=" + c.beside + " vendor=" + c.vendor);
        EXPECT_EQ(probe(c.beside, c.vendor), c.found);
    }
}

}  // namespace
}  // namespace orlune

int main(int argc, char** argv) {
    // The copy run by `probe` only reports what its loader found.
    if (const char* out = std::getenv(orlune::kProbeVariable)) {
        const bool present = orlune::make_platform_speech()->load_nvda() != nullptr;
        std::ofstream(out) << (present ? "present" : "absent") << '\n';
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
