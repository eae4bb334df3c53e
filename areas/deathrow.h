// Deathrow: what earlier passes changed on the board, the rules of deathrow's
// listing and names, the transfers into and out of it, and replacing listings.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "areas/listing.h"

// What earlier passes would have changed on the board by now. A run's passes see
// the board itself and keep this empty; a preview fills it in as it foresees the
// moves and the new listings, so that later passes see what a run's would.
struct boardview_t {
  struct arrival_t {
    std::string dir;   // where the file would be now
    std::string name;  // its name there
    std::string path;  // where it still is
  };
  std::vector<arrival_t> arrived;
  // Listings rewritten by then: (directory, the new listing's bytes).
  std::vector<std::pair<std::string, std::string>> listings;
  std::string appended;  // lines deathrow's listing would have gained, CR LF ends
  // Files stamped by then: (where the file is, its new last write).
  std::vector<std::pair<std::string, std::int64_t>> stamps;
};
// Gives `info` of the file at `path` the date a pass would have stamped it with.
void restamp(const boardview_t& view, const std::string& path, platform::fileinfo& info);

// Whether `text` (a listing's bytes up to where its text ends) already ends, at the
// start of a line, with exactly `block`: what a move stopped half-way left behind.
bool endswithblock(std::string_view text, std::string_view block);
// The bytes a move appends to deathrow's listing for `e`, in the line ends `style`
// of the listing it goes into.
std::string deathrowblock(const fl_t& e, platform::lineend style);
// Whether a listing has a line naming `name`, exactly, in any of the ways a line
// names its file.
bool listsname(std::string_view bytes, const std::string& name);
// Deathrow's listing with the lines appended by the view's moves.
std::string withappended(std::string bytes, std::string_view appended);
// Whether `a` and `b` are two files holding the same bytes under the same date: the
// copy of an interrupted move that landed before its original could be removed.
// One file under two names (or one name written two ways) is never that.
bool identical(const std::string& a, const std::string& b);
// Sets `path` to where the file `dir``name` is to be looked at in the view: where
// an arrival still is, or else that path itself. False for a file that has left.
bool whereis(const boardview_t& view, const std::string& dir, const std::string& name,
             std::string& path);
// The names in `dir` with those that arrived there in the view (some may have left;
// whereis tells); the error of a directory that could not be read to its end.
std::error_code namesin(const boardview_t& view, const std::string& dir,
                        std::vector<std::string>& names);
// Whether the name `name` is taken in `dir` in the view.
bool nametaken(const boardview_t& view, const std::string& dir, const std::string& name);
// Whether `a` and `b` (empty: the current directory) are one directory however they
// are spelt (`./DR/`, `DR//`, a link, another case): by the file system's identity,
// or by the spelling where the system gives none.
bool samedirectory(const std::string& a, const std::string& b);
// The name of a file in `dir`, in the view, that differs from `name` only in the
// case of a-z; empty when there is none. Deathrow never takes in such a twin, so
// that no file system, folding case or not, makes one file of the two. `error`:
// the directory could not be read.
std::string casetwin(const boardview_t& view, const std::string& dir, const std::string& name,
                     std::error_code& error);
// Whether moving the file at `from` into `dir` as `name` must fail: the name is
// taken there in any case, and not by an identical copy of it.
bool movefails(const boardview_t& view, const std::string& from, const std::string& dir,
               const std::string& name);

// What a rescue from another file system that stopped half-way left in the area
// `dir`, as the view sees the board. Its copy is noted only once it is whole and
// flushed, and its original in deathrow is removed only after that:
//   none:       no copy and no note;
//   stale:      a copy with no note (or a torn one), or one whose original deathrow
//               still holds, or one that is already in place under `name`: removed;
//   noted:      a note alone, its copy in place: removed;
//   whole:      the only whole copy of `name`, to be renamed into place;
//   taken:      a whole copy of `name`, a name the area has in some case by now;
//   unreadable: the copy or the note cannot be looked at (`error`).
// The last two are left for the sysop.
enum class leftcopy_t { none, stale, noted, whole, taken, unreadable };
leftcopy_t leftcopy(const boardview_t& view, const std::string& dir, const std::string& deathrowdir,
                    std::string& name, std::error_code& error);
// The bytes of the note that names a rescue's copy `name`.
std::string copynote(const std::string& name);

// Transfers.
// Deathrow's listing, opened by an ordinary area's pass for appending.
struct deathrowlisting {
  platform::file f;
  std::string path;
  bool checked = false;                               // its end has been mended
  bool needbreak = false;                             // its last line lacks a line end
  platform::lineend style = platform::lineend::crlf;  // how it ends its lines
  // The names deathrow holds, read at the pass's first move and kept up to date by
  // its moves, so that a case twin is found without reading the directory per move.
  std::vector<std::string> held;
  bool heldread = false;
  std::error_code helderror;  // the directory could not be read to its end
};

// Opens the listing `bbs` of `d` for appending, never through a link; when `create`
// is set, one that is not there is made holding the marker line (deathrow's).
std::error_code opendeathrowlisting(const platform::dirhandle& d, const std::string& bbs,
                                    deathrowlisting& log, bool create);
// Moves the entry's file from the area `from` into deathrow `to` and appends its
// line to `log`. False, with everything as it was, when the move cannot be made.
bool movefile(const fl_t& fnode, const platform::dirhandle& from, const platform::dirhandle& to,
              deathrowlisting& log);
// How a rescue's move ended: not made (everything as it was), made, or made but for
// the last rename, the whole copy left noted for the area's next pass.
enum class moved_t { no, done, noted };
// Moves the entry's file from deathrow's directory `from` back into the area
// `to`, its lines appended to the area's listing `log` first. Across file
// systems the file is at every step under its name in one place, or whole and noted
// under kCopyName.
moved_t bringback(const fl_t& fnode, const platform::dirhandle& from, const platform::dirhandle& to,
                  deathrowlisting& log);
// Settles what a rescue stopped half-way left in the area `d` (see leftcopy),
// saying what it did; false, having said why, when the area is to be left as it is.
bool settleleft(const platform::dirhandle& d, const std::string& deathrowdir);
// Deletes the entry's file from deathrow's directory `d`; false when it could not
// be deleted.
bool killfile(const fl_t& fnode, const platform::dirhandle& d);

// Replacing files; each works on names in held directories.
// Copies the plain file `from` in `fromdir` to `to` in `todir` (a leftover there
// removed first, the copy made under a name no one holds) and flushes the copy to
// disk; the copy gets the original's last-write time when `keeptime` is set.
// `drift`, where given, receives how far the copy's date, read back, is from the
// original's.
std::error_code copyfile(const platform::dirhandle& fromdir, const std::string& from,
                         const platform::dirhandle& todir, const std::string& to, bool keeptime,
                         std::int64_t* drift = nullptr);
// Puts the finished listing kTempName of `d` in place as its listing `bbs` (FILES.BBS
// as the directory spells it), keeping the previous one as its backup (FILES.BAK,
// spelt alike). The listing is never absent, whatever happens meanwhile.
std::error_code replacelisting(const platform::dirhandle& d, const std::string& bbs);
// Puts `bytes` in place as the listing `bbs` of `d` as safely as a pass: written
// beside it and flushed, with the listing's permission bits and owner, and only while
// the listing still holds `seen` (`changed` is set when it holds something else by
// then); the old one is kept as FILES.BAK. The error of a step that failed;
// `notowned`, what to say: a listing that could not be given back to its owner, and
// lines carried from the old one (carrylate).
std::error_code rewritelisting(const platform::dirhandle& d, const std::string& bbs,
                               std::string_view seen, std::string_view bytes, bool& changed,
                               std::string& notowned);
// Bytes the board software appended to a listing that held `seen`, as lines in its
// line ends.
std::string carried(std::string_view extra, std::string_view seen);
// After the listing `bbs` of `d` was put in place: appends to it what the board
// software appended to the old one (its backup now) behind the bytes `seen` that the
// pass read, and returns what to say of that; empty when nothing was.
std::string carrylate(const platform::dirhandle& d, const std::string& bbs, std::string_view seen);
// Gives the new listing `f` the permission bits, owner and group of the listing
// `was` describes, so that the board software may still append to it. The error of
// a mode that could not be set; `said`, what to say when the owner cannot be kept.
std::error_code keepowners(const platform::file& f, const platform::fileinfo& was,
                           const std::string& path, std::string& said);
// What the listing `bbs` of `d` holds after putting a listing in place failed: the old
// listing, the new one, the old one brought back from FILES.BAK (only where
// FILES.BBS was gone), another listing put there meanwhile (left alone), or nothing.
enum class afterfail_t { old, fresh, restored, other, neither };
afterfail_t afterfailure(const platform::dirhandle& d, const std::string& bbs,
                         std::string_view oldbytes, std::string_view newbytes);
// Whether a listing still holds the bytes `seen`, or only more behind them (`extra`:
// the board software appended uploads), or changed otherwise.
enum class listingstate_t { same, appended, changed };
listingstate_t listingnow(const platform::dirhandle& d, const std::string& bbs,
                          std::string_view seen, std::string& extra);
