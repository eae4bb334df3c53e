// Files leaving an area: moved into deathrow with their listing lines, deleted
// from deathrow, or brought back from it by a rescue; and what a rescue stopped
// half-way left, settled. Each says what it did through a teller.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "areas/teller.h"

// A listing opened for appending the lines of the files that move into its
// directory.
struct appendlisting {
  vfs::file f;
  std::string name;  // in its directory
  std::string path;
  bool checked = false;                               // its end has been mended
  bool needbreak = false;                             // its last line lacks a line end
  platform::lineend style = platform::lineend::crlf;  // how it ends its lines
  // The names its directory holds, read at the first move and kept up to date by
  // the moves, so that a case twin is found without reading the directory per move.
  std::vector<std::string> held;
  bool heldread = false;
  std::error_code helderror;  // the directory could not be read to its end
};

// Opens the listing `bbs` of `d` for appending, never through a link; when `create`
// is set, one that is not there is made holding the marker line (deathrow's).
std::error_code openappend(const vfs::dirhandle& d, const std::string& bbs, appendlisting& appendto,
                           bool create);
// Moves the entry's file from the area `from` into deathrow `to` and appends its
// lines to `appendto` first, once its name is checked to hold still the file looked up.
// Anything but done leaves everything as it was.
move_t movefile(const entry_t& e, const vfs::dirhandle& from, const vfs::dirhandle& to,
                appendlisting& appendto, teller_t& tell);
// How a rescue's move ended: not made (everything as it was), made, or made but for
// the last rename, the whole copy left noted for the area's next pass.
enum class broughtback_t { no, done, noted };
// Moves the entry's file from deathrow's directory `from` back into the area `to`,
// its lines appended to the area's listing `appendto` first. Across file systems the
// file is at every step under its name in one place, or whole and noted under
// kCopyName.
broughtback_t bringback(const entry_t& e, const vfs::dirhandle& from, const vfs::dirhandle& to,
                        appendlisting& appendto, teller_t& tell);
// Settles what a rescue stopped half-way left in the area `d` (see leftcopy); false
// when the area is to be left as it is. `changed` is set when it changed a name there.
bool settleleft(const vfs::dirhandle& d, const vfs::dirhandle& deathrow, teller_t& tell,
                bool& changed);
// Deletes the entry's file from deathrow's directory `d`, once its name is checked to
// hold still the file looked up.
move_t killfile(const entry_t& e, const vfs::dirhandle& d, teller_t& tell);
