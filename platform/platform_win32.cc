// Win32 implementation of the platform layer. Paths are byte strings in the OEM
// code page, the one DOS listings and configurations were written in, and reach
// the system as wide characters. Directories cannot be flushed on Windows; renames
// are made with write-through instead.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr std::int64_t kEpochDelta = 11644473600;
constexpr std::int64_t kTicks = 10000000;  // FILETIME ticks per second

std::error_code ok() { return std::error_code(); }

// The system's error as the portable condition the rest of the program tests for.
std::error_code fromwin(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_NOT_SAME_DEVICE:
      return std::make_error_code(std::errc::cross_device_link);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return std::make_error_code(std::errc::not_supported);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::make_error_code(std::errc::not_enough_memory);
    default:
      return std::make_error_code(std::errc::io_error);
  }
}

std::error_code lasterror() { return fromwin(::GetLastError()); }

// Converts a path; false for one that names nothing (empty, or holding a NUL).
bool widen(const std::string& path, std::wstring& out) {
  out.clear();
  if (path.empty() || path.find('\0') != std::string::npos || path.size() > INT_MAX) return false;
  const int n =
      ::MultiByteToWideChar(CP_OEMCP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(CP_OEMCP, 0, path.data(), static_cast<int>(path.size()), out.data(),
                               n) == n;
}

std::string narrow(const wchar_t* name) {
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, name, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::error_code nopath() { return std::make_error_code(std::errc::no_such_file_or_directory); }

// The last part of a path names a device (CON, NUL, COM1, ...) whatever directory
// it stands in; such a name is never a file of an area.
bool devicename(const std::string& path) {
  std::size_t start = path.find_last_of("/\\:");
  start = start == std::string::npos ? 0 : start + 1;
  std::string base = path.substr(start, path.find('.', start) - start);
  while (!base.empty() && (base.back() == ' ')) base.pop_back();
  for (char& c : base) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : kDevices) {
    if (base == d) return true;
  }
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

// A file time's 100-nanosecond ticks.
std::int64_t ticksof(const FILETIME& ft) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                   ft.dwLowDateTime);
}

std::int64_t fromfiletime(const FILETIME& ft) {
  const std::int64_t ticks = ticksof(ft);
  // Floor division, so an instant before 1970 keeps its second.
  std::int64_t s = ticks / kTicks;
  if (ticks % kTicks < 0) --s;
  return s - kEpochDelta;
}

bool tofiletime(std::int64_t t, FILETIME& ft) {
  // FILETIME counts from 1601 and must stay positive and within 64 bits.
  if (t < -kEpochDelta || t > (INT64_MAX / kTicks) - kEpochDelta) return false;
  const std::uint64_t ticks = static_cast<std::uint64_t>(t + kEpochDelta) * kTicks;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}

// The local calendar time of an instant under the zone's rules for its year.
bool tolocal(std::int64_t t, SYSTEMTIME& local) {
  FILETIME ft;
  SYSTEMTIME utc;
  if (!tofiletime(t, ft) || !::FileTimeToSystemTime(&ft, &utc)) return false;
  // The zone's rules as they stood in that year, not as they stand today.
  TIME_ZONE_INFORMATION tz;
  if (!::GetTimeZoneInformationForYear(utc.wYear, nullptr, &tz)) return false;
  return ::SystemTimeToTzSpecificLocalTime(&tz, &utc, &local) != 0;
}

void fillinfo(const BY_HANDLE_FILE_INFORMATION& bh, DWORD type, fileinfo& info) {
  const DWORD a = bh.dwFileAttributes;
  info.regular =
      type == FILE_TYPE_DISK &&
      !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
  info.directory = (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
  info.length = static_cast<std::int64_t>((static_cast<std::uint64_t>(bh.nFileSizeHigh) << 32) |
                                          bh.nFileSizeLow);
  info.mtime = fromfiletime(bh.ftLastWriteTime);
  info.volume = bh.dwVolumeSerialNumber;
  info.index = (static_cast<std::uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
  info.links = bh.nNumberOfLinks;
  info.changed = ticksof(bh.ftLastWriteTime);
}

class notplaincategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "areacull"; }
  std::string message(int) const override { return "not a plain file"; }
};

}  // namespace

std::error_code notplain() {
  static const notplaincategory category;
  return std::error_code(1, category);
}

file& file::operator=(file&& other) noexcept {
  if (this != &other) {
    if (fd != kNoHandle) ::CloseHandle(fd);
    fd = other.fd;
    other.fd = kNoHandle;
  }
  return *this;
}

file::~file() {
  if (fd != kNoHandle) ::CloseHandle(fd);
}

std::error_code openfile(const std::string& path, openmode mode, file& f) {
  std::wstring w;
  if (!widen(path, w)) return nopath();
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  switch (mode) {
    case openmode::read:
      break;
    case openmode::readplain:
      // The link itself is opened, and then refused below.
      flags |= FILE_FLAG_OPEN_REPARSE_POINT;
      break;
    case openmode::readwrite:
      access |= GENERIC_WRITE;
      break;
    case openmode::create:
      // Exclusive: a leftover or a link at the name is never written through.
      access |= GENERIC_WRITE;
      disposition = CREATE_NEW;
      flags |= FILE_FLAG_OPEN_REPARSE_POINT;
      break;
    case openmode::append:
      // The caller goes to the end before it writes.
      access |= GENERIC_WRITE;
      flags |= FILE_FLAG_OPEN_REPARSE_POINT;
      break;
  }
  if (mode == openmode::readwrite) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  if (mode != openmode::read && devicename(path)) return nopath();
  // Other programs may read, write, rename and delete the file while it is open,
  // as they may on POSIX systems.
  HANDLE h =
      ::CreateFileW(w.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lasterror();
  if (mode != openmode::read) {
    BY_HANDLE_FILE_INFORMATION bh;
    if (!::GetFileInformationByHandle(h, &bh) || ::GetFileType(h) != FILE_TYPE_DISK ||
        (bh.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
      ::CloseHandle(h);
      return notplain();
    }
  }
  f = file(h);
  return ok();
}

std::error_code closefile(file& f) {
  if (f.fd == kNoHandle) return ok();
  HANDLE h = f.fd;
  f.fd = kNoHandle;
  if (!::CloseHandle(h)) return lasterror();
  return ok();
}

fsfacts factsof(const file& f) {
  // The system's calls find names in any case, whatever the volume keeps.
  fsfacts facts;
  facts.folds = true;
  wchar_t type[MAX_PATH + 1] = {};
  DWORD flags = 0;
  if (!::GetVolumeInformationByHandleW(f.fd, nullptr, 0, nullptr, nullptr, &flags, type,
                                       MAX_PATH + 1)) {
    return facts;
  }
  const std::wstring t(type);
  facts.twoseconds = t.rfind(L"FAT", 0) == 0 || t == L"exFAT";
  facts.secondnames = (flags & FILE_SUPPORTS_HARD_LINKS) != 0;
  return facts;
}

bool coarsedates(const file& f) { return factsof(f).twoseconds; }

std::error_code statfile(const file& f, fileinfo& info) {
  BY_HANDLE_FILE_INFORMATION bh;
  if (!::GetFileInformationByHandle(f.fd, &bh)) return lasterror();
  fillinfo(bh, ::GetFileType(f.fd), info);
  return ok();
}

std::error_code statpath(const std::string& path, fileinfo& info) {
  std::wstring w;
  if (!widen(path, w)) return nopath();
  if (devicename(path)) return nopath();
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &d)) return lasterror();
  const DWORD a = d.dwFileAttributes;
  info.regular =
      !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
  info.directory = (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
  info.length = static_cast<std::int64_t>((static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) |
                                          d.nFileSizeLow);
  info.mtime = fromfiletime(d.ftLastWriteTime);
  info.volume = 0;
  info.index = 0;
  info.changed = ticksof(d.ftLastWriteTime);
  return ok();
}

std::error_code statfollow(const std::string& path, fileinfo& info) {
  std::wstring w;
  if (!widen(path, w)) return nopath();
  if (devicename(path)) return nopath();
  // Opened for no access at all, with backup semantics so that a directory opens too;
  // links are followed to what they name.
  HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lasterror();
  file f(h);
  return statfile(f, info);
}

std::error_code opendirectory(const std::string& dir, dirhandle& d) {
  // Windows looks names up by path; nothing is held open, but the directory must be
  // there, as POSIX's open says.
  d.path = dir;
  fileinfo info;
  if (std::error_code ec = statpath(dir.empty() ? "." : dir, info)) return ec;
  if (!info.directory) return std::make_error_code(std::errc::not_a_directory);
  return ok();
}

std::error_code statat(const dirhandle& d, const std::string& name, fileinfo& info) {
  return statpath(d.path + name, info);
}

// Windows keeps an open directory from being renamed or removed only with handles
// this layer does not hold; names in it are reached by path.
std::error_code openin(const dirhandle& d, const std::string& name, openmode mode, file& f) {
  return openfile(d.path + name, mode, f);
}

std::error_code removein(const dirhandle& d, const std::string& name) {
  return removefile(d.path + name);
}

std::error_code renamein(const dirhandle& from, const std::string& a, const dirhandle& to,
                         const std::string& b, bool replace) {
  return replace ? renamereplace(from.path + a, to.path + b)
                 : renamenoreplace(from.path + a, to.path + b);
}

std::error_code linkin(const dirhandle& d, const std::string& from, const std::string& to) {
  return linkfile(d.path + from, d.path + to);
}

std::error_code stampin(const dirhandle& d, const std::string& name, std::int64_t mtime) {
  return stamppath(d.path + name, mtime);
}

std::error_code syncdir(const dirhandle& d) { return syncdir(d.path); }

std::error_code listdir(const dirhandle& d, std::vector<std::string>& names) {
  return listdir(d.path, names);
}

std::error_code stamppath(const std::string& path, std::int64_t mtime) {
  std::wstring w;
  FILETIME ft;
  if (!widen(path, w) || devicename(path)) return nopath();
  if (!tofiletime(mtime, ft)) return std::make_error_code(std::errc::invalid_argument);
  HANDLE h = ::CreateFileW(
      w.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lasterror();
  std::error_code ec;
  if (!::SetFileTime(h, nullptr, nullptr, &ft)) ec = lasterror();
  ::CloseHandle(h);
  return ec;
}

std::error_code readbytes(const file& f, char* buf, std::size_t n, std::size_t& got) {
  got = 0;
  DWORD r = 0;
  const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  if (!::ReadFile(f.fd, buf, want, &r, nullptr)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return ok();
    return lasterror();
  }
  got = r;
  return ok();
}

std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                       std::size_t& got) {
  got = 0;
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
  ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD r = 0;
  const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  if (!::ReadFile(f.fd, buf, want, &r, &ov)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return ok();
    return lasterror();
  }
  got = r;
  return ok();
}

std::error_code writebytes(const file& f, std::string_view data) {
  while (!data.empty()) {
    const DWORD want = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
    DWORD w = 0;
    if (!::WriteFile(f.fd, data.data(), want, &w, nullptr)) return lasterror();
    if (w == 0) return std::make_error_code(std::errc::io_error);
    data.remove_prefix(w);
  }
  return ok();
}

std::error_code writeat(const file& f, std::int64_t offset, std::string_view data) {
  while (!data.empty()) {
    OVERLAPPED ov = {};
    ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const DWORD want = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
    DWORD w = 0;
    if (!::WriteFile(f.fd, data.data(), want, &w, &ov)) return lasterror();
    if (w == 0) return std::make_error_code(std::errc::io_error);
    data.remove_prefix(w);
    offset += w;
  }
  return ok();
}

std::error_code datastretch(const file& f, std::int64_t from, std::int64_t& start,
                            std::int64_t& end) {
  // Holes are not asked for here: every byte counts as data.
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(f.fd, &size)) return lasterror();
  start = std::min<std::int64_t>(std::max<std::int64_t>(from, 0), size.QuadPart);
  end = size.QuadPart;
  return ok();
}

std::error_code seekend(const file& f, std::int64_t& length) {
  LARGE_INTEGER zero = {}, pos = {};
  if (!::SetFilePointerEx(f.fd, zero, &pos, FILE_END)) return lasterror();
  length = pos.QuadPart;
  return ok();
}

std::error_code truncatefile(const file& f, std::int64_t length) {
  LARGE_INTEGER to;
  to.QuadPart = length;
  if (!::SetFilePointerEx(f.fd, to, nullptr, FILE_BEGIN) || !::SetEndOfFile(f.fd)) {
    return lasterror();
  }
  return ok();
}

std::error_code syncfile(const file& f) {
  if (!::FlushFileBuffers(f.fd)) return lasterror();
  return ok();
}

std::error_code setmtime(const file& f, std::int64_t mtime) {
  FILETIME ft;
  if (!tofiletime(mtime, ft)) return std::make_error_code(std::errc::invalid_argument);
  if (!::SetFileTime(f.fd, nullptr, nullptr, &ft)) return lasterror();
  return ok();
}

std::error_code settimes(const file& f, std::int64_t atime, std::int64_t mtime) {
  FILETIME a, m;
  if (!tofiletime(atime, a) || !tofiletime(mtime, m)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  if (!::SetFileTime(f.fd, nullptr, &a, &m)) return lasterror();
  return ok();
}

std::uint32_t newfilemode() { return 0; }

std::error_code setmode(const file&, std::uint32_t) { return ok(); }

// Windows has no superuser that a board's user could redirect through a link.
bool isroot() { return false; }

// Windows gives a file a second name only with write access to it.
bool hardlinksguarded() { return true; }

std::string redirectable(const std::string&, bool, std::int64_t& owner) {
  owner = -1;
  return "";
}

std::error_code keepowner(const file&, const fileinfo&, bool& owned) {
  // A Windows file takes its rights from its directory; there are no bits to keep.
  owned = true;
  return ok();
}

std::string username(std::int64_t owner) { return std::to_string(owner); }

std::error_code renamenoreplace(const std::string& from, const std::string& to) {
  std::wstring a, b;
  if (!widen(from, a) || !widen(to, b)) return nopath();
  // A name that exists is never taken, even when it names the file itself (which
  // Windows would rename onto itself and call success).
  if (::GetFileAttributesW(b.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return std::make_error_code(std::errc::file_exists);
  }
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, and the caller
  // makes its own flushed copy that keeps the file's date.
  if (!::MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH)) return lasterror();
  return ok();
}

std::error_code renamereplace(const std::string& from, const std::string& to) {
  std::wstring a, b;
  if (!widen(from, a) || !widen(to, b)) return nopath();
  if (!::MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return lasterror();
  }
  return ok();
}

std::error_code linkfile(const std::string& from, const std::string& to) {
  std::wstring a, b;
  if (!widen(from, a) || !widen(to, b)) return nopath();
  if (!::CreateHardLinkW(b.c_str(), a.c_str(), nullptr)) return lasterror();
  return ok();
}

std::error_code removefile(const std::string& path) {
  std::wstring w;
  if (!widen(path, w)) return nopath();
  if (!::DeleteFileW(w.c_str())) return lasterror();
  return ok();
}

std::error_code syncdir(const std::string&) {
  // Renames were written through; Windows has no way to flush a directory.
  return ok();
}

std::error_code listdir(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  std::wstring w;
  if (dir.empty()) {
    w = L".";
  } else if (!widen(dir, w)) {
    return nopath();
  }
  if (w.back() != L'/' && w.back() != L'\\') w.push_back(L'\\');
  w.push_back(L'*');
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW(w.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return ok();
    return lasterror();
  }
  do {
    std::string name = narrow(fd.cFileName);
    if (!name.empty() && name != "." && name != "..") names.push_back(std::move(name));
  } while (::FindNextFileW(h, &fd));
  std::error_code ec;
  if (::GetLastError() != ERROR_NO_MORE_FILES) ec = lasterror();
  ::FindClose(h);
  return ec;
}

std::error_code trylockfile(const file& f, bool& taken) {
  // A range far beyond any real end of file: other programs can still read the
  // file, and only another run, asking for the same range, is kept out.
  taken = false;
  OVERLAPPED ov = {};
  ov.Offset = 0;
  ov.OffsetHigh = 0x7fffffff;
  if (!::LockFileEx(f.fd, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return ok();
    return lasterror();
  }
  taken = true;
  return ok();
}

std::int64_t now() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  return fromfiletime(ft);
}

civil localdate(std::int64_t t) {
  SYSTEMTIME st;
  civil c;
  if (!tolocal(t, st)) {
    // Beyond what the system can express; keep the date in the far past.
    c.year = INT_MIN;
    c.month = 1;
    c.day = 1;
    return c;
  }
  c.year = st.wYear;
  c.month = st.wMonth;
  c.day = st.wDay;
  c.second = st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  return c;
}

int localseconds(std::int64_t t) {
  SYSTEMTIME st;
  if (!tolocal(t, st)) return 0;
  return st.wSecond;
}

namespace {

void writeall(DWORD which, std::string_view text) {
  HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    const DWORD want = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    DWORD w = 0;
    if (!::WriteFile(out, text.data(), want, &w, nullptr) || w == 0) return;
    text.remove_prefix(w);
  }
}

}  // namespace

void say(std::string_view text) {
  if (!heldaside(text)) writeall(STD_OUTPUT_HANDLE, text);
}

void complain(std::string_view text) { writeall(STD_ERROR_HANDLE, text); }

void startup() {
  // No dialog boxes for a missing disk or a failing drive: nobody is there to
  // answer them at night.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void exitnow(int status) { std::_Exit(status); }

}  // namespace platform
