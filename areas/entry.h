// Listing entries, the numbers they carry, the orders they are kept in, and the
// dates of their files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/message.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "vfs/vfs.h"

// Numbers.
// Counters and sums stick at the ends of the 64-bit range instead of wrapping.
std::int64_t satadd(std::int64_t a, std::int64_t b);
std::int64_t satsub(std::int64_t a, std::int64_t b);
std::int64_t satmul(std::int64_t a, std::int64_t b);
// v1 / v2 truncated toward zero; 0 when v2 is 0.
std::int64_t avg(std::int64_t v1, std::int64_t v2);

// Entries and their orders.
// One listing line that names an existing file.
struct fl_t {
  std::string name;          // as the listing gives it (without quotes)
  std::string desc;          // counter field, description and line end
  std::int64_t age = 0;      // credited age: days old less downloads times dfactor
  std::int64_t size = 0;     // kilobytes, at least 1
  std::string diskname;      // the file's name on disk, which may differ in case from `name`
  std::int64_t daysold = 0;  // days old, before download credit (`age` has it)
  std::int64_t dnld = 0;     // download count
  bool recent = false;       // listed after the uploads marker: a new upload
  std::uint32_t line = 0;    // its line's number in the managed section, from 0
  bool quoted = false;       // the listing gives the name in double quotes
  std::string more;          // its continuation lines, each with its line end
  std::int64_t mtime = 0;    // the file's last write
  std::int64_t bytes = 0;    // the file's length (`size` is in kilobytes)
};

// Above 0 when `n1` (being inserted) belongs after `n2` under `s`.
int snode(const fl_t& n1, const fl_t& n2, sort_t s);
// Byte comparison with a-z folded to A-Z; a prefix sorts first.
int namecmp(std::string_view a, std::string_view b);
// The same orders over entries kept in one array: `seq` (indices into `entries`)
// becomes what inserting its entries in turn with insnode would make of them, in
// n log n steps instead of n squared.
void sortindices(const fl_t* entries, std::vector<std::uint32_t>& seq, sort_t s);
// Inserts index `i` where insnode would insert its entry.
void insindex(const fl_t* entries, std::vector<std::uint32_t>& order, std::uint32_t i, sort_t s);

// File dates.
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
