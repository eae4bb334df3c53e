// Files' ages in calendar days, and stamping a new upload with the current time.
#include "areas/lookup/filedate.h"

#include <climits>
#include <cstdint>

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

namespace {

// Today's local date, looked up again only when the clock has moved on a second
// (or the zone was forgotten).
std::int64_t todayseen = INT64_MIN;
const platform::civil& today() {
  static platform::civil date;
  const std::int64_t t = platform::now();
  if (t != todayseen) {
    date = platform::localdate(t);
    todayseen = t;
  }
  return date;
}

// How far the local clock of `t` is ahead of UTC, in seconds; false when the date
// is beyond what the system can tell.
bool utcoffset(std::int64_t t, std::int64_t& off) {
  const platform::civil c = platform::localdate(t);
  if (c.year == INT_MIN) return false;
  off = daysfromcivil(c.year, c.month, c.day) * 86400 + c.second - t;
  return off > -86400 && off < 86400;
}

// The offsets of file times, by 12-hour span from 1970 on: a span whose two ends
// have the same offset has it throughout, as zones change theirs at most once in
// such a span. Only the first call for a span asks the system.
constexpr std::int64_t kSpan = 12 * 3600;
constexpr std::size_t kSlots = 8192;
constexpr std::int32_t kUnsteady = INT32_MIN;
struct spanslot {
  std::uint32_t key = 0;  // the span's number plus one; 0 is free
  std::int32_t off = 0;   // kUnsteady: the span holds a change
};
spanslot spans[kSlots];

bool steadyoffset(std::int64_t t, std::int64_t& off) {
  if (t < 0 || t / kSpan >= INT32_MAX) return false;
  const std::uint32_t key = static_cast<std::uint32_t>(t / kSpan) + 1;
  spanslot& s = spans[key % kSlots];
  if (s.key != key) {
    const std::int64_t start = (t / kSpan) * kSpan;
    std::int64_t a = 0, b = 0;
    s.key = key;
    s.off = utcoffset(start, a) && utcoffset(start + kSpan - 1, b) && a == b
                ? static_cast<std::int32_t>(a)
                : kUnsteady;
  }
  off = s.off;
  return s.off != kUnsteady;
}

}  // namespace

std::int64_t daysaged(std::int64_t year, int month, int day) {
  return daysfrom(today(), platform::civil{year, month, day});
}

std::int64_t fileage(std::int64_t mtime) {
  std::int64_t off = 0;
  if (steadyoffset(mtime, off)) {
    const platform::civil& now = today();
    const std::int64_t local = mtime + off;
    return daysfromcivil(now.year, now.month, now.day) - (local / 86400 - (local % 86400 < 0));
  }
  const platform::civil file = platform::localdate(mtime);
  return daysaged(file.year, file.month, file.day);
}

void forgetzone() {
  for (spanslot& s : spans) s = spanslot{};
  todayseen = INT64_MIN;
}

std::error_code touchdate(const vfs::dirhandle& dir, const std::string& name) {
  std::int64_t t = platform::now();
  return vfs::stampin(dir, name, t - platform::localseconds(t));
}
