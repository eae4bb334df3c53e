// POSIX implementation of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
}

// The two times for futimens and utimensat: the access time left alone, the
// last-write time set to `mtime`.
void mtimeonly(struct timespec ts[2], std::int64_t mtime) {
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(mtime);
  ts[1].tv_nsec = 0;
}

}  // namespace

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

std::error_code openfile(const std::string& path, openmode mode, file& f) {
  if (badpath(path)) return std::make_error_code(std::errc::no_such_file_or_directory);
  int flags = O_CLOEXEC;
  switch (mode) {
    case openmode::read:
      // Non-blocking so that a pipe planted in an area cannot hang the run.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case openmode::readplain:
      flags |= O_RDONLY | O_NONBLOCK | O_NOFOLLOW;
      break;
    case openmode::readwrite:
      flags |= O_RDWR | O_NONBLOCK;
      break;
    case openmode::create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case openmode::update:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return lasterror();
  if (flags & O_NONBLOCK) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  f = file(fd);
  return ok();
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
  if (::fchmod(f.fd, static_cast<mode_t>(like.mode & 07777)) != 0) return lasterror();
  return ok();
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
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return ok();
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return lasterror();
  // The file system knows no such flag: a second name, then the first removed,
  // never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno != EPERM && errno != ENOTSUP) return lasterror();
    // Nor hard links (FAT): look first, then rename. Only another process working
    // in the same directory at the same instant could slip in between.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) != 0) return lasterror();
    return ok();
  }
  if (::unlink(from.c_str()) != 0) {
    std::error_code ec = lasterror();
    ::unlink(to.c_str());
    return ec;
  }
  return ok();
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
  std::error_code ec;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot flush a directory; their entries are as safe as
    // they will ever be.
    if (errno != EINVAL && errno != ENOTSUP) ec = lasterror();
    break;
  }
  ::close(fd);
  return ec;
}

std::error_code listdir(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  if (dir.find('\0') != std::string::npos) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  DIR* d = ::opendir(dirname(dir));
  if (d == nullptr) return lasterror();
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  std::error_code ec;
  if (errno != 0) ec = lasterror();
  ::closedir(d);
  return ec;
}

std::error_code lockfile(const file& f) {
  while (::flock(f.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return lasterror();
  }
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

void say(std::string_view text) { writeall(STDOUT_FILENO, text); }

void complain(std::string_view text) { writeall(STDERR_FILENO, text); }

void startup() {
  // A transcript piped into a pager that quits must not kill the run.
  ::signal(SIGPIPE, SIG_IGN);
  ::tzset();
}

void exitnow(int status) { std::_Exit(status); }

}  // namespace platform
