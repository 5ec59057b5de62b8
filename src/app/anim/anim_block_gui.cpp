/*
 * Draws one animated text block per entry in one of three forms: the final text, laid out once and
 * cached, for the screen-reader theme; the rest form with wrapped rows once the animation is over;
 * otherwise the glyphs of the current frame as anim_frame_glyphs places them. Each form reserves
 * its rectangle with one Dummy item, paints its optional box border and clips to that rectangle
 * between place_block and end_block. Per-width layouts, line tops and the Converge rank are kept
 * in AnimKept, and each block enters the accessibility tree as one read-only label.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include <imgui.h>

#include "app/anim/anim_frame.h"
#include "app/anim/anim_gui.h"
#include "app/anim/anim_kept.h"
#include "app/client_app.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/client_markup_style.h"
#include "app/gui/layout_job_gui.h"
#include "app/markup/layout_from_markup.h"
#include "common/text.h"

namespace orlune {
namespace {

struct MonoMetrics {
    ImFont* font = nullptr;
    float size = 0.0f;
    float cw = 0.0f;  // space advance
    float rh = 0.0f;  // row height
};

// The space advance is rescaled from the loaded font's own size to `size`; with no monospace font
// cw stays 0. Rows are exactly the font size tall.
MonoMetrics mono_metrics(const GuiFonts& fonts, float size) {
    MonoMetrics m;
    m.font = fonts.pick(FontFamily::Monospace, size);
    m.size = size;
    m.rh = size;
    if (m.font) m.cw = m.font->GetCharAdvance(' ') * size / m.font->FontSize;
    return m;
}

float advance_of(const GuiFonts& fonts, float size, char32_t c, FontFamily family) {
    ImFont* font = fonts.pick(family, size);
    if (!font) return 0.0f;
    const float scale = size / font->FontSize;
    // A tab counts as four spaces; any other character is measured at its glyph_slot; 0 when no
    // font of that family is loaded.
    if (c == U'\t') return font->GetCharAdvance(' ') * 4 * scale;
    return font->GetCharAdvance(glyph_slot(c)) * scale;
}

// The zone's own border colour when it parses as a CSS colour, otherwise the text colour, so a
// malformed value still gives a border colour.
Color border_colour(const ClientApp& app, const proto::AnimSpec& spec) {
    if (spec.zone.border_color) {
        if (auto c = parse_css_color(*spec.zone.border_color)) return *c;
    }
    return app.foreground_color;
}

// The rectangle is allocated as one item; what is painted is clipped to it.
struct BlockFrame {
    AnimGeometry geometry;
    MonoMetrics mono;
    float cell = 0.0f;
    ImVec2 origin;
    bool visible = false;
};

BlockFrame block_metrics(const ClientApp& app, const GuiFonts& fonts, const proto::AnimSpec& spec) {
    BlockFrame b;
    b.mono = mono_metrics(fonts, app.font_size);
    // Bordered blocks measure columns by anim_cell_w, plain ones by the space advance; the
    // geometry then fits the column's remaining width.
    b.cell = spec.zone.border ? anim_cell_w(fonts, app.font_size) : b.mono.cw;
    b.geometry = anim_geometry(spec, ImGui::GetContentRegionAvail().x, b.cell, b.mono.cw, b.mono.rh);
    return b;
}

// Allocates the block's rectangle at the cursor and paints its box.
void place_block(const ClientApp& app, const proto::AnimSpec& spec, BlockFrame& b) {
    b.origin = ImGui::GetCursorScreenPos();
    // At least 1×1 so even an empty block is a real item whose visibility can be tested and whose
    // rect draw_anim_entry reads.
    ImGui::Dummy(ImVec2(std::max(b.geometry.width, 1.0f), std::max(b.geometry.height, 1.0f)));
    b.visible = ImGui::IsItemVisible();
    if (!b.visible) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // This clip is popped only by end_block, and only when visible, so end_block must follow every
    // visible place_block.
    dl->PushClipRect(b.origin, ImVec2(b.origin.x + b.geometry.width, b.origin.y + b.geometry.height), true);
    if (b.geometry.boxed) {
        const auto title = spec.zone.title ? std::optional<std::string_view>(*spec.zone.title) : std::nullopt;
        paint_box_border(dl, b.mono.font, b.mono.size, title, b.origin.x, b.origin.y, b.cell, b.mono.rh,
                         b.geometry.cols, b.geometry.rows, border_colour(app, spec), app.foreground_color);
    }
}

BlockFrame begin_block(const ClientApp& app, const GuiFonts& fonts, const proto::AnimSpec& spec) {
    BlockFrame b = block_metrics(app, fonts, spec);
    place_block(app, spec, b);
    return b;
}

ImVec2 inner_origin(const BlockFrame& b) {
    return ImVec2(b.origin.x + b.geometry.inner_x, b.origin.y + b.geometry.inner_y);
}

void end_block(const BlockFrame& b) {
    if (b.visible) ImGui::GetWindowDrawList()->PopClipRect();
}

LayoutJob markup_job(const ClientApp& app, std::string_view text, float wrap) {
    LayoutJob job;
    fill_layout_job_from_texts(markup_style(app), text, job);
    job.wrap_width = wrap;
    return job;
}

}  // namespace

float anim_cell_w(const GuiFonts& fonts, float font_size) {
    ImFont* font = fonts.pick(FontFamily::Monospace, font_size);
    if (!font) return 0.0f;
    // The advance of U+2500 at the font's loaded size, scaled to font_size; 0 when no monospace
    // font is loaded, which leaves bordered blocks a zero cell.
    return font->GetCharAdvance(static_cast<ImWchar>(0x2500)) * 16.0f * font_size / font->FontSize / 16.0f;
}

bool draw_anim_block(const ClientApp& app, const GuiFonts& fonts, const AnimEntry& entry, AnimKept& kept, double now) {
    const auto& spec = entry.spec;
    const BlockFrame b = begin_block(app, fonts, spec);
    // Out of sight a block asks for no frames; it is drawn as its time says
    // when it comes back.
    if (!b.visible) return false;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const MarkupStyle style = markup_style(app);
    // The header gets an unbounded wrap width, so it never wraps while playing.
    if (anim_has_header(spec)) {
        paint_layout_job(dl, fonts, markup_job(app, *spec.header, std::numeric_limits<float>::infinity()), inner_origin(b));
    }
    // Only the lines in view are laid out and moved.
    const AnimLineRange range = anim_lines_in_view(b.geometry, b.mono.rh, spec.lines.size(),
                                                   dl->GetClipRectMin().y - b.origin.y, dl->GetClipRectMax().y - b.origin.y);
    // The range comes from the clip rect taken relative to the block's origin; range.first, passed
    // as first_line, keeps each line at its own row.
    std::vector<AnimLine> lines;
    lines.reserve(range.end - range.first);
    const GlyphAdvance advance = [&](char32_t c, FontFamily family) { return advance_of(fonts, app.font_size, c, family); };
    for (std::size_t i = range.first; i < range.end; ++i) lines.push_back(anim_line(style, spec.lines[i], advance));
    // Only Converge needs the highest stagger rank; it feeds anim_timing, and every other
    // animation passes 0.
    const std::size_t rank = spec.animation == proto::AnimationType::Converge ? kept.max_rank(app.foreground_color, spec) : 0;
    const AnimTiming timing = anim_timing(spec, rank, entry.start_time, now);
    const AnimColors colors = anim_colors(spec.params, app.foreground_color);
    const auto glyphs =
        anim_frame_glyphs(AnimFrameParams{spec, timing, b.geometry, colors, b.mono.cw, b.mono.rh, range.first}, lines);
    for (const auto& g : glyphs) {
        // Fully transparent glyphs and spaces have nothing to paint; a glyph whose family has no
        // font at this size is skipped.
        if (g.color.a == 0 || g.ch == U' ') continue;
        ImFont* font = fonts.pick(g.family, app.font_size);
        if (!font) continue;
        font->RenderChar(dl, app.font_size, ImVec2(b.origin.x + g.x, b.origin.y + g.y), to_imu32(g.color),
                         glyph_slot(g.ch));
    }
    end_block(b);
    // True while the timing is unfinished, telling the caller this block still needs frames.
    return !timing.finished;
}

namespace {

// A text laid out once for the column's width and drawn at the cursor, rows in sight only.
void draw_kept_text(const ClientApp& app, const GuiFonts& fonts, AnimKept& kept, AnimKept::Form which,
                    std::string (*text_of)(const proto::AnimSpec&), const proto::AnimSpec& spec) {
    // The key holds the width, at least 1, the markup style and the base font size; the two
    // lambdas build the job and lay it out for kept.laid.
    const AnimFormKey key{std::max(1.0f, ImGui::GetContentRegionAvail().x), markup_style(app), fonts.base_size};
    const FontAdvances advances(fonts);
    const auto& laid = kept.laid(
        which, key,
        [&](LayoutJob& job) {
            job.first_row_min_height = 15.0f;
            fill_layout_job_from_texts(key.style, text_of(spec), job);
        },
        [&](const LayoutJob& job) { return lay_out_text(job, advances); });
    draw_text_layout(fonts, laid.job, laid.layout);
}

}  // namespace

void draw_anim_final(const ClientApp& app, const GuiFonts& fonts, const proto::AnimSpec& spec, AnimKept& kept) {
    BlockFrame b = block_metrics(app, fonts, spec);
    const float W = b.geometry.W;
    const float rh = b.mono.rh;
    // Each row as while the block played, wrapped at the inner width when
    // longer; the block grows to the rows that takes. The rows' heights are
    // measured once per width and style.
    const auto rows_height = [&](const std::string& line) {
        // A line's wrapped height at W becomes a whole number of rows through anim_wrapped_rows,
        // then a height in rh.
        return static_cast<float>(anim_wrapped_rows(measure_layout_job(fonts, markup_job(app, line, W)).y, rh)) * rh;
    };
    const AnimFormKey key{W, markup_style(app), fonts.base_size};
    const auto& tops = kept.line_tops(spec, key, [&](std::size_t i) {
        if (i == AnimKept::kHeader) return anim_has_header(spec) ? rows_height(*spec.header) : 0.0f;
        return rows_height(spec.lines[i]);
    });
    const float height = tops.header_height + tops.tops.back();
    // With rh 16, a header 16 tall and tops.back() 48, the height 64 rounds to 4 rows for
    // anim_rest_geometry, before place_block reserves the rectangle.
    b.geometry = anim_rest_geometry(b.geometry, static_cast<std::size_t>(std::lround(height / rh)), rh);
    place_block(app, spec, b);
    if (!b.visible) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float a = anim_align_factor(spec.zone.align);
    ImVec2 at = inner_origin(b);
    if (anim_has_header(spec)) paint_layout_job(dl, fonts, markup_job(app, *spec.header, W), at);
    at.y += tops.header_height;
    const auto [first, end] =
        anim_tops_between(tops.tops, dl->GetClipRectMin().y - at.y, dl->GetClipRectMax().y - at.y);
    for (std::size_t i = first; i < end; ++i) {
        const LayoutJob job = markup_job(app, spec.lines[i], W);
        const ImVec2 size = measure_layout_job(fonts, job);
        const float x = at.x + std::max(0.0f, W - size.x) * a;
        paint_layout_job(dl, fonts, job, ImVec2(x, at.y + tops.tops[i]));
    }
    end_block(b);
}

bool draw_anim_entry(const ClientApp& app, GuiFrame& gui, const AnimEntry& entry, AnimKept& kept, double now) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Stays false for the screen-reader and finished forms, so only a block mid-animation asks for
    // further frames.
    bool playing = false;
    const double elapsed = std::max(0.0, now - entry.start_time);
    const auto& spec = entry.spec;
    if (app.screen_reader) {
        // Shown at once as the text it ends on, never animated.
        draw_kept_text(app, gui.fonts, kept, AnimKept::Form::Static, anim_static_text, spec);
    } else if (anim_finished(spec,
                             spec.animation == proto::AnimationType::Converge && spec.params.stagger_ms > 0
                                 ? kept.max_rank(app.foreground_color, spec)
                                 : 0,
                             elapsed)) {
        draw_anim_final(app, gui.fonts, spec, kept);
    } else {
        playing = draw_anim_block(app, gui.fonts, entry, kept, now);
    }
    // The moving glyphs stay out of the tree: the block is one node with its
    // whole text, the same on every frame.
    const std::string& text = kept.plain_text(spec);
    // The id mixes spec.id with the bits of start_time, so the same spec started again is a new
    // node; its bounds take the size of the last item drawn.
    A11yNode node = a11y_node(a11y_id("bloc_anime:" + spec.id, std::bit_cast<std::uint64_t>(entry.start_time)),
                              a11y_id("window"), A11yRole::Label, text);
    node.value = text;
    node.read_only = true;
    node.bounds = {top.x, top.y, ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
    gui.tree.add(std::move(node));
    return playing;
}

}  // namespace orlune
