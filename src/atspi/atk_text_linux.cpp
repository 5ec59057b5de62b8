// The text interface of fields, rows and live slots, in characters of the
// node's value as last published.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/a11y/a11y_text_style.h"
#include "app/a11y/a11y_text_units.h"
#include "atspi/atspi_linux.h"
#include "common/text.h"

namespace orlune::atspi {
namespace {

// Clamps both ends: start into [0, size] and end into [start, size]. With size 5, start 7 and end
// 9, both become 5 and the result is "". The returned copy is freed by the caller with g_free.
gchar* slice(const std::u32string& text, std::size_t start, std::size_t end) {
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    return g_strdup(to_utf8(std::u32string_view(text).substr(start, end - start)).c_str());
}

// A negative start reads from 0 and a negative end reads to the end, so (2, -1) on "Bonjour" gives
// "njour".
gchar* text_get_text(AtkText* obj, gint start, gint end) {
    const A11yNode* node = node_of(obj);
    if (!node) return g_strdup("");
    const auto text = text_of(*node);
    const std::size_t s = static_cast<std::size_t>(std::max(start, 0));
    const std::size_t e = end < 0 ? text.size() : static_cast<std::size_t>(end);
    return slice(text, s, e);
}

gint text_char_count(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    return node && node->value ? static_cast<gint>(char_count(*node->value)) : 0;
}

// Offsets outside the text give 0.
gunichar text_char_at(AtkText* obj, gint offset) {
    const A11yNode* node = node_of(obj);
    if (!node || offset < 0) return 0;
    const auto text = text_of(*node);
    return static_cast<std::size_t>(offset) < text.size() ? text[static_cast<std::size_t>(offset)] : 0;
}

gint text_caret(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    if (!node) return 0;
    if (node->caret) return static_cast<gint>(node->caret->offset);
    // Without a caret, an entry is taken as typed up to its end and any
    // other text is read from its start.
    return node->role == A11yRole::TextInput ? text_char_count(obj) : 0;
}

// The selected span, when something is selected.
std::optional<std::pair<std::size_t, std::size_t>> selection_of(const A11yNode& node) {
    if (!node.caret || node.caret->anchor == node.caret->offset) return std::nullopt;
    const auto [offset, anchor] = *node.caret;
    return std::pair{std::min(anchor, offset), std::max(anchor, offset)};
}

// The out values are zeroed first, so early returns report 0 to 0. An offset equal to the length,
// the end of the text, is accepted.
gchar* unit_at(AtkText* obj, gint offset, A11yTextUnit unit, gint* start, gint* end) {
    *start = *end = 0;
    const A11yNode* node = node_of(obj);
    if (!node) return g_strdup("");
    const auto text = text_of(*node);
    if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return g_strdup("");
    const auto span = a11y_text_unit_at(text, static_cast<std::size_t>(offset), unit);
    *start = static_cast<gint>(span.start);
    *end = static_cast<gint>(span.end);
    return slice(text, span.start, span.end);
}

// Every granularity other than character and word falls back to the line unit.
gchar* text_string_at(AtkText* obj, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR: return unit_at(obj, offset, A11yTextUnit::Character, start, end);
    case ATK_TEXT_GRANULARITY_WORD: return unit_at(obj, offset, A11yTextUnit::Word, start, end);
    default: return unit_at(obj, offset, A11yTextUnit::Line, start, end);
    }
}

// Word-start and word-end boundaries both use the same word unit. Sentence and line boundaries use
// the line unit.
gchar* text_at(AtkText* obj, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: return unit_at(obj, offset, A11yTextUnit::Character, start, end);
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END: return unit_at(obj, offset, A11yTextUnit::Word, start, end);
    default: return unit_at(obj, offset, A11yTextUnit::Line, start, end);
    }
}

// The offset is ignored, so every character reports the whole node's box.
void text_char_extents(AtkText* obj, gint, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    component_extents(ATK_COMPONENT(obj), x, y, w, h, coords);
}

gint text_offset_at_point(AtkText*, gint, gint, AtkCoordType) { return 0; }
// A node has at most one selection.
gint text_n_selections(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    return node && selection_of(*node) ? 1 : 0;
}

// Only selection 0 exists. Any other index, or no selection, gives null with both ends at 0.
gchar* text_selection(AtkText* obj, gint selection, gint* start, gint* end) {
    *start = *end = 0;
    const A11yNode* node = node_of(obj);
    const auto span = node ? selection_of(*node) : std::nullopt;
    if (!span || selection != 0) return nullptr;
    *start = static_cast<gint>(span->first);
    *end = static_cast<gint>(span->second);
    return slice(text_of(*node), span->first, span->second);
}

// Gives decimal channels without alpha: {255, 128, 0} becomes "255,128,0".
std::string rgb(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The look of the span around `offset`, in ATK's names and forms, which
// screen readers read out ("fg-color" as "r,g,b"). A text of unknown look
// is one run over the whole text: screen readers split a line at run
// boundaries, so a run must cover what they read; an empty range would
// leave every line silent.
AtkAttributeSet* text_run_attributes(AtkText* obj, gint offset, gint* start, gint* end) {
    // Starts as one run over the whole text. An offset outside the text gives an empty range at
    // the clamped offset: with count 10 and offset 12, the range is 10 to 10.
    const gint count = text_char_count(obj);
    *start = 0;
    *end = count;
    if (offset < 0 || offset > count) {
        *start = *end = std::clamp(offset, 0, count);
        return nullptr;
    }
    const A11yNode* node = node_of(obj);
    // Without style runs, the whole-text range stands, with no attributes.
    if (!node || node->style_runs.empty()) return nullptr;
    const auto span =
        a11y_style_at(node->style_runs, static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    *start = static_cast<gint>(span.start);
    *end = static_cast<gint>(span.end);
    // A span with no style keeps its range but reports no attributes.
    if (!span.style) return nullptr;
    AtkAttributeSet* set = nullptr;
    set = add_attribute(set, "fg-color", rgb(span.style->foreground).c_str());
    if (span.style->background) set = add_attribute(set, "bg-color", rgb(*span.style->background).c_str());
    if (span.style->italic) set = add_attribute(set, "style", "italic");
    if (span.style->strikethrough) set = add_attribute(set, "strikethrough", "true");
    return set;
}

// Every text object reports the same default language.
AtkAttributeSet* text_default_attributes(AtkText*) { return add_attribute(nullptr, "language", "fr"); }

}  // namespace

// Fills in AtkText for the OrluneAtkText type that orlune_atk_text_get_type registers.
void text_init(gpointer g_iface, gpointer) {
    auto* iface = static_cast<AtkTextIface*>(g_iface);
    iface->get_text = text_get_text;
    iface->get_character_count = text_char_count;
    iface->get_character_at_offset = text_char_at;
    iface->get_caret_offset = text_caret;
    iface->get_string_at_offset = text_string_at;
    iface->get_text_at_offset = text_at;
    iface->get_character_extents = text_char_extents;
    iface->get_offset_at_point = text_offset_at_point;
    iface->get_n_selections = text_n_selections;
    iface->get_selection = text_selection;
    iface->get_run_attributes = text_run_attributes;
    iface->get_default_attributes = text_default_attributes;
}

}  // namespace orlune::atspi
