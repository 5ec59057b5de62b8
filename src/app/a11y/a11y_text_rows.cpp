/*
 * Builds one text-run node per line of a field's text, and returns the kept rows while the parent,
 * row name and text stay the same.
 */
#include "app/a11y/a11y_text_rows.h"

#include "common/text.h"

namespace orlune {

const std::vector<A11yNode>& A11yTextRows::rows(std::uint64_t parent, std::string_view row_name,
                                                std::string_view text) {
    // The match is on content, so a caller passing the same text each frame gets the kept vector
    // without a new split.
    if (built_ && parent == parent_ && row_name == row_name_ && text == text_.view()) return rows_;
    built_ = true;
    parent_ = parent;
    row_name_ = row_name;
    // The text is copied once here and shared on later frames.
    text_ = A11yText(text);
    rows_.clear();
    characters_ = char_count(text);
    const auto lines = split_lines(text);
    rows_.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rows_.push_back(a11y_text_run(a11y_id(row_name, i), parent, lines[i], {}));
    }
    return rows_;
}

}  // namespace orlune
