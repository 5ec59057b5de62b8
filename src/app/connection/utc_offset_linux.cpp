/*
 * Reads the local zone's current offset from UTC through localtime_r and tm_gmtoff, giving zero
 * when conversion fails.
 */
#include "app/connection/utc_offset.h"

#include <ctime>

namespace orlune {

long local_utc_offset_seconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace orlune
