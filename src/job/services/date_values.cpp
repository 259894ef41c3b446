/*
 * Reads the system clock as local time, either as a number that can be subtracted or as clock
 * text; both text functions share ClockText for the two-digit layout.
 */
#include "job/services/date_values.h"

#include <cstdio>
#include <ctime>

namespace tolvana {

namespace {

std::string ClockText(int hours, int minutes, int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

}  // namespace

std::int64_t DateValueNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Adds the zone's offset from UTC, daylight saving included: one hour east adds 3600.
  return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

std::string LocalClockText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ClockText(local.tm_hour, local.tm_min, local.tm_sec);
}

std::string ElapsedClockText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // 90061 seconds, or 25:01:01, gives "01:01:01".
  return ClockText(static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                   static_cast<int>(seconds % 60));
}

}  // namespace tolvana
