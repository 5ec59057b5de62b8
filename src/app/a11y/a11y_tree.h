#pragma once
// The window's accessibility tree as plain data, rebuilt every frame. A
// platform bridge publishes it and sends only what changed from the last one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/a11y/a11y_text_style.h"

namespace orlune {

enum class A11yRole { Window, Group, Label, Button, TextInput, MultilineText, TextRun, List, ListItem };
enum class A11yLive { Off, Polite, Assertive };

struct A11yRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const A11yRect&) const = default;
};

// Caret and selection in characters of `value`; anchor == offset when
// nothing is selected. Absent when the field has no caret.
struct A11yCaret {
    std::size_t offset = 0;
    std::size_t anchor = 0;
    bool operator==(const A11yCaret&) const = default;
};

struct A11yNode {
    std::uint64_t id = 0;  // stable from frame to frame
    std::optional<std::uint64_t> parent;
    A11yRole role = A11yRole::Label;
    std::string label;
    std::optional<std::string> value;
    std::optional<std::uint64_t> labelled_by;
    std::optional<A11yCaret> caret;
    bool read_only = false;
    // A password field: screen readers say so, and it never publishes its
    // text or caret.
    bool masked = false;
    bool focused = false;
    // A control that cannot be used now (a paging button at the end).
    bool enabled = true;
    // A control that shows or hides more (the legal notice's toggle).
    std::optional<bool> expanded;
    // A list item that can be chosen: whether it is the chosen one.
    std::optional<bool> selected;
    A11yLive live = A11yLive::Off;
    A11yRect bounds;
    // Text runs: the length of each character in UTF-8 bytes of `value`,
    // and the lengths in characters of its words.
    std::vector<std::uint8_t> character_lengths;
    std::vector<std::uint8_t> word_lengths;
    // The look of `value`'s spans (colours, italics, strike-through), for a
    // screen reader's "read attributes"; none where nothing is known.
    A11yStyleRuns style_runs;
    bool operator==(const A11yNode&) const = default;
};

// A text the screen reader presents itself, as a notice of the window.
struct A11yNotice {
    std::string text;
    bool interrupt = false;
    bool operator==(const A11yNotice&) const = default;
};

struct A11yTree {
    std::vector<A11yNode> nodes;  // parents before their children
    // Notices of this frame, in order: told once, never compared with the
    // last tree.
    std::vector<A11yNotice> notices;
    std::optional<std::uint64_t> focus;
    // The window has the keyboard focus of the desktop.
    bool window_active = false;
    bool operator==(const A11yTree&) const = default;

    // Labels are published without white space at their ends.
    A11yNode& add(A11yNode node);
    // Empties the tree for the next frame but keeps its storage: a full
    // journal window makes it too large to allocate afresh every frame.
    void clear();
    const A11yNode* find(std::uint64_t id) const;
};

A11yNode a11y_node(std::uint64_t id, std::optional<std::uint64_t> parent, A11yRole role, std::string label = {});

// A stable id from a name and, for repeated nodes, an index.
std::uint64_t a11y_id(std::string_view name, std::uint64_t index = 0);

// A text run node for one laid-out row of a read-only text.
A11yNode a11y_text_run(std::uint64_t id, std::uint64_t parent, std::string_view row, A11yRect bounds);

}  // namespace orlune
