#include "common/local_time.h"

#include <ctime>

namespace orlune {

LocalTime local_time_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return {};
    return {local.tm_hour, local.tm_min, local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9};
}

}  // namespace orlune
