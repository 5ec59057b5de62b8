/*
 * A text owns its bytes through a shared pointer plus a view into them, so copies and trimmed
 * versions share one allocation.
 */
#include "app/a11y/a11y_text.h"

#include <ostream>
#include <utility>

#include "common/text.h"

namespace orlune {

A11yText::A11yText(std::string text) {
    // An empty text allocates nothing: bytes_ stays null and the view stays empty.
    if (text.empty()) return;
    bytes_ = std::make_shared<const std::string>(std::move(text));
    view_ = *bytes_;
}

A11yText::A11yText(std::shared_ptr<const std::string> bytes, std::string_view part) {
    if (part.empty() || !bytes) return;
    bytes_ = std::move(bytes);
    view_ = part;
}

A11yText A11yText::trimmed() const {
    A11yText out = *this;
    out.view_ = trim(view_);
    return out;
}

std::ostream& operator<<(std::ostream& out, const A11yText& text) { return out << text.view_; }

}  // namespace orlune
