// SAPI as far as Wine can take it: the voice object is made and takes texts
// (Wine's voice cannot speak), and the French voice enumeration reads the
// voice tokens of the registry, here a few made up for the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "windows_speech/windows_speech.h"

namespace orlune {
namespace {

const std::wstring kTokens = L"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";

struct FakeVoice {
    std::wstring key;
    std::optional<std::wstring> language;
    std::optional<std::wstring> name;           // Attributes\Name
    // The token key's own value, the name of last resort (Wine's tokens
    // do not read it, so no case here relies on it).
    std::optional<std::wstring> default_value;
};

void set_string(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Registers the voices for the life of the object.
class FakeVoices {
public:
    explicit FakeVoices(std::vector<FakeVoice> voices) : voices_(std::move(voices)) {
        for (const auto& v : voices_) {
            HKEY token = nullptr;
            EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kTokens + v.key).c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &token, nullptr),
                      ERROR_SUCCESS);
            if (v.default_value) set_string(token, nullptr, *v.default_value);
            HKEY attributes = nullptr;
            RegCreateKeyExW(token, L"Attributes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &attributes, nullptr);
            if (v.language) set_string(attributes, L"Language", *v.language);
            if (v.name) set_string(attributes, L"Name", *v.name);
            RegCloseKey(attributes);
            RegCloseKey(token);
        }
    }
    ~FakeVoices() {
        for (const auto& v : voices_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kTokens + v.key).c_str());
    }

private:
    std::vector<FakeVoice> voices_;
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Sapi, VoiceObjectIsMadeAndTakesTexts) {
    auto voice = make_sapi_voice();
    ASSERT_TRUE(voice);
    // None of these may fail or block, whatever the voice can do.
    voice->say("Bonjour.\nDeuxi\xC3\xA8me ligne.", true, std::nullopt, 100);
    voice->say("   ", true, std::nullopt, 100);
    voice->say("Plus vite.", false, std::string("Aucune voix de ce nom"), 284);
    voice->cancel();
}

TEST(Sapi, FrenchVoicesAreReadFromTheRegistryTokens) {
    com_init();
    FakeVoices fakes({
        {L"OrluneEssaiMixte", L"409;40C", L"Voix mixte", std::nullopt},
        {L"OrluneEssaiBizarre", L"zz; 80C", L"Voix bizarre", std::nullopt},
        {L"OrluneEssaiAnglaise", L"409", L"Voix anglaise", std::nullopt},
        {L"OrluneEssaiMuette", L"40C", std::nullopt, std::nullopt},
        {L"OrluneEssaiSansLangue", std::nullopt, L"Voix sans langue", std::nullopt},
    });
    const auto names = french_voice_names_now();
    EXPECT_TRUE(contains(names, "Voix mixte"));
    EXPECT_TRUE(contains(names, "Voix bizarre"));
    EXPECT_FALSE(contains(names, "Voix anglaise"));
    EXPECT_FALSE(contains(names, "Voix sans langue"));
    EXPECT_FALSE(contains(names, ""));

    // A French voice chosen by name: applying it must not disturb the voice.
    auto voice = make_sapi_voice();
    ASSERT_TRUE(voice);
    voice->say("Avec la voix mixte.", true, std::string("Voix mixte"), 150);
    voice->cancel();
}

}  // namespace
}  // namespace orlune
