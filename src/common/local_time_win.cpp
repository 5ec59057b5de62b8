#include "common/local_time.h"

#include <windows.h>

namespace orlune {

LocalTime local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond + now.wMilliseconds / 1000.0};
}

}  // namespace orlune
