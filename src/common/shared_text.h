#pragma once
// An immutable text that every holder shares: a game text of megabytes is
// kept once, by the journal, the speech queue, the live region and the
// accessibility tree alike, and handing it on costs a reference count.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace orlune {

class SharedText {
public:
    SharedText() = default;
    // An empty text holds no block: a batch of a million empty messages would
    // otherwise leave a million blocks in the speech queue and the journal.
    SharedText(std::string text)
        : bytes_(text.empty() ? nullptr : std::make_shared<std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}
    SharedText(std::string_view text) : SharedText(std::string(text)) {}

    const std::string& str() const { return bytes_ ? *bytes_ : empty_text(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    std::string_view view() const { return str(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    const char* data() const { return str().data(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return view().find(part, from); }
    bool starts_with(std::string_view start) const { return view().starts_with(start); }
    // The storage itself, for a holder that keeps a part of it (a trimmed view).
    std::shared_ptr<const std::string> bytes() const { return bytes_; }
    // The text itself when nothing else holds it, else a copy; this is left
    // empty. Whoever changes the text (strips its markers) needs no copy
    // when it was the only holder.
    std::string take() && {
        auto bytes = std::exchange(bytes_, nullptr);
        if (!bytes) return {};
        if (bytes.use_count() == 1) return std::move(*bytes);
        return *bytes;
    }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

private:
    static const std::string& empty_text() {
        static const std::string empty;
        return empty;
    }
    // Never changed while shared: only `take` moves it out, when alone.
    std::shared_ptr<std::string> bytes_;
};

}  // namespace orlune
