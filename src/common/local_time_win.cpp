/*
 * Reads the Windows local clock: the time of day with milliseconds as fractional seconds, and the
 * calendar fields of a Unix timestamp.
 */
#include "common/local_time.h"

#include <windows.h>

#include <ctime>

namespace orlune {

LocalTime local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond + now.wMilliseconds / 1000.0};
}

LocalDateTime local_date_time(std::int64_t unix_seconds) {
    const __time64_t t = unix_seconds;
    std::tm local{};
    // A time the C runtime cannot convert yields a value-initialized LocalDateTime.
    if (_localtime64_s(&local, &t) != 0) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace orlune
