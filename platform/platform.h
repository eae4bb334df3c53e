// The program's whole contact with the operating system. Every call that touches
// files, the clock or the console lives behind these functions; one source file per
// system implements them. Errors come back as one std::error_code, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

#ifdef _WIN32
using handle_t = void*;  // a Win32 HANDLE
inline const handle_t kNoHandle = nullptr;
#else
using handle_t = int;  // a file descriptor
inline constexpr handle_t kNoHandle = -1;
#endif

// The separator a directory path ends with; on Windows `/` counts as one too.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
inline bool isseparator(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char kSeparator = '/';
inline bool isseparator(char c) { return c == '/'; }
#endif

// Whether the system's own names tell a-z from A-Z apart: Windows does not.
#ifdef _WIN32
inline constexpr bool kNamesFoldCase = true;
#else
inline constexpr bool kNamesFoldCase = false;
#endif

// Where the file name of `path` starts: just after its last separator.
inline std::size_t namestart(std::string_view path) {
  std::size_t cut = path.size();
  while (cut > 0 && !isseparator(path[cut - 1])) --cut;
  return cut;
}

// An open file, closed when it goes out of scope. Writers call closefile() to see
// whether the close succeeded; the destructor only closes what is still open.
struct file {
  handle_t fd = kNoHandle;
  file() = default;
  explicit file(handle_t d) : fd(d) {}
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  file(file&& other) noexcept : fd(other.fd) { other.fd = kNoHandle; }
  file& operator=(file&& other) noexcept;
  ~file();
};

// Every mode but `read` opens only a plain file at the name itself: never through a
// symbolic link, never a pipe or device (those fail with notplain()).
enum class openmode {
  read,       // existing file, reading only; links followed (CONFIG.AC)
  readplain,  // existing plain file, reading only
  readwrite,  // existing plain file, reading and writing
  create,     // a new file, reading and writing, mode 0600 until given its own; fails
              // with file_exists when anything stands at the name, a link included
  append,     // existing plain file, reading and appending: on POSIX every write goes to
              // its end; on Windows the caller goes there first (seekend)
};

// The error of a name that is a symbolic link, pipe, device or directory where a
// plain file is wanted; its message is "not a plain file".
std::error_code notplain();

// What a run needs to know of an open file.
struct fileinfo {
  bool regular = false;      // a plain file, not a directory, device or pipe
  bool directory = false;    // a directory (never through a symbolic link)
  std::int64_t length = 0;   // bytes
  std::int64_t mtime = 0;    // last write, seconds since 1970-01-01 00:00 UTC
  std::uint64_t volume = 0;  // with `index`, tells whether two names are one file
  std::uint64_t index = 0;
  std::uint32_t mode = 0;   // permission bits, where the system has them
  std::int64_t owner = -1;  // its user and group, where the system has them
  std::int64_t group = -1;
  std::uint64_t links = 1;  // the names it has, where the system tells
  // When its bytes or attributes last changed, in the system's finest unit; a
  // rewrite in place changes it even where the size and date stay.
  std::int64_t changed = 0;
};

// A date on the local calendar.
struct civil {
  std::int64_t year = 0;
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int second = 0;  // of the day, from local midnight; 0 where only the date is meant
};

// Opens `path`; an empty path names nothing. Never follows into a pipe's wait: a
// pipe or device is opened without blocking so the caller can refuse it.
std::error_code openfile(const std::string& path, openmode mode, file& f);
// Closes `f` and reports a failed close, which can be the first sign of a lost write.
std::error_code closefile(file& f);
std::error_code statfile(const file& f, fileinfo& info);
// What is at `path` itself: a symbolic link is described, not followed, and so is
// never a plain file. Nothing is opened, so a pipe or device cannot react.
std::error_code statpath(const std::string& path, fileinfo& info);
// What `path` leads to, symbolic links followed, with the identity (`volume` and
// `index`) of a directory too, so that two spellings of one place can be told.
std::error_code statfollow(const std::string& path, fileinfo& info);
// A directory held open, so that names in it are looked up without walking its path
// again each time.
struct dirhandle {
  file f;            // the open directory where the system has such handles
  std::string path;  // its path, with its separator; empty: the current directory
};
std::error_code opendirectory(const std::string& dir, dirhandle& d);
// statpath of the name `name` in the directory `d`.
std::error_code statat(const dirhandle& d, const std::string& name, fileinfo& info);
// The calls below work on the name `name` in the held directory `d`, relative to its
// handle, so that the directory's path is never walked again: a directory swapped
// for a link meanwhile changes nothing. Where the system holds no handle, by path.
std::error_code openin(const dirhandle& d, const std::string& name, openmode mode, file& f);
std::error_code removein(const dirhandle& d, const std::string& name);
// renamenoreplace, or renamereplace when `replace` is set, from one held directory
// to another.
std::error_code renamein(const dirhandle& from, const std::string& a, const dirhandle& to,
                         const std::string& b, bool replace);
// Gives the file `from` in `d` the second name `to` there; fails when `to` exists.
std::error_code linkin(const dirhandle& d, const std::string& from, const std::string& to);
// stamppath of the name in `d`.
std::error_code stampin(const dirhandle& d, const std::string& name, std::int64_t mtime);
std::error_code syncdir(const dirhandle& d);
std::error_code listdir(const dirhandle& d, std::vector<std::string>& names);
// Sets the last-write time of what is at `path` itself, leaving the access time
// alone; a symbolic link put there meanwhile is stamped, not its target.
std::error_code stamppath(const std::string& path, std::int64_t mtime);
// Reads up to `n` bytes at the current position; `got` 0 means end of file.
std::error_code readbytes(const file& f, char* buf, std::size_t n, std::size_t& got);
// Reads up to `n` bytes at `offset` without moving the position.
std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                       std::size_t& got);
// Writes all of `data` at the end of what was written before (or appended).
std::error_code writebytes(const file& f, std::string_view data);
// Writes all of `data` at `offset`, leaving the position alone.
std::error_code writeat(const file& f, std::int64_t offset, std::string_view data);
// The first stretch of `f` at or after `from` that holds data, [start, end): a hole
// (what a sparse file skips) before it reads as zeros and takes no room. Where the
// file system tells no holes, all of [from, length) is data; past the last data,
// start and end are the length. May move the position.
std::error_code datastretch(const file& f, std::int64_t from, std::int64_t& start,
                            std::int64_t& end);
// Copies the bytes of `in` into the empty file `out`, holes kept as holes: only the
// data is read and written, so a sparse file costs its copy no more than it holds.
std::error_code copydata(const file& in, const file& out);
// Whether `a` and `b` hold the same bytes, holes reading as zeros; reads only the
// stretches either holds data in.
std::error_code samedata(const file& a, const file& b, bool& same);
std::error_code seekend(const file& f, std::int64_t& length);
std::error_code truncatefile(const file& f, std::int64_t length);
// Flushes the file's data to the disk.
std::error_code syncfile(const file& f);
// Whether the file system `f` is on keeps dates only to two seconds (FAT: vfat,
// msdos, exfat), so that a copy's date may differ from its original's.
bool coarsedates(const file& f);
// What the file system under the directory `f` keeps, each fact told on its own, in
// one look at the file system.
struct fsfacts {
  bool twoseconds = false;  // dates to two seconds, as coarsedates tells
  bool secondnames = true;  // a file can be given a second name (a hard link): not on FAT
  // A name found in any case of a-z: Windows always; on POSIX FAT, and a directory
  // that folds case (ext4's casefold).
  bool folds = false;
};
fsfacts factsof(const file& f);
// Sets the last-write time through the handle, leaving the access time alone.
std::error_code setmtime(const file& f, std::int64_t mtime);
// Sets both times, as a copy that must look like its original needs.
std::error_code settimes(const file& f, std::int64_t atime, std::int64_t mtime);

// The permission bits a file the program makes for itself gets: 0666 less the umask.
std::uint32_t newfilemode();
// Sets the permission bits of `f`.
std::error_code setmode(const file& f, std::uint32_t mode);

// Gives `f` the permission bits, owner and group of the file `like` describes, as
// far as this process may. `owned` is false when the owner could not be set: only
// root gives a file to another user. A group the process is not in stays as it is.
std::error_code keepowner(const file& f, const fileinfo& like, bool& owned);
// Whether the process runs as the superuser, who can be led to write anywhere.
bool isroot();
// Whether the kernel keeps users from giving files they cannot write a second name
// (Linux: fs.protected_hardlinks 1). Where it does not, a board's user can link any
// file of the machine into the board. False where it cannot be told on Linux.
bool hardlinksguarded();
// Where a root run could be redirected on the way to `path` (empty: the current
// directory): the first directory on the way that another user may change, or a link
// or directory standing in one that is not root's (`culprit`, `owner` its user).
// Every directory the path passes through counts, links followed, and the
// directories their targets pass through; the last one itself only when
// `lastalso` is set. Empty when nobody but root can redirect it.
std::string redirectable(const std::string& path, bool lastalso, std::int64_t& owner);
// The name of the user `owner`, or its number where it has no name.
std::string username(std::int64_t owner);

// Renames without ever replacing: fails with file_exists when `to` exists and with
// cross_device_link when the two are on different file systems.
std::error_code renamenoreplace(const std::string& from, const std::string& to);
// Renames, atomically replacing `to` when it exists.
std::error_code renamereplace(const std::string& from, const std::string& to);
// Gives the file `from` the second name `to`; fails when `to` exists.
std::error_code linkfile(const std::string& from, const std::string& to);
std::error_code removefile(const std::string& path);
// Flushes a directory's entries to disk; an empty path is the current directory.
std::error_code syncdir(const std::string& dir);
// The names in a directory (without "." and ".."); empty path: current directory.
std::error_code listdir(const std::string& dir, std::vector<std::string>& names);
// Takes an advisory lock on `f` that lasts until it is closed, without waiting:
// `taken` is false while another process holds one.
std::error_code trylockfile(const file& f, bool& taken);

// The current time, seconds since 1970-01-01 00:00 UTC.
std::int64_t now();
// The local calendar date of an instant under the local time zone rules.
civil localdate(std::int64_t t);
// The seconds field (0-60) of an instant's local time of day.
int localseconds(std::int64_t t);

// Writes to standard output. Failures are ignored: a closed pipe or a full log disk
// must not stop the maintenance half-way.
void say(std::string_view text);
// Writes to standard error, failures ignored likewise.
void complain(std::string_view text);
// What say() writes while it is held: kept to be written later, or dropped. `lost`
// when memory ran out keeping it: what was kept is whole up to there.
struct heldtext {
  bool keep = true;
  bool lost = false;
  std::string text;
  std::vector<std::size_t> ends;  // where each piece said ends in `text`
};
// Holds what say() writes in `into` from now on; nullptr writes again. The preview
// holds its passes' words to print its summary of them first.
void holdsay(heldtext* into);
// Says what was held in `held`, in the pieces it was said in.
void sayheld(const heldtext& held);
// Takes `text` into the held text, if say() is held; false when it is not.
bool heldaside(std::string_view text);
// Process set-up before anything else runs.
void startup();
// Ends the process at once with `status`.
[[noreturn]] void exitnow(int status);

}  // namespace platform
