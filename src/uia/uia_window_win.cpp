// The window's side of UI Automation: UIAutomationCore's functions, and
// WM_GETOBJECT answered with the root fragment of the published tree.
#include <memory>
#include <optional>
#include <type_traits>

#include "uia/uia_provider_win.h"

namespace orlune::uia {
namespace {

// The bridge reaches itself through g_bridge because window_proc is a static window procedure with
// no object pointer; the constructor sets it and the destructor clears it.
class UiaBridge;
UiaBridge* g_bridge = nullptr;  // the one window's

class UiaBridge final : public A11yBridge {
public:
    // g_bridge is set before the procedure is swapped, so the first message routed to window_proc
    // already finds the bridge; previous_ keeps the replaced procedure for chaining and for
    // restoring.
    UiaBridge(HWND hwnd, UiaApi api) : hwnd_(hwnd), api_(api), tree_(hwnd, api) {
        g_bridge = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiaBridge::window_proc)));
    }
    // The old procedure goes back before g_bridge is cleared, so no message lands in window_proc
    // with a null bridge and falls to DefWindowProcW instead of the old procedure.
    ~UiaBridge() override {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        g_bridge = nullptr;
        // Clients let go of the window's fragments.
        api_.return_provider(hwnd_, 0, 0, nullptr);
    }
    UiaBridge(const UiaBridge&) = delete;
    UiaBridge& operator=(const UiaBridge&) = delete;

    void publish(A11yTree& tree) override { tree_.take(tree); }

private:
    // Only WM_GETOBJECT for the root object id is answered here; every other message, and that one
    // too while the tree has no root, goes to the previous procedure.
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        UiaBridge* self = g_bridge;
        if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
        // lparam is narrowed to long because object ids arrive as signed 32-bit values in it.
        if (msg == WM_GETOBJECT && static_cast<long>(lparam) == kRootObjectId) {
            if (IRawElementProviderSimple* root = self->tree_.root_provider()) {
                const LRESULT result = self->api_.return_provider(hwnd, wparam, lparam, root);
                // The reference from root_provider is released once return_provider has the
                // provider.
                root->Release();
                return result;
            }
        }
        return CallWindowProcW(self->previous_, hwnd, msg, wparam, lparam);
    }

    HWND hwnd_;
    UiaApi api_;
    UiaTree tree_;
    WNDPROC previous_ = nullptr;
};

}  // namespace

// Loaded from System32 only. Each function is looked up by name, but only return_provider and
// raise_event are required; the others may stay null.
std::optional<UiaApi> load_uia_api() {
    HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!core) return std::nullopt;
    // The target type is the field's own pointer type, and the result of GetProcAddress passes
    // through void* to reach it.
    auto load = [core](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(core, name)));
    };
    UiaApi api;
    load(api.return_provider, "UiaReturnRawElementProvider");
    load(api.host_provider, "UiaHostProviderFromHwnd");
    load(api.raise_event, "UiaRaiseAutomationEvent");
    load(api.raise_property, "UiaRaiseAutomationPropertyChangedEvent");
    load(api.listening, "UiaClientsAreListening");
    load(api.not_supported, "UiaGetReservedNotSupportedValue");
    if (!api.return_provider || !api.raise_event) return std::nullopt;
    return api;
}

std::unique_ptr<A11yBridge> start_uia_bridge(HWND hwnd, UiaApi api) {
    // A second bridge is refused while one exists, since g_bridge serves a single window.
    if (!hwnd || !api.return_provider || !api.raise_event || g_bridge) return nullptr;
    return std::make_unique<UiaBridge>(hwnd, api);
}

}  // namespace orlune::uia
