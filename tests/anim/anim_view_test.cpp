/*
 * Checks that drawing only the lines that meet a vertical band gives, within that band, exactly
 * the glyphs that drawing the whole block would. anim_lines_in_view maps the band to a range of
 * line indices, and anim_frame_glyphs then takes just those laid-out lines plus range.first, so
 * ranks, timing and positions line up with the full block. The AnimKept tests count how often
 * cached pieces are rebuilt across frames. The last test covers anim_tops_between, which finds the
 * lines at rest whose spans meet a band.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "app/anim/anim_kept.h"

namespace orlune {
namespace {

using test::kCw;
using test::kFg;
using test::kRh;

// The glyphs a band of the screen shows, from the lines in view only, are
// those the whole block gives in that band, for every effect and moment.
TEST(AnimLinesInView, TheBandShowsWhatTheWholeBlockGives) {
    const std::vector<proto::AnimationType> types = {
        proto::AnimationType::None,   proto::AnimationType::Converge, proto::AnimationType::Typewriter,
        proto::AnimationType::Wave,   proto::AnimationType::Bounce,   proto::AnimationType::Shake,
        proto::AnimationType::Rise,   proto::AnimationType::Decode,   proto::AnimationType::Gather,
        proto::AnimationType::Scroll, proto::AnimationType::Gradient, proto::AnimationType::Slide,
    };
    std::vector<std::string> lines;
    // 120 lines put the band deep inside the block, away from both ends.
    for (int i = 0; i < 120; ++i) lines.push_back("ligne " + std::to_string(i) + " du bloc");
    const MarkupStyle style{15.0f, kFg};
    // The band starts mid-row 40 and ends a quarter into row 52, so rows that are only partly
    // covered sit at both edges.
    const float top = 40.5f * kRh;
    const float bottom = 52.25f * kRh;
    for (const auto type : types) {
        for (const double now : {0.05, 0.3, 0.7}) {
            auto spec = test::block(type, lines);
            // A 30 ms stagger gives the converge ranks different timings, so range.first has to be
            // honoured for the outputs to match.
            spec.params.stagger_ms = 30;
            const auto geometry = anim_geometry(spec, 400.0f, kCw, kCw, kRh);
            const auto timing = anim_timing(spec, anim_max_rank(kFg, spec), 0.0, now);
            const auto colors = anim_colors(spec.params, kFg);
            auto in_band = [&](const std::vector<AnimDrawGlyph>& glyphs) {
                std::vector<AnimDrawGlyph> out;
                for (const auto& g : glyphs) {
                    // A glyph covers [y, y + kRh) and is kept if that span overlaps the band at
                    // all.
                    if (g.y + kRh > top && g.y < bottom) out.push_back(g);
                }
                return out;
            };
            const auto whole = test::frame_at(spec, now);
            const AnimLineRange range = anim_lines_in_view(geometry, kRh, lines.size(), top, bottom);
            // The band spans about twelve rows, so a range under 25 lines shows the whole block
            // was not laid out.
            ASSERT_LT(range.end - range.first, 25u) << "only the lines near the band";
            std::vector<AnimLine> laid;
            for (std::size_t i = range.first; i < range.end; ++i) {
                laid.push_back(anim_line(style, lines[i], [](char32_t, FontFamily) { return kCw; }));
            }
            const auto part =
                anim_frame_glyphs(AnimFrameParams{spec, timing, geometry, colors, kCw, kRh, range.first}, laid);
            const auto want = in_band(whole);
            const auto got = in_band(part);
            ASSERT_EQ(got.size(), want.size()) << static_cast<int>(type) << " at " << now;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].ch, want[i].ch);
                // Exact equality: the partial frame must compute positions the same way as the
                // full frame, not just close to it.
                EXPECT_EQ(got[i].x, want[i].x);
                EXPECT_EQ(got[i].y, want[i].y);
                EXPECT_EQ(got[i].color, want[i].color);
            }
        }
    }
}

TEST(AnimLinesInView, Edges) {
    const auto spec = test::block(proto::AnimationType::Wave, {"a", "b", "c"});
    const auto geometry = anim_geometry(spec, 400.0f, kCw, kCw, kRh);
    // No lines, or a band with top equal to bottom, gives an empty range. A band below the block
    // gives an empty range at the end, {3, 3}.
    EXPECT_EQ(anim_lines_in_view(geometry, kRh, 0, 0.0f, 100.0f), (AnimLineRange{0, 0}));
    EXPECT_EQ(anim_lines_in_view(geometry, kRh, 3, 0.0f, 100.0f), (AnimLineRange{0, 3}));
    EXPECT_EQ(anim_lines_in_view(geometry, kRh, 3, 100.0f, 100.0f), (AnimLineRange{0, 0})) << "an empty band";
    EXPECT_EQ(anim_lines_in_view(geometry, kRh, 3, 5000.0f, 6000.0f), (AnimLineRange{3, 3})) << "far below";
}

// What reads every line is made once, however many frames ask for it; the
// laid-out forms again only when their width or style changes.
TEST(AnimKept, EachPieceIsMadeOnce) {
    const auto spec = test::block(proto::AnimationType::Converge, {"un", "deux", "trois"});
    AnimKept kept;
    int lay_outs = 0;
    auto make = [](LayoutJob& job) { job.runs.push_back(TextRun{"x", FontFamily::Monospace, 15.0f, kFg, {}, false, {}}); };
    auto lay_out = [&](const LayoutJob&) {
        ++lay_outs;
        return TextLayout{};
    };
    AnimFormKey key{300.0f, MarkupStyle{15.0f, kFg}, 15.0f};
    for (int frame = 0; frame < 5; ++frame) {
        // Across five frames, the plain text, the maximum rank and the rest layout are each built
        // once, which makes three pieces.
        EXPECT_EQ(kept.plain_text(spec), anim_plain_text(spec));
        EXPECT_EQ(kept.max_rank(kFg, spec), anim_max_rank(kFg, spec));
        kept.laid(AnimKept::Form::Rest, key, make, lay_out);
    }
    EXPECT_EQ(kept.made(), 3u);
    EXPECT_EQ(lay_outs, 1);
    // A new wrap width forces a new layout, and the Static form is cached separately from the Rest
    // form.
    key.wrap_width = 200.0f;
    kept.laid(AnimKept::Form::Rest, key, make, lay_out);
    kept.laid(AnimKept::Form::Static, key, make, lay_out);
    EXPECT_EQ(lay_outs, 3) << "a new width, and the other form";
}

TEST(AnimKept, LinesAtRestMeetingABand) {
    const std::vector<float> tops = {0, 20, 60, 80, 100};  // four lines, the second two rows high
    EXPECT_EQ(anim_tops_between(tops, 0, 20), (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_EQ(anim_tops_between(tops, 30, 61), (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_EQ(anim_tops_between(tops, -50, 500), (std::pair<std::size_t, std::size_t>{0, 4}));
    EXPECT_EQ(anim_tops_between(tops, 100, 500), (std::pair<std::size_t, std::size_t>{4, 4}));
    EXPECT_EQ(anim_tops_between({0}, 0, 10), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace orlune
