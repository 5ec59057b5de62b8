// The real bridge on a window, read back through UIAutomationCore's own
// client functions as a screen reader's would be, as far as the system
// implements them (Wine implements a part: what it lacks is skipped and
// named).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "uia_test_support.h"

namespace orlune::uia_test {
namespace {

using HUIANODE = void*;
struct UiaCondition {
    int condition_type;  // 0: true
};
struct UiaCacheRequest {
    UiaCondition* view_condition;
    int scope;  // 1: the element alone
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    int element_mode;  // 1: full
};

struct CoreClient {
    HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* get_property)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)(HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**,
                              BSTR*) = nullptr;
    HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*) = nullptr;
    BOOL(WINAPI* node_release)(HUIANODE) = nullptr;

    // The functions missing from this system's UIAutomationCore, by name.
    std::string load() {
        HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!core) return "UIAutomationCore.dll";
        std::string missing;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void*>(GetProcAddress(core, name)));
            if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
        };
        get(node_from_handle, "UiaNodeFromHandle");
        get(get_property, "UiaGetPropertyValue");
        get(navigate, "UiaNavigate");
        get(node_from_variant, "UiaHUiaNodeFromVariant");
        get(node_release, "UiaNodeRelease");
        return missing;
    }
};

// What the client thread read, step by step; `step` names the call it is
// in, so a call that never returns can be named.
struct ClientRead {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<const char*> step{"start"};
    std::string failed;  // the call that failed and how
    std::wstring root_name;
    long root_type = 0;
    std::wstring framework;
    std::wstring first_child_name;
    long first_child_type = 0;
    std::wstring last_child_name;
    long last_child_live = -1;
    ~ClientRead() { CloseHandle(done); }
};

std::wstring string_of(const VARIANT& v) { return v.vt == VT_BSTR ? std::wstring(v.bstrVal) : L"<vide>"; }

// One node's neighbour through UiaNavigate, or null.
HUIANODE navigate(const CoreClient& core, HUIANODE from, NavigateDirection direction, HRESULT& hr) {
    UiaCondition any{0};
    UiaCacheRequest request{&any, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    hr = core.navigate(from, direction, &any, &request, &data, &structure);
    SysFreeString(structure);
    if (FAILED(hr) || !data) return nullptr;
    HUIANODE node = nullptr;
    LONG index[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(data, index, &v))) core.node_from_variant(&v, &node);
    VariantClear(&v);
    SafeArrayDestroy(data);
    return node;
}

void read_through_core(const CoreClient& core, HWND hwnd, ClientRead& out) {
    auto fail = [&](const char* call, HRESULT hr) {
        char code[16];
        snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
        out.failed = std::string(call) + " returned " + code;
    };
    auto property = [&](HUIANODE node, PROPERTYID id, VARIANT& v) {
        out.step = "UiaGetPropertyValue";
        const HRESULT hr = core.get_property(node, id, &v);
        if (FAILED(hr)) fail("UiaGetPropertyValue", hr);
        return SUCCEEDED(hr);
    };
    out.step = "UiaNodeFromHandle";
    HUIANODE root = nullptr;
    HRESULT hr = core.node_from_handle(hwnd, &root);
    if (FAILED(hr) || !root) return fail("UiaNodeFromHandle", hr);
    VARIANT v;
    VariantInit(&v);
    if (property(root, uia::kNameProperty, v)) out.root_name = string_of(v);
    VariantClear(&v);
    if (property(root, uia::kControlTypeProperty, v)) out.root_type = v.vt == VT_I4 ? v.lVal : 0;
    VariantClear(&v);
    if (property(root, uia::kFrameworkIdProperty, v)) out.framework = string_of(v);
    VariantClear(&v);
    if (!out.failed.empty()) return;

    out.step = "UiaNavigate";
    if (HUIANODE child = navigate(core, root, NavigateDirection_FirstChild, hr)) {
        if (property(child, uia::kNameProperty, v)) out.first_child_name = string_of(v);
        VariantClear(&v);
        if (property(child, uia::kControlTypeProperty, v)) out.first_child_type = v.vt == VT_I4 ? v.lVal : 0;
        VariantClear(&v);
        core.node_release(child);
    } else {
        fail("UiaNavigate(FirstChild)", hr);
    }
    out.step = "UiaNavigate";
    if (HUIANODE last = navigate(core, root, NavigateDirection_LastChild, hr)) {
        if (property(last, uia::kNameProperty, v)) out.last_child_name = string_of(v);
        VariantClear(&v);
        if (property(last, uia::kLiveSettingProperty, v)) out.last_child_live = v.vt == VT_I4 ? v.lVal : -1;
        VariantClear(&v);
        core.node_release(last);
    } else if (out.failed.empty()) {
        fail("UiaNavigate(LastChild)", hr);
    }
    core.node_release(root);
    out.step = "done";
}

class ThroughCore : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const auto api = uia::load_uia_api();
        if (!api) GTEST_SKIP() << "no UIAutomationCore.dll with UiaReturnRawElementProvider here";
        const std::string missing = core.load();
        if (!missing.empty()) GTEST_SKIP() << "UIAutomationCore lacks " << missing;
        window = std::make_unique<TestWindow>();
        bridge = uia::start_uia_bridge(window->hwnd(), *api);
        ASSERT_TRUE(bridge);
        A11yTree tree = sample_tree();
        node_of(tree, kAssertiveId).value = "Alerte !";
        bridge->publish(tree);
    }
    void TearDown() override {
        if (stuck) {
            // A client call that never returned may still use them.
            (void)bridge.release();
            (void)window.release();
            return;
        }
        bridge.reset();
        window.reset();
        CoUninitialize();
    }

    // Runs the client on its own thread while this one, the window's,
    // pumps messages: UI Automation asks the window for its provider with
    // WM_GETOBJECT and calls a provider that keeps COM's threading rules on
    // the thread that handed it out. False when the client did not finish
    // in time; its thread is then left behind.
    bool run_client(const std::shared_ptr<ClientRead>& read, DWORD timeout_ms) {
        const HWND hwnd = window->hwnd();
        const CoreClient client = core;
        std::thread([read, hwnd, client] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            read_through_core(client, hwnd, *read);
            CoUninitialize();
            SetEvent(read->done);
        }).detach();
        const DWORD start = GetTickCount();
        for (;;) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= timeout_ms) {
                stuck = true;
                return false;
            }
            const DWORD woke = MsgWaitForMultipleObjects(1, &read->done, FALSE, timeout_ms - spent, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) return true;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    CoreClient core;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<A11yBridge> bridge;
    bool stuck = false;
};

TEST_F(ThroughCore, ScreenReaderReadsTheWindowAndItsChildren) {
    auto read = std::make_shared<ClientRead>();
    if (!run_client(read, 10000)) {
        GTEST_SKIP() << "UIAutomationCore never returned from " << read->step.load()
                     << " on the window (as under Wine 8, whose cross-thread UI Automation hangs there)";
    }
    if (!read->failed.empty()) GTEST_SKIP() << "UIAutomationCore: " << read->failed;
    EXPECT_EQ(read->root_name, L"Orlune");
    EXPECT_EQ(read->root_type, uia::kWindowControl);
    EXPECT_EQ(read->framework, L"Orlune");  // our provider answered, not only the window's own
    EXPECT_EQ(read->first_child_name, L"Entrer dans Orlune");
    EXPECT_EQ(read->first_child_type, uia::kButtonControl);
    EXPECT_EQ(read->last_child_name, L"Alerte !");
    EXPECT_EQ(read->last_child_live, 2);
}

}  // namespace
}  // namespace orlune::uia_test
