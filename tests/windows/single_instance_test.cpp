// The named-mutex guard and the question a second copy asks. The message box
// is answered by a watcher thread, as a player would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "main/single_instance.h"

namespace orlune::single_instance {
namespace {

// Opens the mutex only to check that it exists, then closes the handle at once, so this probe
// never keeps the mutex alive.
bool mutex_exists() {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\OrluneClient");
    if (h == nullptr) return false;
    CloseHandle(h);
    return true;
}

struct SeenBox {
    std::wstring text;
    bool has_yes = false;
    bool has_no = false;
    bool has_ok = false;
    bool no_is_default = false;
    bool yes_is_default = false;
};

// Keeps the text of the last non-empty Static child in the wstring passed through out, and always
// returns TRUE so every child is visited.
BOOL CALLBACK find_text(HWND child, LPARAM out) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (std::wstring(cls) != L"Static") return TRUE;
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (text[0] != 0) *reinterpret_cast<std::wstring*>(out) = text;
    return TRUE;
}

// Waits for the "Orlune" message box, notes what it shows and answers it.
class Watcher {
public:
    // Polls every 20 ms for up to 15 seconds for a dialog-class window titled Orlune, records it
    // once, posts a click on the chosen button and exits.
    explicit Watcher(int answer) {
        thread_ = std::thread([this, answer] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                HWND box = FindWindowW(L"#32770", L"Orlune");
                if (box != nullptr) {
                    SeenBox seen;
                    EnumChildWindows(box, find_text, reinterpret_cast<LPARAM>(&seen.text));
                    seen.has_yes = GetDlgItem(box, IDYES) != nullptr;
                    seen.has_no = GetDlgItem(box, IDNO) != nullptr;
                    seen.has_ok = GetDlgItem(box, IDOK) != nullptr;
                    // The default button carries BS_DEFPUSHBUTTON.
                    auto is_default = [box](int id) {
                        HWND button = GetDlgItem(box, id);
                        return button != nullptr &&
                               (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                    };
                    seen.no_is_default = is_default(IDNO);
                    seen.yes_is_default = is_default(IDYES);
                    // box_ is written before the click and read only after the join in finish, so
                    // the join orders the two.
                    box_ = seen;
                    // Posted rather than sent, so the watcher never waits on the thread showing
                    // the box; lParam carries the button's handle, as a real click would.
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~Watcher() { finish(); }
    // Stops watching; what the box showed, if one came up.
    std::optional<SeenBox> finish() {
        // A thread still polling leaves within one sleep; a second call, as the destructor makes,
        // returns the same result.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return box_;
    }

private:
    std::atomic<bool> stop_{false};
    std::optional<SeenBox> box_;
    std::thread thread_;
};

TEST(SingleInstance, FirstCopyRunsUnaskedAndReleasingLetsTheNextOneDoTheSame) {
    // The second round shows that dropping the guard removed the mutex, so claiming again succeeds
    // without a question.
    for (int round = 0; round < 2; ++round) {
        Watcher watcher(IDNO);
        {
            auto guard = claim();
            ASSERT_TRUE(guard);
            EXPECT_TRUE(mutex_exists());
        }
        EXPECT_FALSE(mutex_exists());
        EXPECT_FALSE(watcher.finish()) << "no question for a lone copy";
    }
}

TEST(SingleInstance, SecondCopyAsksWithNoPreselectedAndObeysTheAnswer) {
    // Without DISPLAY, no box could come up for the watcher to answer.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "the message box needs a display";
    struct Case {
        int answer;
        bool runs;
    };
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        // The watcher starts before the second claim because that claim waits on the box until it
        // is answered.
        auto first = claim();
        ASSERT_TRUE(first);
        Watcher watcher(c.answer);
        auto second = claim();
        const auto box = watcher.finish();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text,
                  L"Orlune est d\u00e9j\u00e0 ouvert dans une autre fen\u00eatre. Les deux parleraient en "
                  L"m\u00eame temps \u00e0 votre lecteur d'\u00e9cran. En ouvrir un second quand m\u00eame ?");
        EXPECT_TRUE(box->has_yes);
        EXPECT_TRUE(box->has_no);
        EXPECT_FALSE(box->has_ok);
        EXPECT_TRUE(box->no_is_default);
        EXPECT_FALSE(box->yes_is_default);
        // No leaves second empty, and Yes returns a guard.
        EXPECT_EQ(second.has_value(), c.runs);
        first.reset();
        // A declined copy keeps no handle; an accepted one keeps the mutex alive.
        EXPECT_EQ(mutex_exists(), c.runs);
        second.reset();
        // Once both are released, no handle remains in either case.
        EXPECT_FALSE(mutex_exists());
    }
}

}  // namespace
}  // namespace orlune::single_instance
