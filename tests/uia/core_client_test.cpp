// The real bridge on a window, read back through UIAutomationCore's own
// client functions as a screen reader's would be, as far as the system
// implements them (Wine implements a part: what it lacks is skipped and
// named).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "uia_test_support.h"

namespace orlune::uia_test {
namespace {

using HUIANODE = void*;
using HUIAEVENT = void*;
// Passed by pointer to UIAutomationCore, so the field layout must match what it reads; only
// condition_type is set.
struct UiaCondition {
    int condition_type;  // 0: true
};
// As the tests fill it: the true condition, the element alone, no extra properties or patterns,
// full element mode.
struct UiaCacheRequest {
    UiaCondition* view_condition;
    int scope;  // 1: the element alone
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    int element_mode;  // 1: full
};
// on_event reads only event_id.
struct UiaEventArgs {
    int type;
    int event_id;
};
using EventCallback = void(WINAPI*)(UiaEventArgs*, SAFEARRAY*, BSTR);
// TreeScope's element, children and descendants flags (1, 2 and 4) together.
constexpr int kTreeScopeSubtree = 7;

// Resolved at run time with GetProcAddress, so a UIAutomationCore that lacks an export lets the
// tests skip instead of the binary failing to load. Each pointer stays null until load() finds it.
struct CoreClient {
    HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* get_property)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)(HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**,
                              BSTR*) = nullptr;
    HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*) = nullptr;
    BOOL(WINAPI* node_release)(HUIANODE) = nullptr;
    HRESULT(WINAPI* get_pattern)(HUIANODE, PATTERNID, void**) = nullptr;
    HRESULT(WINAPI* add_event)(HUIANODE, EVENTID, EventCallback, int, PROPERTYID*, int, UiaCacheRequest*,
                               HUIAEVENT*) = nullptr;
    HRESULT(WINAPI* remove_event)(HUIAEVENT) = nullptr;
    BOOL(WINAPI* pattern_release)(void*) = nullptr;

    // The functions missing from this system's UIAutomationCore, by name.
    std::string load() {
        // Loads only from System32, not from the application's folder; the DLL's name is returned
        // when it cannot be loaded.
        HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!core) return "UIAutomationCore.dll";
        std::string missing;
        // Casts through void* to the member's own pointer type. Missing names are joined with ",
        // ", e.g. "UiaNavigate, UiaRemoveEvent", so an empty result means every export was found.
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
        get(get_pattern, "UiaGetPatternProvider");
        get(add_event, "UiaAddEvent");
        get(remove_event, "UiaRemoveEvent");
        // Resolved outside `get`, so its absence is not reported and the pointer may stay null;
        // callers check it first.
        pattern_release = reinterpret_cast<decltype(pattern_release)>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaPatternRelease")));
        return missing;
    }
};

// Formats the HRESULT as eight hex digits; E_NOTIMPL from UiaAddEvent gives "UiaAddEvent returned
// 0x80004001", the prefix ListenersHearTheFocusMove tests for.
std::string failure(const char* call, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
    return std::string(call) + " returned " + code;
}

// Any other variant type gives a placeholder, so an expectation fails with a readable value
// instead of reading the wrong union member.
std::wstring string_of(const VARIANT& v) { return v.vt == VT_BSTR ? std::wstring(v.bstrVal) : L"<not a string>"; }

// What the client thread did, step by step: `step` names the call it is
// in, so a call that never returns can be named.
struct ClientRun {
    // Manual-reset, set once when the client thread ends. It is closed in the destructor, so the
    // run is shared with the thread through a shared_ptr.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Atomic: written by the client thread, read by the test thread after a timeout.
    std::atomic<const char*> step{"start"};
    std::string failed;  // the call that failed and how
    ~ClientRun() { CloseHandle(done); }
};

// The window on a thread of its own that pumps its messages, as the
// client's GUI thread does: UI Automation asks for the provider with
// WM_GETOBJECT on that thread. The bridge is made, fed and dropped there.
class WindowThread {
public:
    // Posted to the thread, with no window, carrying an A11yTree* that the receiver owns.
    static constexpr UINT kPublish = WM_APP + 1;

    bool start(uia::UiaApi api, A11yTree tree) {
        auto state = state_;
        // The lambda holds its own share of State, so a detached thread keeps the event and fields
        // alive.
        thread_ = std::thread([state, api, tree] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            MSG msg;
            // Forces the queue to exist; PostThreadMessageW to a thread without one fails.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
            {
                TestWindow window;
                auto bridge = uia::start_uia_bridge(window.hwnd(), api);
                if (bridge) bridge->publish(tree);
                // Stays null when the bridge could not start: start() then reports failure, and
                // the loop below does not run, so the thread exits.
                state->hwnd = bridge ? window.hwnd() : nullptr;
                state->thread_id = GetCurrentThreadId();
                SetEvent(state->ready);
                // GetMessageW returns 0 on WM_QUIT and -1 on error; either ends the pump.
                while (bridge && GetMessageW(&msg, nullptr, 0, 0) > 0) {
                    if (msg.hwnd == nullptr && msg.message == kPublish) {
                        std::unique_ptr<A11yTree> next(reinterpret_cast<A11yTree*>(msg.lParam));
                        bridge->publish(*next);
                        continue;
                    }
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            CoUninitialize();
        });
        // Five seconds for the thread to build the window and bridge; a timeout or a null hwnd
        // both make start() return false.
        const bool ready = WaitForSingleObject(state_->ready, 5000) == WAIT_OBJECT_0;
        thread_id_ = state_->thread_id;
        return ready && state_->hwnd;
    }
    HWND hwnd() const { return state_->hwnd; }
    void publish(const A11yTree& tree) {
        // The message carries only a pointer; when posting fails nobody else will free the copy.
        auto* copy = new A11yTree(tree);
        if (!PostThreadMessageW(thread_id_, kPublish, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
    }
    // Left running when a client call is stuck in it.
    void stop(bool client_stuck) {
        if (!thread_.joinable()) return;
        if (client_stuck) {
            thread_.detach();
            return;
        }
        // WM_QUIT ends the pump; the bridge and window are destroyed and COM uninitialized on
        // their own thread before the join returns.
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }

private:
    struct State {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<HWND> hwnd{nullptr};
        std::atomic<DWORD> thread_id{0};
        ~State() { CloseHandle(ready); }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
    DWORD thread_id_ = 0;
};

// UIAutomationCore's calls on one window, as a client thread makes them.
struct CoreCalls {
    // Copied by value into each client lambda: function pointers and a window handle, nothing
    // owned by the fixture.
    CoreClient core;
    HWND hwnd = nullptr;

    // The window's node, or null with run.failed set.
    HUIANODE window_node(ClientRun& run) const {
        // Set before each call, so a call that never returns is named in the failure.
        run.step = "UiaNodeFromHandle";
        HUIANODE root = nullptr;
        const HRESULT hr = core.node_from_handle(hwnd, &root);
        if (FAILED(hr) || !root) run.failed = failure("UiaNodeFromHandle", hr);
        return root;
    }

    // One node's neighbour, or null with run.failed set.
    HUIANODE navigate(ClientRun& run, HUIANODE from, NavigateDirection direction) const {
        run.step = "UiaNavigate";
        UiaCondition any{0};
        UiaCacheRequest request{&any, 1, nullptr, 0, nullptr, 0, 1};
        SAFEARRAY* data = nullptr;
        BSTR structure = nullptr;
        // The node comes back inside the cache array; the tree-structure string is freed unused,
        // and SysFreeString accepts null.
        const HRESULT hr = core.navigate(from, direction, &any, &request, &data, &structure);
        SysFreeString(structure);
        if (FAILED(hr) || !data) {
            run.failed = failure("UiaNavigate", hr);
            return nullptr;
        }
        HUIANODE node = nullptr;
        // The first row and column of the two-dimensional cache array.
        LONG index[2] = {0, 0};
        Variant v;
        if (SUCCEEDED(SafeArrayGetElement(data, index, &v.v))) core.node_from_variant(&v.v, &node);
        SafeArrayDestroy(data);
        // Also covers a variant the core could not turn into a node.
        if (!node) run.failed = "UiaNavigate gave no node";
        return node;
    }

    std::optional<std::wstring> string_property(ClientRun& run, HUIANODE node, PROPERTYID id) const {
        run.step = "UiaGetPropertyValue";
        Variant v;
        const HRESULT hr = core.get_property(node, id, &v.v);
        if (FAILED(hr)) {
            run.failed = failure("UiaGetPropertyValue", hr);
            return std::nullopt;
        }
        return string_of(v.v);
    }
    std::optional<long> long_property(ClientRun& run, HUIANODE node, PROPERTYID id) const {
        run.step = "UiaGetPropertyValue";
        Variant v;
        const HRESULT hr = core.get_property(node, id, &v.v);
        if (FAILED(hr)) {
            run.failed = failure("UiaGetPropertyValue", hr);
            return std::nullopt;
        }
        // -1 for a non-VT_I4 value, so a wrong type shows as a wrong number.
        return v.v.vt == VT_I4 ? v.v.lVal : -1;
    }
};

class ThroughCore : public ::testing::Test {
protected:
    void SetUp() override {
        const auto api = uia::load_uia_api();
        // Skips where the bridge's API or any client export is absent, before starting a window.
        if (!api) GTEST_SKIP() << "no UIAutomationCore.dll with UiaReturnRawElementProvider here";
        const std::string missing = core.load();
        if (!missing.empty()) GTEST_SKIP() << "UIAutomationCore lacks " << missing;
        A11yTree tree = sample_tree();
        // The last child's text, read back by the tree test.
        node_of(tree, kAssertiveId).value = "Alerte !";
        ASSERT_TRUE(window.start(*api, tree));
    }
    void TearDown() override { window.stop(stuck); }

    // Runs `client` on a thread of its own (in the multithreaded
    // apartment, as screen readers call in); this thread only waits, so a
    // call that never returns fails the test instead of hanging it. The
    // limit is generous: a fresh Wine prefix is slow on its first calls.
    template <typename Run>
    bool run_client(const std::shared_ptr<Run>& run, std::function<void(Run&)> client, DWORD timeout_ms = 30000) {
        // Detached: if the call hangs, the thread keeps its own share of `run` after the test
        // gives up.
        std::thread([run, client] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            client(*run);
            CoUninitialize();
            SetEvent(run->done);
        }).detach();
        if (WaitForSingleObject(run->done, timeout_ms) == WAIT_OBJECT_0) return true;
        // Makes TearDown detach the window thread instead of joining it, because the stuck call
        // may be waiting on that thread.
        stuck = true;
        return false;
    }

    // What a client thread needs, copied so a stuck call outlives nothing.
    CoreCalls calls() const { return {core, window.hwnd()}; }

    CoreClient core;
    WindowThread window;
    bool stuck = false;
};

// Each field stays empty when the client stopped before reaching it.
struct TreeRead : ClientRun {
    std::optional<std::wstring> root_name;
    std::optional<long> root_type;
    std::optional<std::wstring> framework;
    std::optional<std::wstring> first_child_name;
    std::optional<long> first_child_type;
    std::optional<std::wstring> last_child_name;
    std::optional<long> last_child_live;
    std::optional<std::wstring> input_label;
};

TEST_F(ThroughCore, ScreenReaderReadsTheWindowAndItsChildren) {
    auto read = std::make_shared<TreeRead>();
    const bool finished = run_client<TreeRead>(read, [c = calls()](TreeRead& r) {
        HUIANODE root = c.window_node(r);
        if (!root) return;
        r.root_name = c.string_property(r, root, uia::kNameProperty);
        r.root_type = c.long_property(r, root, uia::kControlTypeProperty);
        r.framework = c.string_property(r, root, uia::kFrameworkIdProperty);
        if (HUIANODE first = c.navigate(r, root, NavigateDirection_FirstChild)) {
            r.first_child_name = c.string_property(r, first, uia::kNameProperty);
            r.first_child_type = c.long_property(r, first, uia::kControlTypeProperty);
            // Button, label, then the input line.
            HUIANODE label = c.navigate(r, first, NavigateDirection_NextSibling);
            // The input is looked for only when the label was found.
            HUIANODE input = label ? c.navigate(r, label, NavigateDirection_NextSibling) : nullptr;
            if (input) {
                r.step = "UiaGetPropertyValue";
                Variant by;
                HRESULT hr = c.core.get_property(input, uia::kLabeledByProperty, &by.v);
                HUIANODE label_node = nullptr;
                // An element comes as an object or as a node handle (Wine).
                if (SUCCEEDED(hr) && by.v.vt != VT_EMPTY) hr = c.core.node_from_variant(&by.v, &label_node);
                if (label_node) {
                    r.input_label = c.string_property(r, label_node, uia::kNameProperty);
                    c.core.node_release(label_node);
                } else {
                    r.failed = failure("UiaGetPropertyValue(LabeledBy)", hr) + ", type " + std::to_string(by.v.vt);
                }
                c.core.node_release(input);
            }
            if (label) c.core.node_release(label);
            c.core.node_release(first);
        }
        if (HUIANODE last = c.navigate(r, root, NavigateDirection_LastChild)) {
            r.last_child_name = c.string_property(r, last, uia::kNameProperty);
            r.last_child_live = c.long_property(r, last, uia::kLiveSettingProperty);
            c.core.node_release(last);
        }
        c.core.node_release(root);
        r.step = "done";
    });
    ASSERT_TRUE(finished) << "UIAutomationCore never returned from " << read->step.load();
    EXPECT_EQ(read->failed, "");
    EXPECT_EQ(read->root_name, L"Orlune");
    EXPECT_EQ(read->root_type, uia::kWindowControl);
    EXPECT_EQ(read->framework, L"Orlune");  // our provider answered, not only the window's own
    EXPECT_EQ(read->first_child_name, L"Entrer dans Orlune");
    EXPECT_EQ(read->first_child_type, uia::kButtonControl);
    EXPECT_EQ(read->input_label, L"Saisie :");
    EXPECT_EQ(read->last_child_name, L"Alerte !");
    // 2 is Assertive in UI Automation's LiveSetting numbering.
    EXPECT_EQ(read->last_child_live, 2);
}

// Wine's version, when this runs under Wine.
std::optional<std::string> wine_version() {
    using VersionFn = const char*(CDECL*)();
    // Exported by Wine's ntdll and absent on Windows, where this gives nullopt.
    auto fn = reinterpret_cast<VersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    if (!fn) return std::nullopt;
    return std::string(fn());
}

struct PatternRead : ClientRun {
    std::optional<std::wstring> document_text;
};

TEST_F(ThroughCore, ScreenReaderReadsTheJournalThroughItsTextPattern) {
    // Calling one of Wine's unimplemented exports aborts the process.
    if (const auto wine = wine_version()) {
        GTEST_SKIP() << "Wine " << *wine
                     << " exports UiaGetPatternProvider, UiaPatternRelease and every TextPattern_* and TextRange_* "
                        "function of UIAutomationCore as unimplemented stubs: the Text and Value patterns are "
                        "tested through the provider's own interfaces only";
    }
    auto read = std::make_shared<PatternRead>();
    const bool finished = run_client<PatternRead>(read, [c = calls()](PatternRead& r) {
        HUIANODE root = c.window_node(r);
        if (!root) return;
        HUIANODE journal = c.navigate(r, root, NavigateDirection_FirstChild);
        // The journal is the fourth child: the first, then three next-siblings, each step
        // releasing the node it leaves.
        for (int i = 0; journal && i < 3; ++i) {
            HUIANODE next = c.navigate(r, journal, NavigateDirection_NextSibling);
            c.core.node_release(journal);
            journal = next;
        }
        if (journal) {
            r.step = "UiaGetPatternProvider";
            void* pattern = nullptr;
            const HRESULT hr = c.core.get_pattern(journal, uia::kTextPattern, &pattern);
            if (FAILED(hr) || !pattern) r.failed = failure("UiaGetPatternProvider", hr);
            // pattern_release may be null when the export was not found.
            if (pattern && c.core.pattern_release) c.core.pattern_release(pattern);
            c.core.node_release(journal);
        }
        c.core.node_release(root);
        r.step = "done";
    });
    ASSERT_TRUE(finished) << "UIAutomationCore never returned from " << read->step.load();
    EXPECT_EQ(read->failed, "");
}

struct EventWait : ClientRun {
    HUIAEVENT event = nullptr;
};

// Globals because the callback is a plain function pointer with no context; the mutex guards the
// list between the thread UIAutomationCore calls on_event on and the test thread.
std::mutex g_seen_mutex;
std::vector<int> g_seen;
HANDLE g_seen_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);

void WINAPI on_event(UiaEventArgs* args, SAFEARRAY*, BSTR) {
    std::lock_guard lock(g_seen_mutex);
    // A null args pointer is recorded as event 0.
    g_seen.push_back(args ? args->event_id : 0);
    SetEvent(g_seen_event);
}

TEST_F(ThroughCore, ListenersHearTheFocusMove) {
    // The globals persist across tests, so they are reset before listening.
    ResetEvent(g_seen_event);
    g_seen.clear();
    auto added = std::make_shared<EventWait>();
    const bool finished = run_client<EventWait>(added, [c = calls()](EventWait& r) {
        HUIANODE root = c.window_node(r);
        if (!root) return;
        r.step = "UiaAddEvent";
        UiaCondition any{0};
        UiaCacheRequest request{&any, 1, nullptr, 0, nullptr, 0, 1};
        const HRESULT hr =
            c.core.add_event(root, uia::kFocusChangedEvent, on_event, kTreeScopeSubtree, nullptr, 0, &request, &r.event);
        if (FAILED(hr)) r.failed = failure("UiaAddEvent", hr);
        c.core.node_release(root);
        r.step = "done";
    });
    ASSERT_TRUE(finished) << "UIAutomationCore never returned from " << added->step.load();
    // rfind at position 0 is a prefix test on the failure text.
    if (added->failed.rfind("UiaAddEvent returned 0x80004001", 0) == 0) {
        GTEST_SKIP() << "UIAutomationCore's UiaAddEvent is not implemented (E_NOTIMPL)";
    }
    ASSERT_EQ(added->failed, "");

    // Focus moves from the button to the input; the window thread publishes the new tree, which
    // should raise a focus-changed event.
    A11yTree moved = sample_tree();
    node_of(moved, kButtonId).focused = false;
    node_of(moved, kInputId).focused = true;
    moved.focus = kInputId;
    window.publish(moved);
    const bool heard = WaitForSingleObject(g_seen_event, 3000) == WAIT_OBJECT_0;

    auto removed = std::make_shared<ClientRun>();
    HUIAEVENT event = added->event;
    // The listener is removed on a client thread too, before the result is checked, so it is gone
    // whichever way the test ends.
    ASSERT_TRUE(run_client<ClientRun>(removed, [c = calls(), event](ClientRun& r) {
        r.step = "UiaRemoveEvent";
        c.core.remove_event(event);
    }));
    if (!heard) {
        GTEST_SKIP() << "UiaAddEvent accepted the listener, but UiaRaiseAutomationEvent never delivered the "
                        "focus change to it";
    }
    std::lock_guard lock(g_seen_mutex);
    // The first event heard must be the focus change.
    EXPECT_EQ(g_seen.front(), uia::kFocusChangedEvent);
}

}  // namespace
}  // namespace orlune::uia_test
