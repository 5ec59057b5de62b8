// The system voice on Windows: a SAPI 5 SpVoice.
#include <windows.h>
#include <objbase.h>
#include <sapi.h>

#include <optional>
#include <string>
#include <vector>

#include "speech/spoken_lines.h"
#include "speech/voice_choice.h"
#include "speech/voice_language.h"
#include "speech/voice_rate.h"
#include "windows_speech/com_ref.h"
#include "windows_speech/windows_speech.h"

namespace orlune {
namespace {

// {96749377-3391-11D2-9EE3-00C04F797396}
const CLSID kSpVoice = {0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
// {6C44DF74-72B9-4992-A1EC-EF996E0422D4}
const IID kISpVoice = {0x6C44DF74, 0x72B9, 0x4992, {0xA1, 0xEC, 0xEF, 0x99, 0x6E, 0x04, 0x22, 0xD4}};
// {A910187F-0C7A-45AC-92CC-59EDAFB77B53}
const CLSID kSpObjectTokenCategory = {
    0xA910187F, 0x0C7A, 0x45AC, {0x92, 0xCC, 0x59, 0xED, 0xAF, 0xB7, 0x7B, 0x53}};

// These are SAPI speak flags, combined bitwise.
constexpr DWORD kSpeakAsync = 1;           // SPF_ASYNC
constexpr DWORD kSpeakPurgeBefore = 2;     // SPF_PURGEBEFORESPEAK
constexpr DWORD kSpeakIsNotXml = 16;       // SPF_IS_NOT_XML

// Pairs a display name with the token that SetVoice needs.
struct SapiVoiceToken {
    std::string name;
    ComRef<ISpObjectToken> token;
};

// Converts and frees a string allocated by COM.
std::optional<std::string> take_co_string(LPWSTR text) {
    // Null gives nothing and frees nothing.
    if (!text) return std::nullopt;
    std::string out = from_wide(text);
    CoTaskMemFree(text);
    return out;
}

std::optional<std::string> string_value(ISpDataKey* key, const wchar_t* name) {
    LPWSTR value = nullptr;
    // The value is freed even on failure; CoTaskMemFree accepts null.
    if (FAILED(key->GetStringValue(name, &value))) {
        CoTaskMemFree(value);
        return std::nullopt;
    }
    return take_co_string(value);
}

// Enumerates the voice tokens under the machine voices key and keeps those whose Language
// attribute is French by sapi_language_is_french. A failure before the loop gives an empty list; a
// failure inside it skips only that token.
std::vector<SapiVoiceToken> french_voices() {
    std::vector<SapiVoiceToken> voices;
    ComRef<ISpObjectTokenCategory> category;
    if (FAILED(CoCreateInstance(kSpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                __uuidof(ISpObjectTokenCategory),
                                reinterpret_cast<void**>(category.put()))) ||
        !category) {
        return voices;
    }
    if (FAILED(category->SetId(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices", FALSE))) {
        return voices;
    }
    ComRef<IEnumSpObjectTokens> tokens;
    if (FAILED(category->EnumTokens(nullptr, nullptr, tokens.put())) || !tokens) return voices;
    ULONG count = 0;
    if (FAILED(tokens->GetCount(&count))) return voices;
    for (ULONG i = 0; i < count; ++i) {
        ComRef<ISpObjectToken> token;
        if (FAILED(tokens->Item(i, token.put())) || !token) continue;
        ComRef<ISpDataKey> attributes;
        if (FAILED(token->OpenKey(L"Attributes", attributes.put())) || !attributes) continue;
        auto language = string_value(attributes.get(), L"Language");
        if (!language || !sapi_language_is_french(*language)) continue;
        auto name = string_value(attributes.get(), L"Name");
        // With no Name attribute, the token key's default value is used as the name.
        if (!name) name = string_value(token.get(), nullptr);
        if (!name) continue;
        voices.push_back({std::move(*name), std::move(token)});
    }
    return voices;
}

class Sapi : public VoiceEngine {
public:
    explicit Sapi(ComRef<ISpVoice> voice) : voice_(std::move(voice)) {}

    // Voice and rate are applied first. Each line of spoken_lines is then queued asynchronously as
    // plain text, and only the first purges what was playing: with two lines, the first interrupts
    // and the second waits behind it.
    void say(const std::string& text, bool interrupt, const std::optional<std::string>& voice_name,
             std::uint16_t rate) override {
        apply(voice_name, rate);
        bool first = true;
        for (std::string_view line : spoken_lines(text)) {
            const std::wstring wide = to_wide(line);
            DWORD flags = kSpeakAsync | kSpeakIsNotXml;
            if (first && interrupt) flags |= kSpeakPurgeBefore;
            voice_->Speak(wide.c_str(), flags, nullptr);
            first = false;
        }
        // first still true means no line was spoken, so an interrupting empty text only cancels.
        if (interrupt && first) cancel();
    }

    // A null text with the purge flag stops current and queued speech.
    void cancel() override { voice_->Speak(nullptr, kSpeakAsync | kSpeakPurgeBefore, nullptr); }

private:
    // Skips all work when the name and rate equal the last applied pair. Otherwise voices are
    // enumerated again and choose_voice picks an index; with no index the current voice stays,
    // while the rate is set through sapi_rate either way.
    void apply(const std::optional<std::string>& voice_name, std::uint16_t rate) {
        AppliedVoice wanted{voice_name, rate};
        if (applied_ == wanted) return;
        // A fresh enumeration: voices may have been installed since.
        std::vector<SapiVoiceToken> voices = french_voices();
        std::vector<std::string> names;
        for (const SapiVoiceToken& v : voices) names.push_back(v.name);
        if (auto index = choose_voice(names, voice_name)) {
            voice_->SetVoice(voices[*index].token.get());
        }
        voice_->SetRate(sapi_rate(rate));
        applied_ = wanted;
    }

    ComRef<ISpVoice> voice_;
    // Empty until the first say, so the first call always applies.
    std::optional<AppliedVoice> applied_;
};

}  // namespace

// COM is initialised on this thread before the SpVoice is created; null when creation fails.
std::unique_ptr<VoiceEngine> make_sapi_voice() {
    com_init();
    ComRef<ISpVoice> voice;
    if (FAILED(CoCreateInstance(kSpVoice, nullptr, CLSCTX_ALL, kISpVoice,
                                reinterpret_cast<void**>(voice.put()))) ||
        !voice) {
        return nullptr;
    }
    return std::make_unique<Sapi>(std::move(voice));
}

// Only the names are kept; the tokens are released as the list goes out of scope.
std::vector<std::string> french_voice_names_now() {
    std::vector<std::string> names;
    for (SapiVoiceToken& voice : french_voices()) names.push_back(std::move(voice.name));
    return names;
}

}  // namespace orlune
