// The top bar's logo and time-of-day icons as the baked fonts draw them:
// the glyph boxes are read from the atlas, with no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/banner/banner_layout.h"
#include "app/gui/gui_fonts.h"
#include "common/text.h"
#include "font_atlas.h"

namespace orlune {
namespace {

class Atlas {
public:
    explicit Atlas(float font_size) {
        ImGui::CreateContext();
        fonts = build_font_atlas(font_size);
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~Atlas() { ImGui::DestroyContext(); }
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Share of the glyph's box the texture inks (alpha summed).
    double ink_share(const ImFontGlyph& g) const {
        const int x0 = static_cast<int>(g.U0 * width + 0.5f);
        const int x1 = static_cast<int>(g.U1 * width + 0.5f);
        const int y0 = static_cast<int>(g.V0 * height + 0.5f);
        const int y1 = static_cast<int>(g.V1 * height + 0.5f);
        if (x1 <= x0 || y1 <= y0) return 0.0;
        double sum = 0.0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) sum += pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3] / 255.0;
        }
        return sum / ((x1 - x0) * (y1 - y0));
    }

    GuiFonts fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct Span {
    float top = 1e9f;
    float bottom = -1e9f;
};

// Every letter of the logo, drawn as its three rows touching, has one cap
// line and one baseline: no letter stands above or below its neighbours.
TEST(BannerGlyphs, EveryLogoLetterSharesOneTopAndOneBottom) {
    for (const float size : {15.0f, 28.0f}) {
        SCOPED_TRACE(testing::Message() << "font size " << size);
        Atlas atlas(size);
        const ImFont* font = atlas.fonts.mono;
        ASSERT_NE(font, nullptr);
        std::vector<Span> letters;
        for (std::size_t row = 0; row < kLogoRows.size(); ++row) {
            const std::u32string cells = to_u32(kLogoRows[row]);
            for (std::size_t cell = 0; cell < cells.size(); ++cell) {
                // Two cells a letter, then a space.
                if (cell % 3 == 2) continue;
                const std::size_t letter = cell / 3;
                if (letters.size() <= letter) letters.resize(letter + 1);
                if (cells[cell] == U' ') continue;
                const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cells[cell]));
                ASSERT_NE(g, nullptr) << "cell " << cell << " of row " << row;
                const float row_top = static_cast<float>(row) * font->FontSize;
                letters[letter].top = std::min(letters[letter].top, row_top + g->Y0);
                letters[letter].bottom = std::max(letters[letter].bottom, row_top + g->Y1);
            }
        }
        ASSERT_EQ(letters.size(), 6u);
        // A half stem (╻) starts on the corners' centre line, a corner's bar
        // half a stroke above it: that much is the font's, not a misplaced
        // letter (a full stem would stand half a row off).
        const ImFontGlyph* stem = font->FindGlyphNoFallback(static_cast<ImWchar>(U'┃'));
        ASSERT_NE(stem, nullptr);
        const float tolerance = (stem->X1 - stem->X0) / 2 + 0.5f;
        EXPECT_LT(tolerance, 0.15f * font->FontSize);
        for (std::size_t i = 1; i < letters.size(); ++i) {
            EXPECT_NEAR(letters[i].top, letters[0].top, tolerance) << "letter " << i;
            EXPECT_NEAR(letters[i].bottom, letters[0].bottom, tolerance) << "letter " << i;
        }
        // The cap line and the baseline are the middles of the first and the
        // last row, where the corners turn.
        EXPECT_NEAR(letters[0].top, 0.5f * font->FontSize, 0.2f * font->FontSize);
        EXPECT_NEAR(letters[0].bottom, 2.5f * font->FontSize, 0.2f * font->FontSize);
    }
}

// The three time-of-day icons come from one font, in one glyph box, with
// ink of a like weight; the night's crescent was a thin outline a third
// smaller from another font.
TEST(BannerGlyphs, TheCrescentHasTheSunsBoxAndWeight) {
    for (const float size : {12.0f, 15.0f, 28.0f}) {
        SCOPED_TRACE(testing::Message() << "font size " << size);
        Atlas atlas(size);
        const auto night = day_phase_icon("night");
        ASSERT_TRUE(night);
        const ImFont* font = atlas.fonts.pick(night->family, size);
        ASSERT_EQ(font, atlas.fonts.pick(day_phase_icon("day")->family, size));
        const ImFontGlyph* sun = font->FindGlyphNoFallback(static_cast<ImWchar>(kSunIcon));
        const ImFontGlyph* moon = font->FindGlyphNoFallback(glyph_slot(night->codepoint));
        ASSERT_NE(sun, nullptr);
        ASSERT_NE(moon, nullptr);
        EXPECT_TRUE(moon->Visible);
        EXPECT_FLOAT_EQ(moon->X0, sun->X0);
        EXPECT_FLOAT_EQ(moon->Y0, sun->Y0);
        EXPECT_FLOAT_EQ(moon->X1, sun->X1);
        EXPECT_FLOAT_EQ(moon->Y1, sun->Y1);
        EXPECT_FLOAT_EQ(moon->AdvanceX, sun->AdvanceX);
        // What the top bar measures to place the icon before the game time.
        EXPECT_FLOAT_EQ(font->GetCharAdvance(glyph_slot(night->codepoint)), font->GetCharAdvance(sun->Codepoint));
        EXPECT_GT(font->GetCharAdvance(glyph_slot(night->codepoint)), 0.5f * size);
        const double sun_ink = atlas.ink_share(*sun);
        const double moon_ink = atlas.ink_share(*moon);
        EXPECT_GT(sun_ink, 0.2);
        EXPECT_GT(moon_ink, 0.75 * sun_ink);
        EXPECT_LT(moon_ink, 1.5 * sun_ink);
    }
}

}  // namespace
}  // namespace orlune
