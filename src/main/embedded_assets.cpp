// First version: read at run time from the system fonts and the source tree.
#include "embedded_assets.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#ifndef ORLUNE_ASSET_DIR
// Without a build-time definition, these asset paths are relative to the process's working
// directory, not to the executable.
#define ORLUNE_ASSET_DIR "assets"
#endif

namespace orlune::assets {
namespace {

// The vector is never freed, so the returned reference stays valid for the whole run. A missing or
// unreadable file yields an empty vector, so callers get an empty span or view.
const std::vector<unsigned char>& read_once(const char* path) {
    // One static per call site through the caller's own static.
    auto* bytes = new std::vector<unsigned char>;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        // Reads the whole file in binary mode, so font and PNG bytes pass through unchanged.
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        spdlog::warn("asset not found: {}", path);
    }
    return *bytes;
}

std::span<const unsigned char> as_span(const std::vector<unsigned char>& v) { return {v.data(), v.size()}; }

std::string_view as_text(const std::vector<unsigned char>& v) {
    // The view is not null-terminated and points into the static vector without copying.
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace

std::span<const unsigned char> dejavu_sans_mono() {
    // The static reference is set on the first call. Later calls reuse those bytes, even if the
    // file changes or appears afterwards.
    static const auto& b = read_once("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    return as_span(b);
}
std::span<const unsigned char> dejavu_sans() {
    static const auto& b = read_once("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return as_span(b);
}
std::span<const unsigned char> symbola() {
    static const auto& b = read_once("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf");
    return as_span(b);
}
std::span<const unsigned char> rpg_awesome() {
    static const auto& b = read_once(ORLUNE_ASSET_DIR "/rpg-awesome.ttf");
    return as_span(b);
}
std::span<const unsigned char> icon_png() {
    static const auto& b = read_once(ORLUNE_ASSET_DIR "/icon.png");
    return as_span(b);
}
std::string_view introduction_text() {
    static const auto& b = read_once(ORLUNE_ASSET_DIR "/introduction.txt");
    return as_text(b);
}
std::string_view legal_text() {
    static const auto& b = read_once(ORLUNE_ASSET_DIR "/mentions-legales.txt");
    return as_text(b);
}

}  // namespace orlune::assets
