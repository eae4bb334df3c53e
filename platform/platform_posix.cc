// POSIX implementation of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/platform.h"

namespace platform {
namespace {

std::error_code lasterror() { return std::error_code(errno, std::generic_category()); }

std::error_code ok() { return std::error_code(); }

// Paths with an embedded NUL would silently name a shorter path; refuse them.
bool badpath(const std::string& path) {
  return path.empty() || path.find('\0') != std::string::npos;
}

const char* dirname(const std::string& dir) { return dir.empty() ? "." : dir.c_str(); }

void fillinfo(const struct stat& st, fileinfo& info) {
  info.regular = S_ISREG(st.st_mode);
  info.directory = S_ISDIR(st.st_mode);
  info.length = static_cast<std::int64_t>(st.st_size);
  info.mtime = static_cast<std::int64_t>(st.st_mtime);
  info.volume = static_cast<std::uint64_t>(st.st_dev);
  info.index = static_cast<std::uint64_t>(st.st_ino);
  info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.owner = static_cast<std::int64_t>(st.st_uid);
  info.group = static_cast<std::int64_t>(st.st_gid);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  info.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The two times for futimens and utimensat: the access time left alone, the
// last-write time set to `mtime`.
void mtimeonly(struct timespec ts[2], std::int64_t mtime) {
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(mtime);
  ts[1].tv_nsec = 0;
}

class notplaincategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "areacull"; }
  std::string message(int) const override { return "not a plain file"; }
};

mode_t umaskbits = 022;

}  // namespace

std::error_code notplain() {
  static const notplaincategory category;
  return std::error_code(1, category);
}

file& file::operator=(file&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

file::~file() {
  if (fd >= 0) ::close(fd);
}

namespace {

// Opens `name` relative to the directory descriptor `at` (or AT_FDCWD) as `mode`
// says. Non-blocking while opening, so that a pipe planted in an area cannot hang
// the run.
std::error_code opennamed(int at, const std::string& name, openmode mode, file& f) {
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  mode_t perms = 0;
  switch (mode) {
    case openmode::read:
      flags = O_CLOEXEC | O_NONBLOCK | O_RDONLY;
      break;
    case openmode::readplain:
      flags |= O_RDONLY;
      break;
    case openmode::readwrite:
      flags |= O_RDWR;
      break;
    case openmode::create:
      // Exclusive: a leftover, a link or a pipe at the name is never written through.
      flags |= O_RDWR | O_CREAT | O_EXCL;
      perms = 0600;
      break;
    case openmode::append:
      flags |= O_RDWR | O_APPEND;
      break;
  }
  int fd;
  do {
    fd = ::openat(at, name.c_str(), flags, perms);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ELOOP && mode != openmode::read ? notplain() : lasterror();
  file opened(fd);
  if (mode != openmode::read) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return lasterror();
    if (!S_ISREG(st.st_mode)) return notplain();
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  f = std::move(opened);
  return ok();
}

// Flushes an open directory; some file systems cannot, and their entries are as
// safe as they will ever be.
std::error_code syncdirfd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOTSUP) return lasterror();
    break;
  }
  return ok();
}

// Renames without ever replacing: `y` in `fy` must not exist.
std::error_code renamenew(int fx, const std::string& x, int fy, const std::string& y) {
  if (::renameat2(fx, x.c_str(), fy, y.c_str(), RENAME_NOREPLACE) == 0) return ok();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return lasterror();
  // The file system knows no such flag: a second name, then the first removed,
  // never replaces either.
  if (::linkat(fx, x.c_str(), fy, y.c_str(), 0) != 0) {
    if (errno != EPERM && errno != ENOTSUP) return lasterror();
    // Nor hard links (FAT): look first, then rename. Only another process working
    // in the same directory at the same instant could slip in between.
    struct stat st;
    if (::fstatat(fy, y.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return std::make_error_code(std::errc::file_exists);
    }
    if (::renameat(fx, x.c_str(), fy, y.c_str()) != 0) return lasterror();
    return ok();
  }
  if (::unlinkat(fx, x.c_str(), 0) != 0) {
    std::error_code ec = lasterror();
    ::unlinkat(fy, y.c_str(), 0);
    return ec;
  }
  return ok();
}

// The names in the directory open as `fd` (without "." and ".."), which this
// takes and closes.
std::error_code readnames(int fd, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    std::error_code ec = lasterror();
    ::close(fd);
    return ec;
  }
  errno = 0;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  std::error_code ec;
  if (errno != 0) ec = lasterror();
  ::closedir(dir);
  return ec;
}

}  // namespace

std::error_code openfile(const std::string& path, openmode mode, file& f) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  return opennamed(AT_FDCWD, path, mode, f);
}

std::error_code closefile(file& f) {
  if (f.fd < 0) return ok();
  int fd = f.fd;
  f.fd = -1;
  // A close interrupted by a signal has still released the descriptor on Linux.
  if (::close(fd) != 0 && errno != EINTR) return lasterror();
  return ok();
}

std::error_code statfile(const file& f, fileinfo& info) {
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return lasterror();
  fillinfo(st, info);
  return ok();
}

std::error_code statpath(const std::string& path, fileinfo& info) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  struct stat st;
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return lasterror();
  fillinfo(st, info);
  return ok();
}

std::error_code statfollow(const std::string& path, fileinfo& info) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return lasterror();
  fillinfo(st, info);
  return ok();
}

std::error_code opendirectory(const std::string& dir, dirhandle& d) {
  d.path = dir;
  const std::string p = dir.empty() ? "." : dir;
  if (badpath(p)) return std::make_error_code(std::errc::no_such_file_or_directory);
  int fd;
  do {
    fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return lasterror();
  d.f = file(fd);
  return ok();
}

std::error_code statat(const dirhandle& d, const std::string& name, fileinfo& info) {
  if (d.f.fd == kNoHandle) return statpath(d.path + name, info);
  if (badpath(name)) return std::make_error_code(std::errc::no_such_file_or_directory);
  struct stat st;
  if (::fstatat(d.f.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return lasterror();
  fillinfo(st, info);
  return ok();
}

namespace {

// The descriptor and name a call on `name` in `d` takes.
int atfd(const dirhandle& d) { return d.f.fd == kNoHandle ? AT_FDCWD : d.f.fd; }
std::string inname(const dirhandle& d, const std::string& name) {
  return d.f.fd == kNoHandle ? d.path + name : name;
}

// A name is one component of a held directory; anything else names no file there.
bool badname(const std::string& name) {
  return badpath(name) || name.find('/') != std::string::npos;
}

}  // namespace

std::error_code openin(const dirhandle& d, const std::string& name, openmode mode, file& f) {
  if (d.f.fd == kNoHandle) return openfile(d.path + name, mode, f);
  if (badname(name)) return std::make_error_code(std::errc::no_such_file_or_directory);
  return opennamed(d.f.fd, name, mode, f);
}

std::error_code removein(const dirhandle& d, const std::string& name) {
  const std::string x = inname(d, name);
  if (badname(name) || badpath(x)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (::unlinkat(atfd(d), x.c_str(), 0) != 0) return lasterror();
  return ok();
}

std::error_code renamein(const dirhandle& from, const std::string& a, const dirhandle& to,
                         const std::string& b, bool replace) {
  const std::string x = inname(from, a), y = inname(to, b);
  if (badname(a) || badname(b) || badpath(x) || badpath(y)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  const int fx = atfd(from), fy = atfd(to);
  if (!replace) return renamenew(fx, x, fy, y);
  if (::renameat(fx, x.c_str(), fy, y.c_str()) != 0) return lasterror();
  return ok();
}

std::error_code linkin(const dirhandle& d, const std::string& from, const std::string& to) {
  const std::string x = inname(d, from), y = inname(d, to);
  if (badname(from) || badname(to) || badpath(x) || badpath(y)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (::linkat(atfd(d), x.c_str(), atfd(d), y.c_str(), 0) != 0) return lasterror();
  return ok();
}

std::error_code stampin(const dirhandle& d, const std::string& name, std::int64_t mtime) {
  const std::string x = inname(d, name);
  if (badname(name) || badpath(x)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  struct timespec ts[2];
  mtimeonly(ts, mtime);
  if (::utimensat(atfd(d), x.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) return lasterror();
  return ok();
}

std::error_code syncdir(const dirhandle& d) {
  if (d.f.fd == kNoHandle) return syncdir(d.path);
  return syncdirfd(d.f.fd);
}

std::error_code listdir(const dirhandle& d, std::vector<std::string>& names) {
  if (d.f.fd == kNoHandle) return listdir(d.path, names);
  names.clear();
  // A second descriptor, read from its start, so that the held one stays as it is.
  const int fd = ::openat(d.f.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lasterror();
  return readnames(fd, names);
}

std::error_code stamppath(const std::string& path, std::int64_t mtime) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  struct timespec ts[2];
  mtimeonly(ts, mtime);
  if (::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) return lasterror();
  return ok();
}

std::error_code readbytes(const file& f, char* buf, std::size_t n, std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t r = ::read(f.fd, buf, n);
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      return ok();
    }
    if (errno != EINTR) return lasterror();
  }
}

std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                       std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t r = ::pread(f.fd, buf, n, static_cast<off_t>(offset));
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      return ok();
    }
    if (errno != EINTR) return lasterror();
  }
}

std::error_code writebytes(const file& f, std::string_view data) {
  while (!data.empty()) {
    ssize_t w = ::write(f.fd, data.data(), data.size());
    if (w < 0) {
      if (errno == EINTR) continue;
      return lasterror();
    }
    if (w == 0) return std::make_error_code(std::errc::io_error);
    data.remove_prefix(static_cast<std::size_t>(w));
  }
  return ok();
}

std::error_code writeat(const file& f, std::int64_t offset, std::string_view data) {
  while (!data.empty()) {
    ssize_t w = ::pwrite(f.fd, data.data(), data.size(), static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return lasterror();
    }
    if (w == 0) return std::make_error_code(std::errc::io_error);
    data.remove_prefix(static_cast<std::size_t>(w));
    offset += w;
  }
  return ok();
}

std::error_code datastretch(const file& f, std::int64_t from, std::int64_t& start,
                            std::int64_t& end) {
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return lasterror();
  const std::int64_t length = static_cast<std::int64_t>(st.st_size);
  start = end = length;
  if (from >= length) return ok();
  start = from;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  const off_t data = ::lseek(f.fd, static_cast<off_t>(from), SEEK_DATA);
  if (data < 0) {
    // No data after `from`: a hole to the end. A file system that tells no holes
    // has all of it as data.
    if (errno == ENXIO) {
      start = length;
      return ok();
    }
    if (errno != EINVAL && errno != EOPNOTSUPP) return lasterror();
    return ok();
  }
  start = std::min<std::int64_t>(data, length);
  const off_t hole = ::lseek(f.fd, data, SEEK_HOLE);
  end = hole < 0 ? length : std::min<std::int64_t>(hole, length);
#endif
  return ok();
}

std::error_code seekend(const file& f, std::int64_t& length) {
  off_t end = ::lseek(f.fd, 0, SEEK_END);
  if (end < 0) return lasterror();
  length = static_cast<std::int64_t>(end);
  return ok();
}

std::error_code truncatefile(const file& f, std::int64_t length) {
  while (::ftruncate(f.fd, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return lasterror();
  }
  return ok();
}

std::error_code syncfile(const file& f) {
  while (::fsync(f.fd) != 0) {
    if (errno != EINTR) return lasterror();
  }
  return ok();
}

namespace {

// Whether a file system type, as the mount table names it, is FAT's.
bool fattype(std::string_view type) {
  if (type.substr(0, 5) == "fuse.") type.remove_prefix(5);
  return type == "vfat" || type == "msdos" || type == "exfat" || type == "fat" ||
         type == "fusefat" || type == "fuse-exfat";
}

// Whether `f` lies on FAT, which keeps dates to two seconds, no second names, and
// names in any case.
bool onfat(const file& f) {
  struct statfs sf;
  if (::fstatfs(f.fd, &sf) == 0 &&
      (sf.f_type == 0x4d44 || static_cast<unsigned long>(sf.f_type) == 0x2011BAB0ul)) {
    return true;
  }
  // FUSE hides the type: the mount table names it, found by the device number.
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return false;
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, dev;
    if (!(fields >> id >> parent >> dev) || dev != device) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) return false;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    return fattype(type);
  }
  return false;
}

}  // namespace

bool coarsedates(const file& f) { return onfat(f); }

fsfacts factsof(const file& f) {
  fsfacts facts;
  if (onfat(f)) {
    facts.twoseconds = true;
    facts.secondnames = false;
    facts.folds = true;
    return facts;
  }
  const long most = ::fpathconf(f.fd, _PC_LINK_MAX);
  facts.secondnames = most < 0 || most > 1;
#ifdef FS_CASEFOLD_FL
  int flags = 0;
  facts.folds = ::ioctl(f.fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
#endif
  return facts;
}

std::error_code setmtime(const file& f, std::int64_t mtime) {
  struct timespec ts[2];
  mtimeonly(ts, mtime);
  if (::futimens(f.fd, ts) != 0) return lasterror();
  return ok();
}

std::error_code settimes(const file& f, std::int64_t atime, std::int64_t mtime) {
  struct timespec ts[2];
  ts[0].tv_sec = static_cast<time_t>(atime);
  ts[0].tv_nsec = 0;
  ts[1].tv_sec = static_cast<time_t>(mtime);
  ts[1].tv_nsec = 0;
  if (::futimens(f.fd, ts) != 0) return lasterror();
  return ok();
}

std::uint32_t newfilemode() { return static_cast<std::uint32_t>(0666 & ~umaskbits); }

namespace {

// Sets the permission bits; a file system that keeps none (FAT, some FUSE ones)
// refuses or does not know the call, and its files are as they will ever be.
std::error_code chmodfile(int fd, std::uint32_t mode) {
  if (::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0) return ok();
  if (errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM) return ok();
  return lasterror();
}

}  // namespace

std::error_code setmode(const file& f, std::uint32_t mode) { return chmodfile(f.fd, mode); }

bool isroot() { return ::geteuid() == 0; }

bool hardlinksguarded() {
#ifdef __linux__
  std::ifstream in("/proc/sys/fs/protected_hardlinks");
  int on = 0;
  return static_cast<bool>(in >> on) && on == 1;
#else
  // Other systems are not told here; root runs rely on the directory checks.
  return true;
#endif
}

namespace {

// Whether a directory or file that root relies on is changed by root alone.
bool rootonly(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & 022) == 0; }

// A world- or group-writable directory whose sticky bit lets a user remove or rename
// only what they own: its root-owned entries stay root's.
bool sticky(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0; }

// Puts the components of `path` in front of `rest`.
void pushfront(std::vector<std::string>& rest, std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  // `rest` is used from its back.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) rest.push_back(*it);
}

bool onlydots(const std::vector<std::string>& rest) {
  for (const std::string& p : rest) {
    if (p != ".") return false;
  }
  return true;
}

}  // namespace

std::string redirectable(const std::string& path, bool lastalso, std::int64_t& owner) {
  owner = -1;
  if (path.find('\0') != std::string::npos) return "";
  std::vector<std::string> rest;
  const std::string p = path.empty() ? "." : path;
  pushfront(rest, p);
  if (p[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return ".";
    pushfront(rest, cwd);
  }
  std::string at = "/";
  struct stat st;
  if (::lstat("/", &st) != 0) return "/";
  if (!rootonly(st) && !sticky(st)) {
    owner = st.st_uid;
    return "/";
  }
  bool inshared = !rootonly(st);  // `at` is writable by others, but sticky
  int links = 0;
  while (!rest.empty()) {
    const std::string part = rest.back();
    rest.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      const std::size_t slash = at.rfind('/');
      at.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
      if (::lstat(at.c_str(), &st) != 0) return at;
      inshared = !rootonly(st);
      continue;
    }
    std::string next = at;
    if (next.back() != '/') next.push_back('/');
    next.append(part);
    if (::lstat(next.c_str(), &st) != 0) return errno == ENOENT ? "" : next;
    const bool last = onlydots(rest);
    if (inshared && st.st_uid != 0) {
      owner = st.st_uid;
      return next;
    }
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target || ++links > 40) return next;
      const std::string_view to(target, static_cast<std::size_t>(n));
      pushfront(rest, to);
      if (to[0] == '/') {
        at.resize(1);
        ::lstat("/", &st);
        inshared = !rootonly(st);
      }
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      // A file: only the last part, and checked as a directory would be.
      if (last && lastalso && !rootonly(st)) {
        owner = st.st_uid;
        return next;
      }
      return "";
    }
    if ((!last || lastalso) && !rootonly(st) && !sticky(st)) {
      owner = st.st_uid;
      return next;
    }
    inshared = !rootonly(st);
    at = next;
  }
  return "";
}

std::error_code keepowner(const file& f, const fileinfo& like, bool& owned) {
  owned = true;
  if (like.owner < 0 || like.group < 0) return ok();
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return lasterror();
  const auto uid = static_cast<uid_t>(like.owner);
  const auto gid = static_cast<gid_t>(like.group);
  if (st.st_uid != uid || st.st_gid != gid) {
    // Root gives both; another user keeps the file but may give it a group it is in.
    if (::fchown(f.fd, uid, gid) != 0) {
      owned = st.st_uid == uid;
      ::fchown(f.fd, static_cast<uid_t>(-1), gid);
    }
  }
  // After the owner, which may clear the set-id bits.
  return chmodfile(f.fd, like.mode);
}

std::string username(std::int64_t owner) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (owner >= 0 && ::getpwuid_r(static_cast<uid_t>(owner), &pw, buf, sizeof buf, &found) == 0 &&
      found) {
    return pw.pw_name;
  }
  return std::to_string(owner);
}

std::error_code renamenoreplace(const std::string& from, const std::string& to) {
  if (badpath(from) || badpath(to)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return renamenew(AT_FDCWD, from, AT_FDCWD, to);
}

std::error_code renamereplace(const std::string& from, const std::string& to) {
  if (badpath(from) || badpath(to)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return lasterror();
  return ok();
}

std::error_code linkfile(const std::string& from, const std::string& to) {
  if (badpath(from) || badpath(to)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (::link(from.c_str(), to.c_str()) != 0) return lasterror();
  return ok();
}

std::error_code removefile(const std::string& path) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (::unlink(path.c_str()) != 0) return lasterror();
  return ok();
}

std::error_code syncdir(const std::string& dir) {
  int fd = ::open(dirname(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lasterror();
  const std::error_code ec = syncdirfd(fd);
  ::close(fd);
  return ec;
}

std::error_code listdir(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  if (dir.find('\0') != std::string::npos) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  const int fd = ::open(dirname(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lasterror();
  return readnames(fd, names);
}

std::error_code trylockfile(const file& f, bool& taken) {
  taken = false;
  while (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return ok();
    if (errno != EINTR) return lasterror();
  }
  taken = true;
  return ok();
}

std::int64_t now() { return static_cast<std::int64_t>(::time(nullptr)); }

civil localdate(std::int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm tm;
  civil c;
  if (::localtime_r(&tt, &tm) == nullptr) {
    // Beyond what the C library can express; keep the date in the far past.
    c.year = INT_MIN;
    c.month = 1;
    c.day = 1;
    return c;
  }
  c.year = static_cast<std::int64_t>(tm.tm_year) + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  return c;
}

int localseconds(std::int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm tm;
  if (::localtime_r(&tt, &tm) == nullptr) return 0;
  return tm.tm_sec;
}

namespace {

void writeall(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t w = ::write(fd, text.data(), text.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(w));
  }
}

}  // namespace

void say(std::string_view text) {
  if (!heldaside(text)) writeall(STDOUT_FILENO, text);
}

void complain(std::string_view text) { writeall(STDERR_FILENO, text); }

void startup() {
  // A transcript piped into a pager that quits must not kill the run.
  ::signal(SIGPIPE, SIG_IGN);
  ::tzset();
  umaskbits = ::umask(022);
  ::umask(umaskbits);
}

void exitnow(int status) { std::_Exit(status); }

}  // namespace platform
