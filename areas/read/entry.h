// A listing entry: one line that names an existing file, with its file's facts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "areas/read/arith.h"
#include "platform/message.h"
#include "settings/settings.h"

// One listing line that names an existing file. Its texts are views into one block
// that outlives the entry: the listing's bytes as read, where the line stands there
// as the entry gives it, or else a copy made for it (settext). A block holds, from
// `base`: the name (behind a double quote when `quoted`), the text at `descat`, one
// line end of `eol` bytes, the continuation lines, and where `folded` the name on
// disk, as long as the listed name.
// What the look-up keeps of an entry's line while it runs, where the entry's days
// go once it is aged: its line's number in the managed section, from 0, the
// look-up's own record of the line, and the look-up's number for its file's file
// system, from 1 (0: none told), which with `fileid` is the file's identity.
struct looking_t {
  std::uint32_t line = 0;
  std::uint16_t volume = 0;
  std::uint8_t found = 0;
};

struct entry_t {
  const char* base = "";
  std::uint32_t namelen : 24 = 0;  // a listed name is never near 16 MiB
  std::uint32_t eol : 2 = 0;       // the bytes between the text and the continuation lines
  std::uint32_t quoted : 1 = 0;    // the listing gives the name in double quotes
  std::uint32_t recent : 1 = 0;    // listed after the uploads marker: a new upload
  std::uint32_t folded : 1 = 0;    // its file's name differs in case from the listed name
  // The look-up's marks while it runs: a later line below the uploads marker names its
  // file (a re-upload, whose line stands instead); it took an earlier line's file so.
  std::uint32_t replaced : 1 = 0;
  std::uint32_t replacing : 1 = 0;
  std::uint32_t descat = 0;
  std::uint32_t desclen = 0;
  std::uint32_t morelen = 0;
  std::int64_t age = 0;  // credited age: days old less downloads times dfactor
  // Until the entry is aged, `look`; then `daysold`, its days old before download
  // credit (`age` has it). Either is written whole before it is read.
  union {
    looking_t look{};
    std::int64_t daysold;
  };
  std::int64_t dnld = 0;     // download count
  std::int64_t mtime = 0;    // the file's last write
  std::int64_t bytes = 0;    // the file's length
  std::uint64_t fileid = 0;  // the file's number on its file system, as looked up

  // The name as the listing gives it, without quotes.
  std::string_view name() const { return {base + quoted, namelen}; }
  // The counter field and description, without a line end.
  std::string_view desc() const { return {base + descat, desclen}; }
  // The continuation lines, each but the last followed by its line end (LF, or CR
  // LF); a CR stands nowhere else.
  std::string_view more() const { return {base + moreat(), morelen}; }
  // The file's name on disk, which may differ in case from the listed name.
  std::string_view diskname() const {
    return folded ? std::string_view(base + moreat() + morelen, namelen) : name();
  }
  // Kilobytes, at least 1.
  std::int64_t kilobytes() const { return std::max<std::int64_t>(1, bytes / 1024); }
  // How many continuation lines it has.
  std::size_t morelines() const {
    const std::string_view m = more();
    return m.empty() ? 0 : static_cast<std::size_t>(std::count(m.begin(), m.end(), '\n')) + 1;
  }

 private:
  std::size_t moreat() const { return std::size_t{descat} + desclen + eol; }
};

// Text kept for entries that view it, in chunks that never move, until let go.
class textpool {
 public:
  // Room for `n` characters.
  char* room(std::size_t n);
  // Lets go of all the text: the entries that viewed it are done with.
  void letgo();

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0;  // of the last chunk
  std::size_t size_ = 0;  // the last chunk's size
};

// Gives `e` a block of its own in `pool` holding these texts; `more` as entry_t::more
// has it (CR-less lines joined by LF do), `disk` empty or as long as `name`.
void settext(entry_t& e, textpool& pool, std::string_view name, std::string_view desc,
             std::string_view more, std::string_view disk = {});
