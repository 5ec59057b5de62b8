#pragma once
// The alarm banner's rules, without the toolkit: its pulsing colour, its
// title, its size and the room left for the messages.
#include <string>
#include <utility>
#include <vector>

#include "app/model/color.h"

namespace orlune {

using Alarm = std::pair<std::string, std::string>;  // (title, message)

inline constexpr const char* kAlarmStopLabel = "  Arrêter l'alarme  ";
inline constexpr Color kAlarmInk{26, 13, 0, 255};
inline constexpr float kAlarmBorder = 3.0f;
inline constexpr float kAlarmMargin = 12.0f;
// The pulse moves in steps, eight a swing: each shows a new colour, and
// the window draws nothing between them.
inline constexpr double kAlarmPulsePeriod = 1.6;
inline constexpr int kAlarmPulseSteps = 8;

// 0 to 1 and back once every 1.6 seconds.
float alarm_pulse(double now);
// The pulse as the banner shows it at `now`: held since its step began.
float alarm_pulse_shown(double now);
// When the next step begins.
double alarm_pulse_next_step(double now);
// The amber fill at pulse a: (200, 70, 20) at 0, (240, 154, 30) at 1.
Color alarm_fill(float a);
// The fill drawn under the ink: the amber lightened, keeping its hue, where
// the dark end of the pulse would leave the ink's texts under 4.5:1.
Color alarm_drawn_fill(float a);

// One alarm: its title; several: the newest title, " — ", n, " alarmes".
std::string alarm_title(const std::vector<Alarm>& alarms);

struct AlarmBannerSize {
    float width = 0.0f;           // the overlay: the window's width...
    float height = 0.0f;          // ...and a quarter of its height
    float content_width = 0.0f;   // inside the margins, at least 10
    float content_height = 0.0f;
};
AlarmBannerSize alarm_banner_size(float window_width, float window_height);

// Height of the messages' scroll area, from the height left under the title.
float alarm_messages_height(float available, float fs);
// The messages' area as drawn: the room above the stop button (button:
// its height, spacing: the gap between items), no less than
// alarm_messages_height, cut down to whole rows of 1.8 fs.
float alarm_messages_area(float available, float fs, float button, float spacing);
// A height cut down to whole message rows (row: one line of a message,
// spacing: the gap between two), so that no line shows cut in half; all of
// it when not even one row fits.
float whole_message_rows(float height, float row, float spacing);

}  // namespace orlune
