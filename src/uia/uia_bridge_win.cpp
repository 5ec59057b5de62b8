// On Windows the accessibility tree reaches screen readers through UI
// Automation (uia_window_win.cpp, uia_provider_win.cpp).
#include <SDL.h>
#include <SDL_syswm.h>

#include "common/log.h"

#include "app/a11y/a11y_bridge.h"
#include "uia/uia_provider_win.h"

namespace orlune {

std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
    const auto api = uia::load_uia_api();
    if (!api) {
        log_warn("UI Automation indisponible");
        return nullptr;
    }
    return uia::start_uia_bridge(info.info.win.window, *api);
}

}  // namespace orlune
