#include "app/a11y/a11y_tree.h"

#include <algorithm>

#include "app/a11y/journal_words.h"
#include "common/text.h"

namespace orlune {

A11yNode& A11yTree::add(A11yNode node) {
    if (node.focused) focus = node.id;
    // A label drawn before its field keeps a space there; spoken, it would
    // make a double space.
    node.label = node.label.trimmed();
    nodes.push_back(std::move(node));
    return nodes.back();
}

void A11yTree::clear() {
    nodes.clear();
    notices.clear();
    focus.reset();
}

const A11yNode* A11yTree::find(std::uint64_t id) const {
    for (const auto& node : nodes) {
        if (node.id == id) return &node;
    }
    return nullptr;
}

A11yNode a11y_node(std::uint64_t id, std::optional<std::uint64_t> parent, A11yRole role, A11yText label) {
    A11yNode node;
    node.id = id;
    node.parent = parent;
    node.role = role;
    node.label = std::move(label);
    return node;
}

std::uint64_t a11y_id(std::string_view name, std::uint64_t index) {
    // FNV-1a: stable across runs and platforms.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= index + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

namespace {

// The character at the start of one run character of n bytes: U+FFFD
// unless the n bytes are one well-formed scalar value.
char32_t decode_run_char(std::string_view row, std::size_t i, std::size_t n) {
    char32_t c = 0;
    return decode_utf8_at(row.substr(0, i + n), i, c) == n ? c : U'\uFFFD';
}

}  // namespace

A11yNode a11y_text_run(std::uint64_t id, std::uint64_t parent, std::string_view row, A11yRect bounds) {
    A11yNode node;
    node.id = id;
    node.parent = parent;
    node.role = A11yRole::TextRun;
    node.value = std::string(row);
    node.read_only = true;
    node.bounds = bounds;
    node.character_lengths.reserve(row.size());
    JournalWordLengths words;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        n = std::min(n, row.size() - i);
        node.character_lengths.push_back(static_cast<std::uint8_t>(n));
        words.add(decode_run_char(row, i, n));
        i += n;
    }
    node.word_lengths = std::move(words).finish();
    return node;
}

}  // namespace orlune
