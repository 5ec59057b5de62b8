#pragma once
// The bytes the client ships with: fonts, the window icon and the welcome
// screen's texts. Each span lives for the whole run.
#include <span>
#include <string_view>

namespace orlune::assets {

std::span<const unsigned char> dejavu_sans_mono();
std::span<const unsigned char> dejavu_sans();
// Fallback symbols the two families above lack (for example U+1F319).
std::span<const unsigned char> symbola();
// assets/rpg-awesome.ttf
std::span<const unsigned char> rpg_awesome();
// The 256x256 RGBA window icon, PNG.
std::span<const unsigned char> icon_png();
// assets/introduction.txt and assets/mentions-legales.txt, UTF-8.
std::string_view introduction_text();
std::string_view legal_text();

}  // namespace orlune::assets
