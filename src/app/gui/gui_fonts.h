#pragma once
// The toolkit's fonts, one per family and baked size. Drawing code only.
#include <imgui.h>

#include "app/markup/layout_job.h"

namespace orlune {

// The toolkit stores 16-bit characters; the few symbols beyond that plane
// the game uses get a private slot in the text fonts.
inline constexpr unsigned kCrescentMoon = 0x1F319;
inline constexpr ImWchar kCrescentMoonSlot = 0xF8FE;

inline ImWchar glyph_slot(unsigned codepoint) {
    if (codepoint < 0x10000) return static_cast<ImWchar>(codepoint);
    return codepoint == kCrescentMoon ? kCrescentMoonSlot : static_cast<ImWchar>(0xFFFD);
}

struct GuiFonts {
    // Baked at the theme's size and at 1.5 times it, for crisp large text.
    ImFont* mono = nullptr;
    ImFont* mono_large = nullptr;
    ImFont* proportional = nullptr;
    ImFont* proportional_large = nullptr;
    ImFont* icons = nullptr;
    float base_size = 0.0f;

    // The baked font that draws this family best at this size.
    ImFont* pick(FontFamily family, float size) const {
        switch (family) {
        case FontFamily::Icons:
            return icons ? icons : mono;
        case FontFamily::Proportional:
            return size > base_size * 1.2f && proportional_large ? proportional_large : proportional;
        case FontFamily::Monospace:
            break;
        }
        return size > base_size * 1.2f && mono_large ? mono_large : mono;
    }
};

// Pushes the family's font scaled to the size, for the toolkit's own widgets.
class ScopedFont {
public:
    ScopedFont(const GuiFonts& fonts, FontFamily family, float size) : font_(fonts.pick(family, size)) {
        if (!font_) return;
        saved_scale_ = font_->Scale;
        font_->Scale = size / font_->FontSize;
        ImGui::PushFont(font_);
    }
    ~ScopedFont() {
        if (!font_) return;
        ImGui::PopFont();
        font_->Scale = saved_scale_;
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    ImFont* font_ = nullptr;
    float saved_scale_ = 1.0f;
};

inline ImU32 to_imu32(Color c) { return IM_COL32(c.r, c.g, c.b, c.a); }
inline ImVec4 to_imvec4(Color c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

}  // namespace orlune
