#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "app/banner/banner_layout.h"
#include "app/banner/logo_strokes.h"
#include "common/text.h"

namespace orlune {
namespace {

bool touch(const StrokeRect& a, const StrokeRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// How many separate shapes the strokes make (touching strokes are one).
int shapes(const std::vector<StrokeRect>& strokes) {
    std::vector<std::size_t> parent(strokes.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i];
        return i;
    };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        for (std::size_t j = i + 1; j < strokes.size(); ++j) {
            if (touch(strokes[i], strokes[j])) parent[root(i)] = root(j);
        }
    }
    int n = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) n += root(i) == i ? 1 : 0;
    return n;
}

TEST(LogoStrokes, EveryLetterHoldsTogetherWithTheSameTopAndBottom) {
    struct Case {
        float x, y, cw, rh, size;
    };
    // Cells as DejaVu Sans Mono gives them (0.6 of the size wide), at the
    // collapsed, narrow and welcome sizes, from whole and fractional corners.
    const Case cases[] = {
        {0, 0, 3.6f, 6, 6}, {10.3f, 4.7f, 9.03f, 15, 15}, {431.4f, 8.2f, 22.58f, 37.5f, 37.5f},
        {0.5f, 0.5f, 36.1f, 60, 60},
    };
    const std::size_t columns = char_count(kLogoRows[0]);
    for (const auto& c : cases) {
        const float t = logo_stroke_width(c.size);
        const auto strokes = logo_strokes(kLogoRows, c.x, c.y, c.cw, c.rh, t);
        // Letters: runs of columns with ink, between columns of spaces.
        std::vector<std::vector<StrokeRect>> letters;
        bool in_letter = false;
        for (std::size_t col = 0; col < columns; ++col) {
            const float left = c.x + c.cw * static_cast<float>(col);
            const float right = left + c.cw;
            std::vector<StrokeRect> mine;
            for (const auto& s : strokes) {
                const float centre = (s.x0 + s.x1) / 2;
                if (centre >= left && centre < right) mine.push_back(s);
            }
            if (mine.empty()) {
                in_letter = false;
                continue;
            }
            if (!in_letter) letters.emplace_back();
            in_letter = true;
            letters.back().insert(letters.back().end(), mine.begin(), mine.end());
        }
        ASSERT_EQ(letters.size(), 6u) << c.size;
        std::vector<float> tops;
        std::vector<float> bottoms;
        for (std::size_t l = 0; l < letters.size(); ++l) {
            float top = 1e9f;
            float bottom = -1e9f;
            for (const auto& s : letters[l]) {
                top = std::min(top, s.y0);
                bottom = std::max(bottom, s.y1);
                // Each stroke is a stem or a bar of the one width.
                EXPECT_TRUE(s.x1 - s.x0 == t || s.y1 - s.y0 == t) << c.size << " letter " << l;
            }
            // R's leg stands apart from its bowl, as the rows draw it.
            EXPECT_EQ(shapes(letters[l]), l == 1 ? 2 : 1) << c.size << " letter " << l;
            tops.push_back(top);
            bottoms.push_back(bottom);
        }
        // From the middle of the first row to the middle of the last, to the point.
        EXPECT_NEAR(tops[0], c.y + c.rh / 2 - t / 2, 1.0f) << c.size;
        EXPECT_NEAR(bottoms[0], c.y + c.rh * 2.5f + t / 2, 1.0f) << c.size;
        for (std::size_t l = 1; l < letters.size(); ++l) {
            EXPECT_EQ(tops[l], tops[0]) << c.size << " letter " << l;
            EXPECT_EQ(bottoms[l], bottoms[0]) << c.size << " letter " << l;
        }
    }
}

}  // namespace
}  // namespace orlune
