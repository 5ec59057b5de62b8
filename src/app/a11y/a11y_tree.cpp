#include "app/a11y/a11y_tree.h"

#include <algorithm>

#include "app/journal/journal_words.h"
#include "common/text.h"

namespace orlune {

A11yNode& A11yTree::add(A11yNode node) {
    if (node.focused) focus = node.id;
    nodes.push_back(std::move(node));
    return nodes.back();
}

const A11yNode* A11yTree::find(std::uint64_t id) const {
    for (const auto& node : nodes) {
        if (node.id == id) return &node;
    }
    return nullptr;
}

A11yNode a11y_node(std::uint64_t id, std::optional<std::uint64_t> parent, A11yRole role, std::string label) {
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

A11yNode a11y_text_run(std::uint64_t id, std::uint64_t parent, std::string_view row, A11yRect bounds) {
    A11yNode node;
    node.id = id;
    node.parent = parent;
    node.role = A11yRole::TextRun;
    node.value = std::string(row);
    node.read_only = true;
    node.bounds = bounds;
    std::u32string chars;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        n = std::min(n, row.size() - i);
        node.character_lengths.push_back(static_cast<std::uint8_t>(n));
        auto decoded = to_u32(row.substr(i, n));
        chars.push_back(decoded.empty() ? U' ' : decoded[0]);
        i += n;
    }
    node.word_lengths = journal_word_lengths(chars);
    return node;
}

}  // namespace orlune
