// Replacing files: copies made under a name no one holds, and a listing put in
// place so that FILES.BBS is at every instant the whole old listing or the whole
// new one. Each works on names in held directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "vfs/vfs.h"

// Copies the plain file `from` in `fromdir` to `to` in `todir` (a leftover there
// removed first, the copy made under a name no one holds) and flushes the copy to
// disk; the copy gets the original's last-write time when `keeptime` is set.
// `drift`, where given, receives how far the copy's date, read back, is from the
// original's.
std::error_code copyfile(const vfs::dirhandle& fromdir, const std::string& from,
                         const vfs::dirhandle& todir, const std::string& to, bool keeptime,
                         std::int64_t* drift = nullptr);
// Puts the finished listing kTempName of `d` in place as its listing `bbs` (FILES.BBS
// as the directory spells it), keeping the previous one as its backup (FILES.BAK,
// spelt alike). The listing is never absent, whatever happens meanwhile.
std::error_code replacelisting(const vfs::dirhandle& d, const std::string& bbs);
// What the board software appended to a listing while its new one was written: the
// old listing's bytes as last seen, where it appended any (else empty), and the
// lines carried behind the new one.
struct lateuploads_t {
  std::string seen;
  std::string lines;
  platform::fileinfo was;  // the listing as last looked at, before it became the backup
  // The listing as the pass read it, then as last compared: its change time, where
  // known, tells a rewrite of the same bytes.
  platform::fileinfo read;
};
// Ends the new listing written into `temp` (`written`: the error of that), made as
// kTempName beside the listing `bbs` of `d`: flushes it with the listing's permission bits and
// owner, and closes it. With `carry`, lines the board software appends meanwhile behind the bytes
// `seen` are carried behind it (`late` says which); a listing that changed
// otherwise, or at all without `carry`, is `changed`, and nothing more is done.
// `notowned`: what to say of an owner that could not be kept.
std::error_code endlisting(const vfs::dirhandle& d, const std::string& bbs, vfs::file& temp,
                           std::error_code written, std::string_view seen, bool carry,
                           lateuploads_t& late, bool& changed, std::string& notowned);
// Puts `bytes` in place as the listing `bbs` of `d` as safely as a pass: written
// beside it and flushed, with the listing's permission bits and owner, and only while
// the listing still holds `seen` (`changed` is set when it holds something else by
// then); the old one is kept as FILES.BAK. The error of a step that failed;
// `notowned`, what to say: a listing that could not be given back to its owner, and
// lines carried from the old one (carrybackuploads).
std::error_code rewritelisting(const vfs::dirhandle& d, const std::string& bbs,
                               std::string_view seen, std::string_view bytes, bool& changed,
                               std::string& notowned);
// Bytes the board software appended to a listing that held `seen`, as lines in its
// line ends.
std::string carried(std::string_view extra, std::string_view seen);
// After the listing `bbs` of `d` was put in place: appends to it what the board
// software appended to the old one (its backup now) behind the bytes `seen` that the
// pass read, and returns what to say of that; empty when nothing was.
// Only a backup that is still the file `was` describes is read.
std::string carrybackuploads(const vfs::dirhandle& d, const std::string& bbs, std::string_view seen,
                             const platform::fileinfo& was);
// Gives the new listing `f` the permission bits, owner and group of the listing
// `was` describes, so that the board software may still append to it. The error of
// a mode that could not be set; `said`, what to say when the owner cannot be kept.
std::error_code keepowners(vfs::file& f, const platform::fileinfo& was, const std::string& path,
                           std::string& said);
// A new listing's length and a hash of its bytes, eight at a time, kept as it is
// written: what is enough to tell it again in FILES.BBS after a failure, without
// making it a second time. Pieces hash as their bytes do whole.
struct madelisting_t {
  std::uint64_t length = 0;
  std::uint64_t hash = 14695981039346656037u;
  std::uint64_t word = 0;  // the bytes past the last whole eight
  void add(std::string_view bytes);
  bool is(std::string_view bytes) const;
  // The hash with the bytes past the last whole eight.
  std::uint64_t sum() const;
};

// How putting the new listing in place ended: in place; not written; the listing
// changed meanwhile; not replaced, and it holds the old listing, the new one, the
// old one brought back, another one put there meanwhile, or neither.
enum class place_t { done, writefailed, changed, old, fresh, restored, other, neither };
// What the listing `bbs` of `d` holds after putting a listing in place failed: the old
// listing, the new one, the old one brought back from FILES.BAK (only where
// FILES.BBS was gone), another listing put there meanwhile (left alone), or nothing.
place_t afterfailure(const vfs::dirhandle& d, const std::string& bbs, std::string_view oldbytes,
                     const madelisting_t& made);
// Whether a listing still holds the bytes `seen`, or only more behind them (`extra`:
// the board software appended uploads: whole lines behind a whole last line, no
// marker line nor uploads marker among them), or changed otherwise.
enum class listingstate_t { same, appended, changed };
// `read`, where its change time is known, is the listing as `seen` was read: the same
// bytes written since are a change. `now` receives the listing as compared.
listingstate_t listingnow(const vfs::dirhandle& d, const std::string& bbs, std::string_view seen,
                          std::string& extra, const platform::fileinfo& read = {},
                          platform::fileinfo* now = nullptr);
