#pragma once
// A text of the accessibility tree, shared rather than copied: the tree is
// made again every frame, diffed against the last one and handed to the
// bridge's thread, and a journal entry's text may be megabytes long. Copies
// share one allocation; a text kept by its panel between frames is never
// copied again, and two copies compare equal without reading their bytes.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "common/shared_text.h"

namespace orlune {

class A11yText {
public:
    A11yText() = default;
    A11yText(std::string text);
    A11yText(std::string_view text) : A11yText(std::string(text)) {}
    A11yText(const char* text) : A11yText(std::string(text)) {}
    // Sharing the text's own bytes, whole or a part of them (`part` lies
    // within them).
    A11yText(const SharedText& text) : A11yText(text.bytes(), text.view()) {}
    A11yText(std::shared_ptr<const std::string> bytes, std::string_view part);

    std::string_view view() const { return view_; }
    operator std::string_view() const { return view_; }
    std::string str() const { return std::string(view_); }
    bool empty() const { return view_.empty(); }
    std::size_t size() const { return view_.size(); }
    const char* data() const { return view_.data(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return view_.find(part, from); }
    bool starts_with(std::string_view start) const { return view_.starts_with(start); }

    // The same text without white space at its ends, sharing this one's bytes.
    A11yText trimmed() const;

    friend bool operator==(const A11yText& a, const A11yText& b) {
        return (a.view_.data() == b.view_.data() && a.view_.size() == b.view_.size()) || a.view_ == b.view_;
    }
    friend std::ostream& operator<<(std::ostream& out, const A11yText& text);

private:
    std::shared_ptr<const std::string> bytes_;
    std::string_view view_;
};

}  // namespace orlune
