/*
 * Builds the fixed A11yTree that the UI Automation tests query, along with helpers that free
 * VARIANT and BSTR results, convert UTF-8 to UTF-16 and give the provider a host window.
 * sample_tree puts every node under the window node and splits the journal into one text run per
 * line. node_of returns a node by id so a test can change it in place.
 */
#pragma once
// A small window's accessibility tree and COM helpers for the UI Automation
// provider's tests.
#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/a11y/a11y_tree.h"
#include "uia/uia_provider_win.h"
#include "windows_speech/com_ref.h"

namespace orlune::uia_test {

template <typename T>
using Ref = ComRef<T>;

// Owns one VARIANT: initialised empty, cleared on destruction so any string or interface it holds
// is released, and not copyable so the clear happens once.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

// Takes ownership of the string.
inline std::wstring take(BSTR text) {
    // A null BSTR gives an empty string, and the length comes from SysStringLen, so embedded nulls
    // are kept.
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

inline std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the UTF-16 length and the second fills exactly that
    // many units; the empty check avoids a zero-length call, which the API rejects.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Ids of the sample window's nodes.
constexpr std::uint64_t kWindowId = 1;
constexpr std::uint64_t kButtonId = 2;
constexpr std::uint64_t kInputLabelId = 3;
constexpr std::uint64_t kInputId = 4;
constexpr std::uint64_t kJournalId = 5;
constexpr std::uint64_t kPoliteId = 6;
constexpr std::uint64_t kAssertiveId = 7;
// Text runs take ids from here upwards, one per journal line: the three lines get 100, 101 and
// 102.
constexpr std::uint64_t kFirstRowId = 100;

inline const std::string kJournalText =
    "Bonjour, le_monde !\n"
    "L'épée d'Aël brille : 12,5 pièces d'or.\n"
    "« Où vas-tu ? » demanda-t-il…";

// The welcome button, the input line with its label, the journal window's
// field with one text run per line, and two live slots.
inline A11yTree sample_tree() {
    A11yTree tree;
    tree.add(a11y_node(kWindowId, std::nullopt, A11yRole::Window, "Orlune"));
    A11yNode button = a11y_node(kButtonId, kWindowId, A11yRole::Button, "Entrer dans Orlune");
    button.focused = true;
    button.bounds = {10, 10, 200, 40};
    tree.add(button);
    tree.add(a11y_node(kInputLabelId, kWindowId, A11yRole::Label, "Saisie : "));
    A11yNode input = a11y_node(kInputId, kWindowId, A11yRole::TextInput, "Saisie : ");
    input.value = "ouvrir la porte";
    input.labelled_by = kInputLabelId;
    input.caret = A11yCaret{6, 6};
    tree.add(input);
    A11yNode journal = a11y_node(kJournalId, kWindowId, A11yRole::MultilineText, "Journal des messages");
    journal.value = kJournalText;
    journal.read_only = true;
    journal.bounds = {20, 100, 600, 60};
    tree.add(journal);
    std::size_t row = 0;
    std::size_t at = 0;
    // The loop runs while at is at most size, not below it, so a final line still gets a run; npos
    // is clamped to size, and after the last line at becomes size + 1, which ends the loop. The
    // three lines land at y 100, 120 and 140.
    while (at <= kJournalText.size()) {
        const auto lf = std::min(kJournalText.find('\n', at), kJournalText.size());
        const float y = 100.0f + 20.0f * static_cast<float>(row);
        tree.add(a11y_text_run(kFirstRowId + row, kJournalId, std::string_view(kJournalText).substr(at, lf - at),
                               {20, y, 600, 20}));
        ++row;
        at = lf + 1;
    }
    A11yNode polite = a11y_node(kPoliteId, kWindowId, A11yRole::Label);
    polite.live = A11yLive::Polite;
    polite.value = "Une cloche sonne.";
    tree.add(polite);
    A11yNode assertive = a11y_node(kAssertiveId, kWindowId, A11yRole::Label);
    assertive.live = A11yLive::Assertive;
    tree.add(assertive);
    return tree;
}

// Returns a reference into tree.nodes, so changes apply to the tree itself; an unknown id throws
// rather than handing back a wrong node.
inline A11yNode& node_of(A11yTree& tree, std::uint64_t id) {
    for (auto& node : tree.nodes) {
        if (node.id == id) return node;
    }
    throw std::out_of_range("no such node");
}

// A hidden top-level window for the provider to place its fragments in.
class TestWindow {
public:
    explicit TestWindow(const wchar_t* title = L"Orlune") {
        // The class is registered on first construction only, and later windows reuse the atom,
        // because registering the same class name twice would fail.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OrluneUiaTest";
            return RegisterClassW(&wc);
        }();
        // The class is named by its atom cast to a pointer-sized value, and the window is never
        // shown.
        hwnd_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), title,
                                WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    }
    ~TestWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace orlune::uia_test
