#include "font_atlas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

#include "app/banner/banner_layout.h"
#include "app/banner/crescent_mask.h"
#include "app/incoming/theme_limits.h"
#include "embedded_assets.h"

namespace orlune {
namespace {

// Latin, punctuation, arrows, shapes and dingbats the game's texts use.
const ImWchar kTextRanges[] = {
    0x0020, 0x024F,  // Latin
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
    0x2000, 0x206F,  // punctuation
    0x20A0, 0x20CF,  // currencies
    0x2100, 0x21FF,  // letterlike, arrows
    0x2200, 0x22FF,  // maths
    0x2300, 0x23FF,  // technical
    0x2500, 0x25FF,  // box drawing, blocks, shapes
    0x2600, 0x27BF,  // symbols, dingbats
    0xFFFD, 0xFFFD,
    0,
};
const ImWchar kIconRanges[] = {0xE000, 0xF8FF, 0};
constexpr float kOversampleBelow = 24.0f;

ImFont* add_font(std::span<const unsigned char> bytes, float size, const ImWchar* ranges, bool merge) {
    if (bytes.empty()) return nullptr;
    ImFontConfig config;
    // The atlas reads the bytes in place; they live for the whole run.
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    // Sub-pixel placement only shows on small text; large glyphs baked
    // twice as wide would double the atlas and the time to bake it.
    config.OversampleH = size < kOversampleBelow ? 2 : 1;
    config.OversampleV = 1;
    auto* data = const_cast<unsigned char*>(bytes.data());
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size, &config, ranges);
}

struct SlotGlyph {
    int rect = -1;
    float size = 0.0f;
};

// A symbol beyond 16 bits, rasterised from the symbols face into a slot the
// toolkit can hold.
class WideSymbols {
public:
    WideSymbols() {
        const auto bytes = assets::symbola();
        if (bytes.empty()) return;
        ok_ = stbtt_InitFont(&info_, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) != 0;
        if (ok_) glyph_ = stbtt_FindGlyphIndex(&info_, static_cast<int>(kCrescentMoon));
        ok_ = ok_ && glyph_ != 0;
    }

    void reserve(ImFont* font, std::span<const unsigned char> face, float size) {
        if (!ok_ || !font || face.empty()) return;
        stbtt_fontinfo primary;
        if (!stbtt_InitFont(&primary, face.data(), stbtt_GetFontOffsetForIndex(face.data(), 0))) return;
        int ascent = 0;
        int descent = 0;
        int gap = 0;
        stbtt_GetFontVMetrics(&primary, &ascent, &descent, &gap);
        // Where the toolkit puts the baseline of the family.
        const float baseline = std::floor(ascent * stbtt_ScaleForPixelHeight(&primary, size) + 1.0f);
        const float scale = stbtt_ScaleForPixelHeight(&info_, size);
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBox(&info_, glyph_, scale, scale, &x0, &y0, &x1, &y1);
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&info_, glyph_, &advance, &bearing);
        const int id = ImGui::GetIO().Fonts->AddCustomRectFontGlyph(
            font, kCrescentMoonSlot, x1 - x0, y1 - y0, std::round(advance * scale),
            ImVec2(static_cast<float>(x0), baseline + static_cast<float>(y0)));
        glyphs_.push_back({id, size});
    }

    // After the atlas is built: draws each reserved slot into its pixels.
    void rasterise() {
        if (!ok_ || glyphs_.empty()) return;
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        for (const auto& slot : glyphs_) {
            const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(slot.rect);
            if (!rect || !rect->IsPacked() || rect->Width == 0 || rect->Height == 0) continue;
            const float scale = stbtt_ScaleForPixelHeight(&info_, slot.size);
            std::vector<unsigned char> alpha(static_cast<std::size_t>(rect->Width) * rect->Height);
            stbtt_MakeGlyphBitmap(&info_, alpha.data(), rect->Width, rect->Height, rect->Width, scale, scale, glyph_);
            for (int y = 0; y < rect->Height; ++y) {
                for (int x = 0; x < rect->Width; ++x) {
                    unsigned char* p = pixels + (static_cast<std::size_t>(rect->Y + y) * width + rect->X + x) * 4;
                    p[0] = p[1] = p[2] = 255;
                    p[3] = alpha[static_cast<std::size_t>(y) * rect->Width + x];
                }
            }
        }
    }

private:
    stbtt_fontinfo info_{};
    int glyph_ = 0;
    bool ok_ = false;
    std::vector<SlotGlyph> glyphs_;
};

// The night's crescent in the icons font, in the sun's glyph box: the
// three time-of-day icons then share one size and weight.
class IconCrescent {
public:
    void reserve(ImFont* icons, std::span<const unsigned char> face, float size) {
        if (!icons || face.empty()) return;
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, face.data(), stbtt_GetFontOffsetForIndex(face.data(), 0))) return;
        const int sun = stbtt_FindGlyphIndex(&info, static_cast<int>(kSunIcon));
        if (sun == 0) return;
        const float scale = stbtt_ScaleForPixelHeight(&info, size);
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, sun, scale, scale, &x0, &y0, &x1, &y1);
        if (x1 <= x0 || y1 <= y0) return;
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&info, sun, &advance, &bearing);
        // The place is the sun's, copied once the atlas is built.
        rect_ = ImGui::GetIO().Fonts->AddCustomRectFontGlyph(icons, kCrescentMoonSlot, x1 - x0, y1 - y0,
                                                             static_cast<float>(advance) * scale);
        font_ = icons;
    }

    void rasterise() {
        if (!font_ || rect_ < 0) return;
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        const ImFontGlyph* sun = font_->FindGlyphNoFallback(static_cast<ImWchar>(kSunIcon));
        auto* moon = const_cast<ImFontGlyph*>(font_->FindGlyphNoFallback(kCrescentMoonSlot));
        const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(rect_);
        if (!sun || !moon || !rect || !rect->IsPacked()) return;
        moon->X0 = sun->X0;
        moon->Y0 = sun->Y0;
        moon->X1 = sun->X1;
        moon->Y1 = sun->Y1;
        moon->AdvanceX = sun->AdvanceX;
        // Text is measured from a table of advances built with the font. It
        // is patched, not rebuilt: a rebuild hides the font's fallback
        // glyph, which in the icons font is this one.
        if (kCrescentMoonSlot < font_->IndexAdvanceX.Size) font_->IndexAdvanceX[kCrescentMoonSlot] = sun->AdvanceX;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        const GlyphMask mask = crescent_mask(rect->Width, rect->Height);
        for (int y = 0; y < rect->Height; ++y) {
            for (int x = 0; x < rect->Width; ++x) {
                unsigned char* p = pixels + (static_cast<std::size_t>(rect->Y + y) * width + rect->X + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = mask.at(x, y);
            }
        }
    }

private:
    ImFont* font_ = nullptr;
    int rect_ = -1;
};

// A family: its own face, then the symbols face for what it lacks.
ImFont* add_family(std::span<const unsigned char> face, float size, WideSymbols& wide) {
    ImFont* font = add_font(face, size, kTextRanges, false);
    if (font) add_font(assets::symbola(), size, kTextRanges, true);
    wide.reserve(font, face, size);
    return font;
}

}  // namespace

GuiFonts build_font_atlas(float font_size) {
    const float size = std::clamp(font_size, kMinFontSize, kMaxFontSize);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    GuiFonts fonts;
    fonts.base_size = size;
    WideSymbols wide;
    fonts.proportional = add_family(assets::dejavu_sans(), size, wide);
    fonts.mono = add_family(assets::dejavu_sans_mono(), size, wide);
    fonts.proportional_large = add_family(assets::dejavu_sans(), size * 1.5f, wide);
    fonts.mono_large = add_family(assets::dejavu_sans_mono(), size * 1.5f, wide);
    fonts.icons = add_font(assets::rpg_awesome(), size, kIconRanges, false);
    IconCrescent crescent;
    crescent.reserve(fonts.icons, assets::rpg_awesome(), size);
    if (!fonts.proportional) fonts.proportional = atlas->AddFontDefault();
    if (!fonts.mono) fonts.mono = fonts.proportional;
    atlas->Build();
    wide.rasterise();
    crescent.rasterise();
    return fonts;
}

}  // namespace orlune
