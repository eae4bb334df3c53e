// Ages in days across zones and daylight saving, and the stamp of a new upload.
#include "areas/lookup/filedate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "tests/board.h"

namespace {

TEST(FileDate, CalendarDays) {
  static const struct {
    const char* name;
    platform::civil today;
    platform::civil file;
    std::int64_t want;
  } cases[] = {
      {"today", {1990, 7, 15}, {1990, 7, 15}, 0},
      {"yesterday", {1990, 7, 15}, {1990, 7, 14}, 1},
      {"tomorrow", {1990, 7, 15}, {1990, 7, 16}, -1},
      {"across a year end", {1989, 1, 30}, {1988, 12, 31}, 30},
      {"across a daylight-saving change", {1990, 7, 15}, {1990, 1, 10}, 186},
      {"leap day", {2024, 3, 1}, {2024, 2, 28}, 2},
      {"before 1980", {2026, 12, 22}, {1970, 1, 1}, 20809},
      {"after 2107", {2026, 12, 22}, {2200, 1, 1}, -63197},
  };
  for (const auto& c : cases) EXPECT_EQ(daysfrom(c.today, c.file), c.want) << c.name;
}

#ifndef _WIN32
// Sets the local time zone for one test and restores the previous one. Windows
// takes its zone from the system, not from TZ, so these cases run on POSIX only.
struct zone {
  std::string old;
  bool had;
  explicit zone(const char* tz) {
    const char* o = getenv("TZ");
    had = o != nullptr;
    if (had) old = o;
    setenv("TZ", tz, 1);
    tzset();
    forgetzone();
  }
  ~zone() {
    if (had) {
      setenv("TZ", old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    forgetzone();
  }
};

std::int64_t localinstant(int y, int m, int d, int hour, int min) {
  struct tm tm = {};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

TEST(FileDate, LocalDatesUnderZoneRules) {
  static const struct {
    const char* name;
    const char* tz;
    int y, m, d, hour, min;  // the file's local time of writing
    platform::civil today;
    std::int64_t want;
  } cases[] = {
      // Today's midnight is in daylight-saving time, the file's is not.
      {"new york winter file seen in summer",
       "America/New_York",
       1990,
       1,
       10,
       0,
       30,
       {1990, 7, 15},
       186},
      {"new york late evening", "America/New_York", 1990, 1, 10, 23, 59, {1990, 7, 15}, 186},
      // Santiago springs forward at midnight: 2022-09-11 has no 00:00.
      {"santiago day without a midnight", "America/Santiago", 2022, 9, 11, 1, 30, {2022, 9, 12}, 1},
      {"santiago day before", "America/Santiago", 2022, 9, 10, 23, 30, {2022, 9, 12}, 2},
      {"havana day without a midnight", "America/Havana", 2022, 3, 13, 1, 30, {2022, 3, 13}, 0},
  };
  for (const auto& c : cases) {
    zone z(c.tz);
    std::int64_t t = localinstant(c.y, c.m, c.d, c.hour, c.min);
    platform::civil file = platform::localdate(t);
    EXPECT_EQ(file.year, c.y) << c.name;
    EXPECT_EQ(file.month, c.m) << c.name;
    EXPECT_EQ(file.day, c.d) << c.name;
    EXPECT_EQ(daysfrom(c.today, file), c.want) << c.name;
  }
}

TEST(FileDate, AgesAgreeWithTheLocalDateOfEveryInstant) {
  // Ages are worked out from offsets known for spans of time; each must be the age
  // of the file's own local date, also next to the zones' changes.
  static const struct {
    const char* tz;
    std::int64_t from, to, step;
  } cases[] = {
      {"America/New_York", 1262304000, 1388534400, 11231},     // 2010-2014, every ~3 hours
      {"Europe/Dublin", 1262304000, 1388534400, 11231},        // summer time is the standard
      {"Australia/Lord_Howe", 1262304000, 1388534400, 11231},  // half-hour changes
      {"Asia/Kathmandu", 1262304000, 1388534400, 11231},
      {"America/Santiago", 1662865200, 1662879600, 60},  // 2022-09-11, minute by minute
      {"America/Havana", 1647140400, 1647154800, 60},    // 2022-03-13
      {"Pacific/Apia", 1325073600, 1325332800, 600},     // 2011-12-30 was skipped
      {"UTC", 0, 200000, 997},
  };
  for (const auto& c : cases) {
    zone z(c.tz);
    for (std::int64_t t = c.from; t < c.to; t += c.step) {
      const platform::civil d = platform::localdate(t);
      ASSERT_EQ(fileage(t), daysaged(d.year, d.month, d.day)) << c.tz << " " << t;
    }
  }
}

#endif

TEST(FileDate, AgesOfRealFiles) {
  testing_board::scratch dir;
  static const struct { int days; } cases[] = {{0}, {1}, {30}, {-1}, {4000}};
  for (const auto& c : cases) {
    const std::string path = dir.path + "f" + std::to_string(c.days);
    testing_board::writefile(path, "x");
    testing_board::setage(path, c.days);
    EXPECT_EQ(fileage(testing_board::mtimeof(path)), c.days) << c.days;
  }
}

TEST(FileDate, TouchdateStampsNowWithSecondsZero) {
  testing_board::scratch dir;
  const std::string path = dir.path + "NEW.ZIP";
  testing_board::writefile(path, "upload");
  testing_board::setage(path, 400);
  const std::int64_t before = platform::now();
  ASSERT_FALSE(touchdate(testing_board::heldopen(dir.path), "NEW.ZIP"));
  const std::int64_t t = testing_board::mtimeof(path);
  EXPECT_EQ(platform::localseconds(t), 0);
  EXPECT_LE(t, before + 1);
  EXPECT_GT(t, before - 61);
  EXPECT_EQ(fileage(t), 0);
}

}  // namespace
