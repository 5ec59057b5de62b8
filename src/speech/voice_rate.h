#pragma once
// Speed in percent (100 is normal) to a voice's own rate scale. The scale is
// logarithmic: each 10 steps multiply the speed by 3.
#include <cstdint>

namespace orlune {

// SAPI's -10..10.
int sapi_rate(std::uint16_t rate_percent);

// Speech Dispatcher's -100..100, on the same curve as SAPI.
int speechd_rate(std::uint16_t rate_percent);

}  // namespace orlune
