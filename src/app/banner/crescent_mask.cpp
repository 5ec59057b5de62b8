#include "crescent_mask.h"

#include <algorithm>
#include <cmath>

namespace orlune {
namespace {

// In units of the outer disc's radius, from its centre: the disc that
// bites the crescent out, up and to the left.
constexpr double kBiteRadius = 0.80;
constexpr double kBiteX = -0.38;
constexpr double kBiteY = -0.10;
// Samples a pixel side: 4 × 4 is smooth enough at icon sizes.
constexpr int kSamples = 4;

bool inked(double x, double y) {
    if (x * x + y * y > 1.0) return false;
    const double bx = x - kBiteX;
    const double by = y - kBiteY;
    return bx * bx + by * by > kBiteRadius * kBiteRadius;
}

// Leftmost inked x, in radii: the tip of the longer horn.
double leftmost_ink() {
    double left = 1.0;
    constexpr int kSteps = 400;
    for (int i = 0; i <= kSteps; ++i) {
        const double y = -1.0 + 2.0 * i / kSteps;
        for (int j = 0; j <= kSteps; ++j) {
            const double x = -1.0 + 2.0 * j / kSteps;
            if (inked(x, y)) {
                left = std::min(left, x);
                break;
            }
        }
    }
    return left;
}

}  // namespace

GlyphMask crescent_mask(int width, int height) {
    GlyphMask mask;
    mask.width = std::max(0, width);
    mask.height = std::max(0, height);
    mask.alpha.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    if (mask.width == 0 || mask.height == 0) return mask;
    // As tall as the box (or as wide, in a box narrower than the shape).
    static const double left = leftmost_ink();
    const double ink_width = 1.0 - left;
    const double radius = std::min(mask.height / 2.0, mask.width / ink_width);
    const double cy = mask.height / 2.0;
    // The ink, not the disc, is centred across the box.
    const double cx = (mask.width - ink_width * radius) / 2.0 - left * radius;
    for (int py = 0; py < mask.height; ++py) {
        for (int px = 0; px < mask.width; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = px + (sx + 0.5) / kSamples;
                    const double y = py + (sy + 0.5) / kSamples;
                    if (inked((x - cx) / radius, (y - cy) / radius)) ++hits;
                }
            }
            mask.alpha[static_cast<std::size_t>(py) * mask.width + px] =
                static_cast<unsigned char>(std::lround(255.0 * hits / (kSamples * kSamples)));
        }
    }
    return mask;
}

}  // namespace orlune
