/*
 * Pure rules behind the alarm banner: a sine pulse held in steps of 0.2 s, an amber fill taken
 * from it and raised to kTextContrast against kAlarmInk, the title, and the sizes that keep the
 * messages in whole rows above the stop button. alarm_pulse_next_step gives the time the next held
 * colour begins.
 */
#include "app/alarm/alarm_banner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/model/contrast.h"

namespace orlune {
namespace {

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

float alarm_pulse(double now) {
    return static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * now / 1.6));
}

namespace {

constexpr double kPulseStep = kAlarmPulsePeriod / kAlarmPulseSteps;

// The step `now` is in; a time a rounding error short of a step's start
// counts as that step, so the frame asked for there shows it.
double pulse_step(double now) { return std::floor(now / kPulseStep + 1e-9); }

}  // namespace

// At now 0.37 the step is 1, so the pulse is read at 0.2 s: 0.5 + 0.5·sin(π/4) ≈ 0.854, held until
// 0.4.
float alarm_pulse_shown(double now) { return alarm_pulse(pulse_step(now) * kPulseStep); }

double alarm_pulse_next_step(double now) { return (pulse_step(now) + 1.0) * kPulseStep; }

Color alarm_fill(float a) {
    // Truncated, not rounded: at a = 1 the red is exactly 240.
    return Color{channel(200.0 + 40.0 * a), channel(70.0 + 84.0 * a), channel(20.0 + 10.0 * a), 255};
}

Color alarm_drawn_fill(float a) { return with_min_contrast(alarm_fill(a), kAlarmInk, kTextContrast); }

std::string alarm_title(const std::vector<Alarm>& alarms) {
    if (alarms.empty()) return {};
    // The newest alarm is the vector's last; with three, the result reads "<last title> — 3
    // alarmes".
    std::string title = alarms.back().first;
    if (alarms.size() > 1) title += " — " + std::to_string(alarms.size()) + " alarmes";
    return title;
}

AlarmBannerSize alarm_banner_size(float window_width, float window_height) {
    AlarmBannerSize size;
    size.width = window_width;
    size.height = window_height / 4.0f;
    size.content_width = std::max(10.0f, window_width - 2.0f * kAlarmMargin);
    size.content_height = std::max(10.0f, size.height - 2.0f * kAlarmMargin);
    return size;
}

float alarm_messages_height(float available, float fs) { return std::max(20.0f, available - 2.6f * fs - 8.0f); }

float alarm_messages_area(float available, float fs, float button, float spacing) {
    const float room = std::max(alarm_messages_height(available, fs), available - button - spacing);
    return whole_message_rows(room, 1.8f * fs, spacing);
}

float whole_message_rows(float height, float row, float spacing) {
    if (row <= 0.0f || height < row) return height;
    const float step = row + std::max(spacing, 0.0f);
    // Rows fit while n·row + (n−1)·spacing ≤ height; adding one spacing to both sides gives n ≤
    // (height + spacing)/step. Height 100, row 28.8, spacing 4: step 32.8, n 3, result 94.4.
    const float rows = std::floor((height + step - row) / step);
    return rows * step - (step - row);
}

}  // namespace orlune
