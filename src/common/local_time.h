#pragma once
// The local wall clock, for the top bar's clock.
namespace orlune {

struct LocalTime {
    int hour = 0;
    int minute = 0;
    double second = 0.0;  // with its fraction, so the minute turns on time
};

LocalTime local_time_now();

}  // namespace orlune
