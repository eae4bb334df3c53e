// Files' ages in calendar days, and stamping a new upload with the current time.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "vfs/vfs.h"

// Days from the file's date to today: the difference of the two calendar dates.
std::int64_t daysfrom(const platform::civil& today, const platform::civil& file);
// Days from the given date to today's local date.
std::int64_t daysaged(std::int64_t year, int month, int day);
// Days old of a file last written at `mtime`.
std::int64_t fileage(std::int64_t mtime);
// File ages are worked out with the local zone's offsets from UTC as seen so far;
// whatever changes the zone (a test does) forgets them.
void forgetzone();
// Stamps the file `name` in `dir` itself (never a link's target) with the current
// time, seconds set to 0.
std::error_code touchdate(const vfs::dirhandle& dir, const std::string& name);
