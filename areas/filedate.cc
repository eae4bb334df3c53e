#include <cstdint>

#include "areas/areas.h"

namespace {

// Days since 1970-01-01 of a date on the proleptic Gregorian calendar.
std::int64_t daysfromcivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t daysfrom(const platform::civil& today, const platform::civil& file) {
  return daysfromcivil(today.year, today.month, today.day) -
         daysfromcivil(file.year, file.month, file.day);
}

std::int64_t daysaged(std::int64_t year, int month, int day) {
  platform::civil file{year, month, day};
  // Today's date is looked up again only when the clock has moved on a second.
  static std::int64_t seen = INT64_MIN;
  static platform::civil today;
  const std::int64_t t = platform::now();
  if (t != seen) {
    today = platform::localdate(t);
    seen = t;
  }
  return daysfrom(today, file);
}

std::int64_t fileage(std::int64_t mtime) {
  platform::civil file = platform::localdate(mtime);
  return daysaged(file.year, file.month, file.day);
}

std::error_code touchdate(const std::string& path) {
  std::int64_t t = platform::now();
  return platform::stamppath(path, t - platform::localseconds(t));
}
