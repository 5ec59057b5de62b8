#include "font_atlas.h"

#include <algorithm>

#include <imgui.h>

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

ImFont* add_font(std::span<const unsigned char> bytes, float size, const ImWchar* ranges, bool merge) {
    if (bytes.empty()) return nullptr;
    ImFontConfig config;
    // The atlas reads the bytes in place; they live for the whole run.
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.OversampleH = 2;
    config.OversampleV = 1;
    auto* data = const_cast<unsigned char*>(bytes.data());
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size, &config, ranges);
}

// A family: its own face, then the symbols face for what it lacks.
ImFont* add_family(std::span<const unsigned char> face, float size) {
    ImFont* font = add_font(face, size, kTextRanges, false);
    if (font) add_font(assets::symbola(), size, kTextRanges, true);
    return font;
}

}  // namespace

GuiFonts build_font_atlas(float font_size) {
    const float size = std::clamp(font_size, 6.0f, 96.0f);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    GuiFonts fonts;
    fonts.base_size = size;
    fonts.proportional = add_family(assets::dejavu_sans(), size);
    fonts.mono = add_family(assets::dejavu_sans_mono(), size);
    fonts.proportional_large = add_family(assets::dejavu_sans(), size * 1.5f);
    fonts.mono_large = add_family(assets::dejavu_sans_mono(), size * 1.5f);
    fonts.icons = add_font(assets::rpg_awesome(), size, kIconRanges, false);
    if (!fonts.proportional) fonts.proportional = atlas->AddFontDefault();
    if (!fonts.mono) fonts.mono = fonts.proportional;
    atlas->Build();
    return fonts;
}

}  // namespace orlune
