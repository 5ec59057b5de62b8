// The window's side of UI Automation: WM_GETOBJECT is answered with the
// root fragment of the published tree.
#include "uia/uia_provider_win.h"

namespace orlune::uia {
namespace {

class UiaBridge;
UiaBridge* g_bridge = nullptr;  // the one window's

class UiaBridge final : public A11yBridge {
public:
    UiaBridge(HWND hwnd, UiaApi api) : hwnd_(hwnd), api_(api), tree_(hwnd, api) {
        g_bridge = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiaBridge::window_proc)));
    }
    ~UiaBridge() override {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        g_bridge = nullptr;
        // Clients let go of the window's fragments.
        api_.return_provider(hwnd_, 0, 0, nullptr);
    }
    UiaBridge(const UiaBridge&) = delete;
    UiaBridge& operator=(const UiaBridge&) = delete;

    void publish(const A11yTree& tree) override { tree_.publish(tree); }

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        UiaBridge* self = g_bridge;
        if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
        if (msg == WM_GETOBJECT && static_cast<long>(lparam) == kRootObjectId) {
            if (IRawElementProviderSimple* root = self->tree_.root_provider()) {
                const LRESULT result = self->api_.return_provider(hwnd, wparam, lparam, root);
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

std::unique_ptr<A11yBridge> start_uia_bridge(HWND hwnd, UiaApi api) {
    if (!hwnd || !api.return_provider || !api.raise_event || g_bridge) return nullptr;
    return std::make_unique<UiaBridge>(hwnd, api);
}

}  // namespace orlune::uia
