// The Text pattern of the fields: ranges of a field's text in characters,
// moved by character, word, line or the whole text, and the field's own
// selection, visible and document ranges.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/a11y/a11y_text_units.h"
#include "common/text.h"
#include "uia/uia_fragment_win.h"

namespace orlune::uia {
namespace {

// A private interface by which a range handed back by a client is
// recognised as one of ours before it is looked into.
const IID kIidOwnRange = {0x5fdae4f7, 0x0add, 0x46de, {0x80, 0xad, 0x4f, 0xc2, 0x0f, 0x95, 0x67, 0x9a}};

// A text field's text as the ranges read it.
struct FieldText {
    // UTF-32, so offsets count code points and match the range endpoints.
    std::u32string text;
    std::optional<A11yCaret> caret;
    bool read_only = false;
    std::vector<A11yRect> rows;  // one per line when the field lays them out
};

// The caller must hold the shared mutex. Yields nothing when the node is gone or has no text. A
// field without a value reads as empty text.
std::optional<FieldText> read_field(const IndexedTree& tree, std::uint64_t id) {
    const A11yNode* node = tree.find(id);
    if (!node || !has_text(node->role)) return std::nullopt;
    FieldText field;
    field.text = node->value ? to_u32(*node->value) : std::u32string();
    field.caret = node->caret;
    field.read_only = node->read_only;
    // Rows are the TextRun children, in child order, so row i is line i.
    for (auto kid : tree.children(id)) {
        if (const A11yNode* row = tree.find(kid); row && row->role == A11yRole::TextRun) {
            field.rows.push_back(row->bounds);
        }
    }
    return field;
}

// The field is copied out under the lock, so a range can work on it after the lock is released.
std::optional<FieldText> read_field_locked(SharedTree& shared, std::uint64_t id) {
    std::lock_guard lock(shared.mutex);
    return read_field(shared.tree, id);
}

std::size_t line_of(std::u32string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), U'\n'));
}

std::size_t line_start(std::u32string_view text, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
        const auto lf = text.find(U'\n', at);
        if (lf == std::u32string_view::npos) return text.size();
        at = lf + 1;
    }
    return at;
}

// Format, Page and Document. Anything above Document is rejected by valid_unit first.
bool whole_text_unit(int unit) { return unit == kUnitFormat || unit >= kUnitPage; }

// Only reached for Character, Word, Line and Paragraph, since the whole-text units are handled
// before.
A11yTextUnit to_unit(int unit) {
    if (unit == kUnitCharacter) return A11yTextUnit::Character;
    if (unit == kUnitWord) return A11yTextUnit::Word;
    return A11yTextUnit::Line;  // lines are the paragraphs
}

// The unit that holds `offset`. Formats, pages and the document are the
// whole text: its look does not change within it and it has no pages. At
// the very end there is no character, and after a final line feed an empty
// line, so a caret there reads as blank.
A11yTextSpan unit_span(std::u32string_view text, std::size_t offset, int unit) {
    const std::size_t n = text.size();
    if (whole_text_unit(unit)) return {0, n};
    // For "ab\n" at offset 3, a Line gives {3,3}: the empty line after the final line feed.
    if (offset >= n && (unit == kUnitCharacter || n == 0 || text.back() == U'\n')) return {n, n};
    return a11y_text_unit_at(text, offset, to_unit(unit));
}

// Moves `at` by whole units; returns how many were crossed.
int step(std::u32string_view text, std::size_t& at, int unit, int count) {
    int moved = 0;
    if (whole_text_unit(unit)) {
        if (count > 0 && at < text.size()) {
            at = text.size();
            moved = 1;
        } else if (count < 0 && at > 0) {
            at = 0;
            moved = -1;
        }
        return moved;
    }
    const A11yTextUnit u = to_unit(unit);
    while (count > 0 && at < text.size()) {
        at = a11y_text_unit_at(text, at, u).end;
        --count;
        ++moved;
    }
    while (count < 0 && at > 0) {
        at = a11y_text_unit_at(text, at - 1, u).start;
        ++count;
        --moved;
    }
    return moved;
}

bool valid_unit(int unit) { return unit >= kUnitCharacter && unit <= kUnitDocument; }
bool valid_endpoint(int endpoint) { return endpoint == kEndpointStart || endpoint == kEndpointEnd; }

// A range of a field's text in characters. The text is read afresh from
// the published tree at each call and the range clamped to it.
class TextRange final : public ITextRangeProviderOwn {
public:
    // The range holds a reference on its fragment, so owner_ stays valid for the range's whole
    // life. refs_ starts at 1, which is the reference given to whoever called new.
    TextRange(Node* owner, std::size_t start, std::size_t end) : owner_(owner), start_(start), end_(end) {
        owner_->AddRef();
    }
    ~TextRange() { owner_->Release(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Answering kIidOwnRange is how mine() tells our ranges apart from any other provider's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != kIidTextRangeProvider && riid != kIidOwnRange) return E_NOINTERFACE;
        *out = static_cast<ITextRangeProviderOwn*>(this);
        AddRef();
        return S_OK;
    }

    // Endpoints are copied as they stand; the copy is clamped on its own first read.
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProviderOwn** out) override {
        if (!out) return E_POINTER;
        std::lock_guard guard(lock_);
        *out = new TextRange(owner_, start_, end_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProviderOwn* range, BOOL* out) override {
        if (!out) return E_POINTER;
        TextRange* other = mine(range);
        if (!other) return E_INVALIDARG;
        // The other range's endpoints are read before this lock is taken. Only one lock is ever
        // held at a time, so comparing a range with itself cannot deadlock.
        const auto theirs = other->endpoints();
        std::lock_guard guard(lock_);
        *out = theirs.first == start_ && theirs.second == end_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, ITextRangeProviderOwn* target, int target_endpoint,
                                               int* out) override {
        if (!out) return E_POINTER;
        TextRange* other = mine(target);
        if (!other || !valid_endpoint(endpoint) || !valid_endpoint(target_endpoint)) return E_INVALIDARG;
        const auto theirs = other->endpoints();
        std::lock_guard guard(lock_);
        const auto a = endpoint == kEndpointStart ? start_ : end_;
        const auto b = target_endpoint == kEndpointStart ? theirs.first : theirs.second;
        *out = a < b ? -1 : a > b ? 1 : 0;
        return S_OK;
    }
    // Expands from start_. With a whole-text unit, the range becomes {0, n}.
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) override {
        if (!valid_unit(unit)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        const auto span = unit_span(field->text, start_, unit);
        start_ = span.start;
        end_ = span.end;
        return S_OK;
    }
    // No attribute is ever searched for: the result is always a null range with S_OK.
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProviderOwn** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR needle, BOOL backward, BOOL ignore_case,
                                       ITextRangeProviderOwn** out) override;
    // Only the read-only attribute has a value. Any other attribute gets the not-supported object
    // when that function is loaded, and otherwise stays VT_EMPTY from VariantInit.
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        if (attribute == kIsReadOnlyAttribute) {
            out->vt = VT_BOOL;
            out->boolVal = field->read_only ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        // The text has no styles of its own for a screen reader to report.
        if (auto not_supported = owner_->shared()->api.not_supported) {
            IUnknown* value = nullptr;
            if (SUCCEEDED(not_supported(&value)) && value) {
                out->vt = VT_UNKNOWN;
                out->punkVal = value;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override;
    // The fragment is handed out with a new reference.
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        owner_->AddRef();
        *out = static_cast<IRawElementProviderSimple*>(owner_);
        return S_OK;
    }
    // A max_length of -1 means no limit. For a range 2..10 with max_length 3, the text of 2..5 is
    // returned. read() has already clamped the endpoints, so the substring lies within the text.
    HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (max_length < -1) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        std::size_t end = end_;
        if (max_length >= 0) end = std::min(end, start_ + static_cast<std::size_t>(max_length));
        *out = bstr(to_utf8(std::u32string_view(field->text).substr(start_, end - start_)));
        return S_OK;
    }
    // A count of zero still clamps through read() but moves nothing.
    HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) override {
        if (!moved) return E_POINTER;
        *moved = 0;
        if (!valid_unit(unit)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        if (count == 0) return S_OK;
        // A caret moves as a caret; a range is first taken back to the
        // start of its unit and moved whole.
        const bool degenerate = start_ == end_;
        std::size_t at = degenerate ? start_ : unit_span(field->text, start_, unit).start;
        *moved = step(field->text, at, unit, count);
        start_ = at;
        end_ = at;
        if (!degenerate) end_ = std::max(at, unit_span(field->text, at, unit).end);
        return S_OK;
    }
    // If the moved endpoint passes the other one, the other is pulled to it. For range 2..4,
    // moving the start three characters forward gives 5..5 in text of at least 5.
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) override {
        if (!moved) return E_POINTER;
        *moved = 0;
        if (!valid_unit(unit) || !valid_endpoint(endpoint)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        std::size_t& at = endpoint == kEndpointStart ? start_ : end_;
        *moved = step(field->text, at, unit, count);
        if (start_ > end_) (endpoint == kEndpointStart ? end_ : start_) = at;
        return S_OK;
    }
    // There is no read() here, so the new endpoints are clamped to the text only on the next call
    // that reads it.
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, ITextRangeProviderOwn* target,
                                                  int target_endpoint) override {
        TextRange* other = mine(target);
        if (!other || !valid_endpoint(endpoint) || !valid_endpoint(target_endpoint)) return E_INVALIDARG;
        const auto theirs = other->endpoints();
        const auto to = target_endpoint == kEndpointStart ? theirs.first : theirs.second;
        std::lock_guard guard(lock_);
        if (endpoint == kEndpointStart) {
            start_ = to;
            // The other endpoint is pushed along so start never passes end.
            end_ = std::max(end_, start_);
        } else {
            end_ = to;
            start_ = std::min(start_, end_);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Select() override { return S_OK; }  // the field keeps its own caret
    // A field has one caret, so the selection cannot hold more than one range.
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return S_OK; }
    // Text ranges here have no child elements.
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return S_OK;
    }

private:
    // A range of the same field, or null.
    TextRange* mine(ITextRangeProviderOwn* range) const {
        if (!range) return nullptr;
        void* out = nullptr;
        if (FAILED(range->QueryInterface(kIidOwnRange, &out)) || !out) return nullptr;
        auto* other = static_cast<TextRange*>(static_cast<ITextRangeProviderOwn*>(out));
        other->Release();
        return other->owner_->id() == owner_->id() && other->owner_->shared() == owner_->shared() ? other : nullptr;
    }
    // Raw endpoints, not clamped to the current text.
    std::pair<std::size_t, std::size_t> endpoints() const {
        std::lock_guard guard(lock_);
        return {start_, end_};
    }
    // Called with lock_ held.
    std::optional<FieldText> read() {
        std::optional<FieldText> field = read_field_locked(*owner_->shared(), owner_->id());
        const std::size_t n = field ? field->text.size() : 0;
        end_ = std::min(end_, n);
        start_ = std::min(start_, end_);
        return field;
    }

    Node* owner_;
    mutable std::mutex lock_;  // clients may call from several threads
    std::size_t start_;
    std::size_t end_;
    std::atomic<ULONG> refs_{1};
};

// The needle goes from UTF-16 through UTF-8 to UTF-32, so its length and offsets count the same
// units as the text. Only the range's own text is searched, and a hit is placed back at start_ +
// found. No hit gives a null range with S_OK.
HRESULT TextRange::FindText(BSTR needle, BOOL backward, BOOL ignore_case, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard guard(lock_);
    const auto field = read();
    if (!field) return kElementNotAvailable;
    const int n = needle ? static_cast<int>(SysStringLen(needle)) : 0;
    // An empty or null needle is rejected.
    if (n == 0) return E_INVALIDARG;
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, needle, n, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, needle, n, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    std::u32string what = to_u32(utf8);
    std::u32string in = field->text.substr(start_, end_ - start_);
    if (ignore_case) {
        // Lowers one code point at a time, so lengths and the found offset stay aligned with the
        // text. Code points above 0xFFFF are left as they are.
        auto lower = [](std::u32string& s) {
            for (auto& c : s) {
                if (c > 0xFFFF) continue;
                wchar_t w = static_cast<wchar_t>(c);
                CharLowerBuffW(&w, 1);
                c = w;
            }
        };
        lower(what);
        lower(in);
    }
    const auto found = backward ? in.rfind(what) : in.find(what);
    if (found == std::u32string::npos) return S_OK;
    *out = new TextRange(owner_, start_ + found, start_ + found + what.size());
    return S_OK;
}

// Row rectangles are used only when there is one row per line. "ab\ncd" has one line feed, so it
// needs two rows. Otherwise the field's own bounds stand in.
HRESULT TextRange::GetBoundingRectangles(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard guard(lock_);
    const auto field = read();
    if (!field) return kElementNotAvailable;
    std::vector<A11yRect> rects;
    if (start_ < end_) {
        const std::size_t first = line_of(field->text, start_);
        const std::size_t last = line_of(field->text, end_ - 1);
        if (field->rows.size() == line_of(field->text, field->text.size()) + 1) {
            for (std::size_t line = first; line <= last; ++line) rects.push_back(field->rows[line]);
        } else {
            // Taken while lock_ is held, in the same order read() takes both locks.
            std::lock_guard lock(owner_->shared()->mutex);
            if (const A11yNode* node = owner_->shared()->tree.find(owner_->id())) rects.push_back(node->bounds);
        }
    }
    // Rectangles are in client coordinates, so the window's client origin is added. Each one fills
    // four doubles: left, top, width, height. An empty range gives an empty array.
    const POINT origin = client_origin(owner_->shared()->hwnd);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(rects.size() * 4));
    if (!array) return E_OUTOFMEMORY;
    LONG i = 0;
    for (const auto& r : rects) {
        double values[4] = {origin.x + r.x, origin.y + r.y, r.width, r.height};
        for (double v : values) {
            SafeArrayPutElement(array, &i, &v);
            ++i;
        }
    }
    *out = array;
    return S_OK;
}

// Takes over the caller's reference. SafeArrayPutElement adds the array's own reference to a
// VT_UNKNOWN element, and the caller's is released even when the array cannot be made.
SAFEARRAY* one_range(ITextRangeProviderOwn* range) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    if (array) {
        LONG i = 0;
        SafeArrayPutElement(array, &i, static_cast<IUnknown*>(range));
    }
    range->Release();
    return array;
}

}  // namespace

// The selection is the field's caret; a field without one is read from
// its end, where the caret goes when it gets the focus.
HRESULT Node::GetSelection(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    const std::size_t n = field->text.size();
    std::size_t start = n;
    std::size_t end = n;
    if (field->caret) {
        // Offset and anchor may come in either order and are clamped to the text. Offset 2 with
        // anchor 7 in text of 5 gives 2..5.
        start = std::min({field->caret->offset, field->caret->anchor, n});
        end = std::min(std::max(field->caret->offset, field->caret->anchor), n);
    }
    *out = one_range(new TextRange(this, start, end));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Every line counts as visible, so this is the whole document.
HRESULT Node::GetVisibleRanges(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    ITextRangeProviderOwn* range = nullptr;
    if (HRESULT hr = get_DocumentRange(&range); FAILED(hr)) return hr;
    *out = one_range(range);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The child must be one of our fragments over the same shared tree. Its line is its position among
// the TextRun children. The field and the rows are read under one lock so both come from the same
// tree.
HRESULT Node::RangeFromChild(IRawElementProviderSimple* child, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Node* row = own_node(child);
    if (!row || row->shared() != shared_) return E_INVALIDARG;
    std::optional<FieldText> field;
    std::optional<std::size_t> line;
    {
        std::lock_guard lock(shared_->mutex);
        field = read_field(shared_->tree, id_);
        std::size_t index = 0;
        for (auto kid : shared_->tree.children(id_)) {
            const A11yNode* node = shared_->tree.find(kid);
            if (!node || node->role != A11yRole::TextRun) continue;
            if (kid == row->id()) line = index;
            ++index;
        }
    }
    if (!field) return kElementNotAvailable;
    if (!line) return E_INVALIDARG;
    const std::size_t start = line_start(field->text, *line);
    *out = new TextRange(this, start, unit_span(field->text, start, kUnitLine).end);
    return S_OK;
}

// The start of the row under the point: rows are known, columns are not.
HRESULT Node::RangeFromPoint(UiaPoint point, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    const POINT origin = client_origin(shared_->hwnd);
    const double y = point.y - origin.y;
    std::size_t line = 0;
    for (std::size_t i = 0; i < field->rows.size(); ++i) {
        if (y >= field->rows[i].y) line = i;
    }
    const std::size_t start = line_start(field->text, line);
    *out = new TextRange(this, start, start);
    return S_OK;
}

// The whole field, 0..n, clamped again on each later read.
HRESULT Node::get_DocumentRange(ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    *out = new TextRange(this, 0, field->text.size());
    return S_OK;
}

}  // namespace orlune::uia
