// A listing entry: one line that names an existing file, with its file's facts.
#pragma once

#include <cstdint>
#include <string>

#include "areas/arith.h"
#include "areas/filedate.h"
#include "platform/message.h"
#include "settings/settings.h"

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
