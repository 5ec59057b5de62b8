#include "sdl_window_shell.h"

#include <algorithm>

#include <imgui.h>

#include "app/gui/gui_fonts.h"
#include "app/shell/end_watch.h"
#include "app/model/theme_palette.h"
#include "common/log.h"

namespace orlune {

SdlWindowShell::SdlWindowShell(SDL_Window* window, Uint32 wake_event) : window_(window), wake_event_(wake_event) {
    SDL_DisplayMode mode{};
    if (SDL_GL_GetSwapInterval() != 0 && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        frame_interval_ = 1.0 / mode.refresh_rate;
    }
}

void SdlWindowShell::request_repaint() {
    // One wake event in flight is enough; the loop clears the flag.
    if (wake_pending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wake_event_;
    if (SDL_PushEvent(&event) < 0) wake_pending_ = false;
}

void SdlWindowShell::request_repaint_after(double seconds) {
    request_repaint_at(clock_seconds() + std::max(0.0, seconds));
}

void SdlWindowShell::request_repaint_at(double at) {
    std::lock_guard lock(mutex_);
    if (!deadline_ || at < *deadline_) deadline_ = at;
}

void SdlWindowShell::request_next_frame() { next_frame_asked_ = true; }

void SdlWindowShell::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void SdlWindowShell::set_clipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) log_warn("presse-papiers : {}", SDL_GetError());
}

void SdlWindowShell::apply_visuals(Color background, Color text) {
    ImGui::StyleColorsDark();
    // The palette of a theme whose text is the toolkit's text: the same
    // title bars and dimmed text as the theme's own palette.
    const ThemePalette& palette = theme_palette_for(background, text);
    auto& colors = ImGui::GetStyle().Colors;
    colors[ImGuiCol_WindowBg] = to_imvec4(background);
    colors[ImGuiCol_Text] = to_imvec4(text);
    colors[ImGuiCol_TextDisabled] = to_imvec4(palette.weak_text);
    colors[ImGuiCol_TitleBg] = to_imvec4(palette.title_bar);
    colors[ImGuiCol_TitleBgActive] = to_imvec4(palette.title_bar_active);
    colors[ImGuiCol_TitleBgCollapsed] = to_imvec4(palette.title_bar_collapsed);
}

bool SdlWindowShell::close_asked() {
    // A look costs a read of the X connection: a few a second are enough.
    constexpr double kLookEvery = 0.02;
    if (close_seen_) return true;
    if (end_watch_ && end_watch_->asked()) return close_seen_ = true;
    const double now = clock_seconds();
    if (now < next_close_look_) return false;
    next_close_look_ = now + kLookEvery;
    // The last window's close becomes SDL_QUIT as events are pumped; the
    // events stay queued, in order, for the loop.
    SDL_PumpEvents();
    close_seen_ = SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    return close_seen_;
}

void SdlWindowShell::begin_frame() { wake_pending_ = false; }

std::optional<double> SdlWindowShell::next_deadline() {
    std::lock_guard lock(mutex_);
    return deadline_;
}

void SdlWindowShell::clear_deadline_before(double now) {
    std::lock_guard lock(mutex_);
    if (deadline_ && *deadline_ <= now) deadline_.reset();
}

double SdlWindowShell::clock_seconds() {
    static const Uint64 start = SDL_GetPerformanceCounter();
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace orlune
