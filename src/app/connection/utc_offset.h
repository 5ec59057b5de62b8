#pragma once

namespace orlune {

// The local time zone's current offset from UTC, in seconds (east positive).
long local_utc_offset_seconds();

}  // namespace orlune
