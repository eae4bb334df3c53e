// Putting a new listing in place once it is written to its temporary file: the
// flush, the check that the listing still holds what was read, the backup, the
// rename and the directory's flush. A placement carries all it needs, so that it
// may run on another thread while the pass goes on; it says nothing itself, its
// outcome is told by the pass.
#pragma once

#include <string>

#include "areas/write/replace.h"
#include "vfs/vfs.h"

struct placement_t {
  vfs::dirhandle own;                   // the area's directory, held by the placement
  const vfs::dirhandle* dir = nullptr;  // deathrow's, held by the run; else `own`
  std::string name;                     // the listing on disk
  std::string path;                     // the listing's path as the transcript names it
  vfs::file listing;                    // the listing read, closed before the rename
  vfs::file temp;                       // the new listing, written, not yet flushed
  std::string seen;                     // the listing's bytes as read
  platform::fileinfo read;              // the listing as read
  std::error_code written;              // writing the new listing failed so
  madelisting_t made;
  // Its outcome: how it ended, for what reason, and the notes of an owner that
  // could not be kept and of lines carried from the old listing.
  place_t how = place_t::done;
  std::string reason;
  std::string notowned;
  std::string carried;

  const vfs::dirhandle& where() const { return dir != nullptr ? *dir : own; }
};

// Puts `p`'s new listing in place, or leaves the old one and says in `p` why.
// Uploads the board software appended meanwhile go behind the new listing; a
// listing changed in any other way is left for the next run.
void place(placement_t& p);
