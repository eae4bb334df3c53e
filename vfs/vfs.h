// The file system as a pass, adopt and a rescue see it: one interface for every
// operation they make, on names in held directories and on open files. The disk
// implements it (vfs/disk.h), and so does a foreseen file system that keeps
// every change in memory (vfs/foreseen.h), which is how a preview runs the run's
// own code. Tests wrap either (vfs/wrapper.h forwards every call) to inject faults
// (vfs/faulty.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace vfs {

class filesystem;

// A directory held open by a file system. Its names are reached relative to it, so
// that its path is never walked again: a directory swapped for a link meanwhile
// changes nothing.
struct dirhandle {
  filesystem* fs = nullptr;
  std::string path;          // with its separator; empty: the current directory
  platform::dirhandle disk;  // the disk's handle, where the file system has one
  std::size_t node = 0;      // the file system's own number for it
};

// An open file, closed when it goes out of scope; writers call closefile() to see
// whether the close succeeded.
struct file {
  filesystem* fs = nullptr;
  platform::file disk;   // the disk's handle, where the file system has one
  std::size_t node = 0;  // the file system's own number for it; 0: none
  std::int64_t pos = 0;
  bool appending = false;
  file() = default;
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  file(file&& other) noexcept;
  file& operator=(file&& other) noexcept;
  ~file() = default;
};

// Every operation takes the handles it works on; the modes are the platform's.
class filesystem {
 public:
  virtual ~filesystem() = default;
  // Holds the directory `path`; where it cannot be held, `d` still reaches its names
  // by path, and the error says why.
  virtual std::error_code opendir(const std::string& path, dirhandle& d) = 0;
  virtual std::error_code list(const dirhandle& d, std::vector<std::string>& names) = 0;
  // What is at the name itself: a symbolic link is described, not followed.
  virtual std::error_code stat(const dirhandle& d, const std::string& name,
                               platform::fileinfo& info) = 0;
  virtual std::error_code open(const dirhandle& d, const std::string& name, platform::openmode mode,
                               file& f) = 0;
  virtual std::error_code remove(const dirhandle& d, const std::string& name) = 0;
  // Without replacing, or atomically replacing when `replace` is set; fails with
  // cross_device_link between two file systems.
  virtual std::error_code rename(const dirhandle& from, const std::string& a, const dirhandle& to,
                                 const std::string& b, bool replace) = 0;
  // Gives the file `from` the second name `to`; fails when `to` exists.
  virtual std::error_code link(const dirhandle& d, const std::string& from,
                               const std::string& to) = 0;
  // Sets the last write of what is at the name itself.
  virtual std::error_code stamp(const dirhandle& d, const std::string& name,
                                std::int64_t mtime) = 0;
  virtual std::error_code syncdir(const dirhandle& d) = 0;

  // Reads at the file's position, or at `offset` without moving it.
  virtual std::error_code read(file& f, char* buf, std::size_t n, std::size_t& got) = 0;
  virtual std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                                 std::size_t& got) = 0;
  // Writes all of `data` at the position (at the end, for a file opened to append).
  virtual std::error_code write(file& f, std::string_view data) = 0;
  virtual std::error_code seekend(file& f, std::int64_t& length) = 0;
  virtual std::error_code truncate(file& f, std::int64_t length) = 0;
  virtual std::error_code sync(file& f) = 0;
  virtual std::error_code close(file& f) = 0;
  virtual std::error_code statfile(const file& f, platform::fileinfo& info) = 0;
  // Sets the last write alone, or with the access time (`both`).
  virtual std::error_code settimes(file& f, std::int64_t mtime, bool both) = 0;
  virtual std::error_code setmode(file& f, std::uint32_t mode) = 0;
  // As platform::keepowner.
  virtual std::error_code keepowner(file& f, const platform::fileinfo& like, bool& owned) = 0;
  // Whether the file's file system keeps dates only to two seconds (FAT).
  virtual bool coarsedates(const file& f) = 0;
  // Copies the bytes of `in` into the new, empty file `out`, holes kept as holes.
  virtual std::error_code copydata(const file& in, file& out) = 0;
  // Whether the two files hold the same bytes, holes reading as zeros.
  virtual std::error_code samedata(const file& a, const file& b, bool& same) = 0;
};

// The calls, on the file system each handle belongs to.
inline std::error_code listdir(const dirhandle& d, std::vector<std::string>& names) {
  return d.fs->list(d, names);
}
inline std::error_code statat(const dirhandle& d, const std::string& name,
                              platform::fileinfo& info) {
  return d.fs->stat(d, name, info);
}
inline std::error_code openin(const dirhandle& d, const std::string& name, platform::openmode mode,
                              file& f) {
  return d.fs->open(d, name, mode, f);
}
inline std::error_code removein(const dirhandle& d, const std::string& name) {
  return d.fs->remove(d, name);
}
inline std::error_code renamein(const dirhandle& from, const std::string& a, const dirhandle& to,
                                const std::string& b, bool replace) {
  return from.fs->rename(from, a, to, b, replace);
}
inline std::error_code linkin(const dirhandle& d, const std::string& from, const std::string& to) {
  return d.fs->link(d, from, to);
}
inline std::error_code stampin(const dirhandle& d, const std::string& name, std::int64_t mtime) {
  return d.fs->stamp(d, name, mtime);
}
inline std::error_code syncdir(const dirhandle& d) { return d.fs->syncdir(d); }

// The file calls; a file that was never opened fails them all.
std::error_code readbytes(file& f, char* buf, std::size_t n, std::size_t& got);
std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                       std::size_t& got);
std::error_code writebytes(file& f, std::string_view data);
std::error_code seekend(file& f, std::int64_t& length);
std::error_code truncatefile(file& f, std::int64_t length);
std::error_code syncfile(file& f);
// Closes `f` and reports a failed close, which can be the first sign of a lost write.
std::error_code closefile(file& f);
std::error_code statfile(const file& f, platform::fileinfo& info);
std::error_code setmtime(file& f, std::int64_t mtime);
std::error_code settimes(file& f, std::int64_t mtime);
std::error_code setmode(file& f, std::uint32_t mode);
std::error_code keepowner(file& f, const platform::fileinfo& like, bool& owned);
bool coarsedates(const file& f);
// The file system's copydata and samedata; both files are of one file system.
std::error_code copydata(const file& in, file& out);
std::error_code samedata(const file& a, const file& b, bool& same);

// A file's bytes from its start to its end, whatever its position.
std::error_code readall(const file& f, std::string& bytes);
// The error of a file that kept changing while it was read; its message says so.
std::error_code unsettled();
// The most a listing may hold: over three times the largest board's largest area. A
// larger file (a sparse one, maybe, that costs its maker nothing) is never read
// whole: readsettled fails with toolarge() before reading it.
inline constexpr std::int64_t kMostListingBytes = std::int64_t{64} << 20;
std::error_code toolarge();
// The error of a listing that has another name too (a hard link), which may be any
// file of the machine: never read into a listing, nor written through.
std::error_code secondname();
// The error of a listing whose lines are too many for its size to be read.
std::error_code toomanylines();
// readall, of a file no larger than kMostListingBytes, known to have read a file that
// did not change meanwhile: its size and change time the same before and after, and
// as many bytes read as it has. A file
// rewritten while it is read is read again, a few times, and then fails with
// unsettled(): a half-read listing is never taken for the listing.
// `info`, where given, receives the file as it was read.
std::error_code readsettled(const file& f, std::string& bytes, platform::fileinfo* info = nullptr);
// The bytes of the plain file `name` in `d`, never read through a symbolic link, as
// readsettled reads them.
std::error_code readall(const dirhandle& d, const std::string& name, std::string& bytes);

}  // namespace vfs
