// What a rescue from another file system that stopped half-way left in an area, and
// whether two names hold one file's identical copies.
#pragma once

#include <string>
#include <system_error>

#include "vfs/vfs.h"

// What a rescue that stopped half-way left in the area `d`. Its copy is noted only
// once it is whole and flushed, and its original in deathrow is removed only after
// that:
//   none:       no copy and no note;
//   stale:      a copy with no note (or a torn one), or one whose original deathrow
//               still holds, or one that is already in place under `name`: removed;
//   noted:      a note alone, its copy in place: removed;
//   whole:      the only whole copy of `name`, to be renamed into place;
//   taken:      a whole copy of `name`, a name the area has in some case by now;
//   unreadable: the copy or the note cannot be looked at (`error`, `name` the one).
// The last two are left for the sysop.
enum class leftcopy_t { none, stale, noted, whole, taken, unreadable };
leftcopy_t leftcopy(const vfs::dirhandle& d, const vfs::dirhandle& deathrow, std::string& name,
                    std::error_code& error);
// The bytes of the note that names a rescue's copy `name`.
std::string copynote(const std::string& name);

// Whether `a` in `ad` and `b` in `bd` are two files holding the same bytes under the
// same date: the copy of an interrupted move that landed before its original could
// be removed. One file under two names (or one name written two ways) is never that.
bool identical(const vfs::dirhandle& ad, const std::string& a, const vfs::dirhandle& bd,
               const std::string& b);
