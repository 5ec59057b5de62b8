#pragma once
// Where the top bar's pieces go, from sizes the window measured. No toolkit
// here: the drawing code measures text and hands the numbers over.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/markup/layout_job.h"
#include "app/model/color.h"
#include "app/model/screen_mode.h"

namespace orlune {

inline constexpr const char* kBannerTagline = "Dictez vos choix pour écrire votre légende.";
inline constexpr const char* kCollapsedTitle = "Orlune (beta)";
inline constexpr const char* kNarrowTitle = "ORLUNE";
inline constexpr const char* kDisconnectText = "‹ Déconnexion";
// Below this expansion the logo and the side column are gone.
inline constexpr float kExpandedFrom = 0.02f;

// The game's name in block letters: two cells a letter, rows of one length.
// Every letter runs from the middle of the first row to the middle of the
// last, as the corners do: a stem that starts or ends a letter is a half
// stroke (╻ ╹), since a full one would reach the row's edge and stand half
// a row above or below its neighbours.
inline constexpr std::array<std::string_view, 3> kLogoRows = {
    "┏┓ ┏┓ ╻  ╻╻ ┏┓ ┏╸",
    "┃┃ ┣┛ ┃  ┃┃ ┃┃ ┣╸",
    "┗┛ ╹┗ ┗╸ ┗┛ ╹╹ ┗╸",
};

// Logo font size: grows with the expansion, stays within nine tenths of the
// panel's width (w100: the widest row's width at size 100), never below 6.
float logo_size(float e, float fs, float panel_width, float w100);

// What the window measured for the facts' side column.
struct FactsColumnInput {
    float panel_left = 0.0f;
    float panel_right = 0.0f;
    float top = 0.0f;
    float e = 1.0f;
    float fs = 15.0f;
    float item_spacing_y = 4.0f;
    float logo_row_width = 0.0f;   // widest logo row at the logo size
    float logo_row_height = 0.0f;  // one logo row at the logo size
    float fact_width = 0.0f;       // widest fact line at 0.85 fs
    float fact_line_height = 0.0f;  // one fact line at 0.85 fs
    std::size_t facts = 0;
};

struct FactsColumn {
    float x = 0.0f;
    float first_top = 0.0f;
    float line_step = 0.0f;
    bool operator==(const FactsColumn&) const = default;
};

// The facts beside the logo, centred on its three rows, when they fit to
// the right of it; nothing when they go under it instead.
std::optional<FactsColumn> plan_facts_column(const FactsColumnInput& in);

// The header line: top margin and the centre line the button and the
// clocks sit on (from the panel's top). row_height: one monospace row at
// the logo size while expanded, at fs once collapsed.
struct HeaderLine {
    float margin = 0.0f;
    float centre = 0.0f;
};
HeaderLine header_line(ScreenMode mode, float e, float fs, float row_height);

// The local clock as the header shows it, e.g. "21h07 IRL".
std::string local_clock_text(int hour, int minute);
// The same without the mark, e.g. "21h07".
std::string hour_minute_text(int hour, int minute);
// Seconds until the clock's next minute, from the seconds into this one.
double seconds_to_next_minute(double second);

// The time-of-day icons. The crescent is drawn into the icons font, in
// the sun's glyph box, as the icon font has none.
inline constexpr char32_t kSunIcon = 0xEABD;
inline constexpr char32_t kRisingSunIcon = 0xEABE;
inline constexpr char32_t kCrescentIcon = 0x1F319;

// The time-of-day icon for the world's `cycle`.
struct DayPhaseIcon {
    char32_t codepoint = 0;
    FontFamily family = FontFamily::Icons;
    Color color;
    bool operator==(const DayPhaseIcon&) const = default;
};
std::optional<DayPhaseIcon> day_phase_icon(std::string_view cycle);

// Rounded to 1/32 point, as the banner's vertical moves are.
float round_to_32nd(float points);

}  // namespace orlune
