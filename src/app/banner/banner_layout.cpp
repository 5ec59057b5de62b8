/*
 * Turns sizes that the drawing code measured into the banner's positions and texts: the logo's
 * font size, the facts column beside the logo, the header line's margin and centre, the clock
 * strings and the day-phase icon. Each function is independent and keeps no state.
 */
#include "app/banner/banner_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orlune {

float logo_size(float e, float fs, float panel_width, float w100) {
    const float wanted = (1.6f * e + 0.9f) * fs;
    // Row width grows in proportion to size, so this is the size whose widest row fills nine
    // tenths of the panel; w100 is floored at 1 to avoid dividing by zero. E.g. e=1 and fs=15 want
    // 37.5, while panel 300 and w100 900 fit 30, so 30.
    const float fits = 0.9f * panel_width * 100.0f / std::max(w100, 1.0f);
    return std::max(6.0f, std::min(wanted, fits));
}

std::optional<FactsColumn> plan_facts_column(const FactsColumnInput& in) {
    if (in.facts == 0 || in.e <= kExpandedFrom) return std::nullopt;
    const float centre = (in.panel_left + in.panel_right) / 2.0f;
    FactsColumn column;
    column.x = centre + in.logo_row_width / 2.0f + 3.0f * in.fs;
    column.line_step = in.fact_line_height + 2.0f;
    if (column.x + in.fact_width + 8.0f > in.panel_right) return std::nullopt;
    // The facts' height without the gap after the last line: 3 facts at step 14 give 40.
    const float block = static_cast<float>(in.facts) * column.line_step - 2.0f;
    const float logo = 2.0f * in.item_spacing_y + 3.0f * in.logo_row_height;
    column.first_top = in.top + 4.0f * in.e + std::max(0.0f, (logo - block) / 2.0f);
    return column;
}

HeaderLine header_line(ScreenMode mode, float e, float fs, float row_height) {
    HeaderLine line;
    line.margin = 4.0f * e;
    // Outside the welcome screen the margin centres the row in a band 1.5 fs tall, e.g. fs 15 and
    // row 17 give 4.75, kept only if above 4e.
    if (mode != ScreenMode::Welcome) line.margin = std::max(4.0f * e, (1.5f * fs - row_height) / 2.0f + 2.0f);
    line.centre = line.margin + row_height / 2.0f;
    return line;
}

std::string hour_minute_text(int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02dh%02d", std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
    return text;
}

std::string local_clock_text(int hour, int minute) { return hour_minute_text(hour, minute) + " IRL"; }

double seconds_to_next_minute(double second) {
    // A leap second or a clock read at 60.x still waits for the next turn.
    return 60.0 - std::clamp(second, 0.0, 59.999);
}

std::optional<DayPhaseIcon> day_phase_icon(std::string_view cycle) {
    if (cycle == "day") return DayPhaseIcon{kSunIcon, FontFamily::Icons, Color{255, 186, 25, 255}};
    if (cycle == "dawn" || cycle == "dusk") return DayPhaseIcon{kRisingSunIcon, FontFamily::Icons, Color{252, 152, 3, 255}};
    if (cycle == "night") return DayPhaseIcon{kCrescentIcon, FontFamily::Icons, Color{192, 200, 208, 255}};
    return std::nullopt;
}

float round_to_32nd(float points) { return std::round(points * 32.0f) / 32.0f; }

}  // namespace orlune
