#pragma once
// Date values as the job keeps them: whole seconds since 1970-01-01 00:00
// local time, and the clock texts written into the job log.
#include <cstdint>
#include <string>

namespace tolvana {

// Now, in seconds since 1970-01-01 00:00 local time.
std::int64_t DateValueNow();
// The local time of day now as "hh:mm:ss" (hours 00 to 23).
std::string LocalClockText();
// A span of seconds as "hh:mm:ss", hours taken modulo 24; a negative span counts as 0.
std::string ElapsedClockText(std::int64_t seconds);

}  // namespace tolvana
