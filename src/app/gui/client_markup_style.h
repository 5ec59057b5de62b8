#pragma once
// The markup style of the client's current theme.
#include "app/client_app.h"
#include "app/markup/markup_style.h"

namespace orlune {

inline MarkupStyle markup_style(const ClientApp& app) {
    return MarkupStyle{app.font_size, app.foreground_color, with_alpha(app.background_color, 1.0f)};
}

}  // namespace orlune
