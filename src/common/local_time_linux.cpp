/*
 * Turns the wall clock, or a Unix second count, into local calendar fields; a failed conversion
 * gives the defaults.
 */
#include "common/local_time.h"

#include <ctime>

namespace orlune {

LocalTime local_time_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return {};
    // The nanoseconds become the second's fraction: 12 s and 500000000 ns give 12.5.
    return {local.tm_hour, local.tm_min, local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9};
}

LocalDateTime local_date_time(std::int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace orlune
