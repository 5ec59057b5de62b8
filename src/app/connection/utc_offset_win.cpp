#include "app/connection/utc_offset.h"

#include <windows.h>

namespace orlune {

long local_utc_offset_seconds() {
    // Bias is UTC minus local time, in minutes, daylight saving included.
    TIME_ZONE_INFORMATION tz{};
    const DWORD mode = GetTimeZoneInformation(&tz);
    if (mode == TIME_ZONE_ID_INVALID) return 0;
    long bias = tz.Bias;
    if (mode == TIME_ZONE_ID_DAYLIGHT) bias += tz.DaylightBias;
    else if (mode == TIME_ZONE_ID_STANDARD) bias += tz.StandardBias;
    return -bias * 60;
}

}  // namespace orlune
