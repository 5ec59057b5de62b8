// JAWS through its automation object "FreedomSci.JawsApi".
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "speech/braille_text.h"
#include "windows_speech/com_ref.h"
#include "windows_speech/windows_speech.h"

namespace orlune {
namespace {

// A BSTR owned for the length of one call.
class OwnedBstr {
public:
    // The text is converted to UTF-16 and the BSTR is given an explicit length; text that fails to
    // convert gives an empty BSTR.
    explicit OwnedBstr(const std::string& text) {
        const std::wstring wide = to_wide(text);
        bstr_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    ~OwnedBstr() { SysFreeString(bstr_); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    BSTR get() const { return bstr_; }

private:
    BSTR bstr_ = nullptr;
};

// The dispatch pointer and the three DISPIDs are filled together by create and are cached or
// dropped as one.
struct JawsObject {
    ComRef<IDispatch> dispatch;
    DISPID say_string = 0;
    DISPID stop_speech = 0;  // resolved with the others, never invoked
    DISPID run_function = 0;
};

class JawsApi : public Jaws {
public:
    JawsApi() { com_init(); }

    // Each call first checks for the window class JFWUI2. When it is absent the cached object is
    // dropped, so a restarted JAWS gets a fresh object on the next text.
    bool say(const std::string& text, bool interrupt) override {
        if (!FindWindowW(L"JFWUI2", nullptr)) {
            cached_.reset();
            return false;
        }
        if (!cached_) cached_ = create();
        if (!cached_) return false;

        OwnedBstr spoken(text);
        // Arguments are in SayString's order, text then interrupt; call reverses them for Invoke.
        VARIANT args[2];
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        args[0].vt = VT_BSTR;
        // The VARIANT only borrows the BSTR, which spoken frees, so args are not cleared with
        // VariantClear.
        args[0].bstrVal = spoken.get();
        args[1].vt = VT_BOOL;
        args[1].boolVal = interrupt ? VARIANT_TRUE : VARIANT_FALSE;
        // A failed SayString drops the cache so the next say creates the object again.
        if (!call(cached_->dispatch.get(), cached_->say_string, args, 2)) {
            cached_.reset();
            return false;
        }
        // The braille call's outcome is ignored: once speech succeeded, say returns true.
        OwnedBstr braille(jaws_braille_call(text));
        VARIANT braille_arg;
        VariantInit(&braille_arg);
        braille_arg.vt = VT_BSTR;
        braille_arg.bstrVal = braille.get();
        call(cached_->dispatch.get(), cached_->run_function, &braille_arg, 1);
        return true;
    }

private:
    // ProgID to CLSID to IDispatch, then the three names are resolved; any failure gives nothing
    // and say retries on the next text.
    static std::optional<JawsObject> create() {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(L"FreedomSci.JawsApi", &clsid))) return std::nullopt;
        JawsObject object;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch,
                                    reinterpret_cast<void**>(object.dispatch.put()))) ||
            !object.dispatch) {
            return std::nullopt;
        }
        const std::pair<const wchar_t*, DISPID*> names[] = {
            {L"SayString", &object.say_string},
            {L"StopSpeech", &object.stop_speech},
            {L"RunFunction", &object.run_function}};
        for (const auto& [name, id] : names) {
            LPOLESTR one = const_cast<LPOLESTR>(name);
            if (FAILED(object.dispatch->GetIDsOfNames(IID_NULL, &one, 1, 0, id))) {
                return std::nullopt;
            }
        }
        return object;
    }

    // `args` in source order; IDispatch::Invoke wants them last first.
    static bool call(IDispatch* dispatch, DISPID id, const VARIANT* args, std::size_t count) {
        // A shallow copy, so the BSTRs stay borrowed; for example {text, interrupt} becomes
        // {interrupt, text}.
        std::vector<VARIANT> reversed(args, args + count);
        std::reverse(reversed.begin(), reversed.end());
        DISPPARAMS params{};
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        params.cArgs = static_cast<UINT>(reversed.size());
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                                            nullptr, nullptr);
        if (FAILED(hr)) {
            VariantClear(&result);
            return false;
        }
        // A result that cannot be converted to bool counts as success; one that converts to false
        // counts as failure.
        bool outcome = true;
        VARIANT as_bool;
        VariantInit(&as_bool);
        if (SUCCEEDED(VariantChangeType(&as_bool, &result, 0, VT_BOOL))) {
            outcome = as_bool.boolVal != VARIANT_FALSE;
        }
        VariantClear(&as_bool);
        VariantClear(&result);
        return outcome;
    }

    // Empty until create succeeds, and emptied again whenever JAWS is absent or SayString fails.
    std::optional<JawsObject> cached_;
};

}  // namespace

std::unique_ptr<Jaws> make_jaws() { return std::make_unique<JawsApi>(); }

}  // namespace orlune
