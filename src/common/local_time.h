#pragma once
// The local wall clock, for the top bar's clock and the session transcripts.
#include <cstdint>

namespace orlune {

struct LocalTime {
    int hour = 0;
    int minute = 0;
    double second = 0.0;  // with its fraction, so the minute turns on time
};

LocalTime local_time_now();

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local date and time of a moment given in seconds since 1970 (UTC).
LocalDateTime local_date_time(std::int64_t unix_seconds);

}  // namespace orlune
