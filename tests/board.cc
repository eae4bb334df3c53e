// Scratch boards for tests: files written, read and dated, commands run in them.
#include "tests/board.h"

#include "vfs/disk.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <process.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/platform.h"

namespace testing_board {

// Makes, reads, dates and lists real files for tests, runs shell commands among them and diverts
// standard output into one. Paths are joined by plain concatenation, so a directory used as a
// prefix must end in a slash, as a scratch path does. Most failures are not thrown but show as an
// empty path, "<missing>", -1 or 0.
vfs::dirhandle heldopen(const std::string& dir) {
  static diskfs disk;
  vfs::dirhandle d;
  disk.opendir(dir, d);
  return d;
}

namespace fs = std::filesystem;

scratch::scratch() : scratch(fs::temp_directory_path().string()) {}

scratch::scratch(const std::string& parent) {
#ifdef _WIN32
  std::random_device rd;
  for (int tries = 0; tries < 100 && path.empty(); ++tries) {
    const std::string p = parent + "/areacull-test-" + std::to_string(rd());
    std::error_code ec;
    // create_directory returns false without an error when the name is taken, so the loop draws
    // another number instead of sharing a directory.
    if (fs::create_directory(p, ec) && !ec) path = p + "/";
  }
#else
  std::string pattern = parent + "/areacull-test-XXXXXX";
  if (char* made = ::mkdtemp(pattern.data())) path = std::string(made) + "/";
#endif
}

scratch::~scratch() {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Files are made and read through the program's own platform layer, so that a
// name reaches the file system the same way in the tests as in the program.
void writefile(const std::string& path, const std::string& bytes) {
  platform::file f;
  platform::removefile(path);
  if (!platform::openfile(path, platform::openmode::create, f)) {
    platform::setmode(f, platform::newfilemode());
    platform::writebytes(f, bytes);
  }
}

std::string readfile(const std::string& path) {
  platform::file f;
  // openfile yields a true value on failure, here and in the other helpers.
  if (platform::openfile(path, platform::openmode::read, f)) return "<missing>";
  std::string out;
  char buf[65536];
  std::size_t got = 0;
  while (!platform::readbytes(f, buf, sizeof buf, got) && got > 0) out.append(buf, got);
  return out;
}

bool exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

void makedir(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
}

void setage(const std::string& path, int days) {
  // Noon of the day keeps a day's age clear of midnight and of clock changes.
  std::time_t now = std::time(nullptr);
  std::tm tm = *std::localtime(&now);
  tm.tm_hour = 12;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // mktime brings a day outside the month back into range: 3 March less 5 is day -2, which becomes
  // 26 February, or 27 February in a leap year.
  tm.tm_mday -= days;
  // With -1, mktime works out daylight saving for the target day instead of keeping today's.
  tm.tm_isdst = -1;
  const std::int64_t t = static_cast<std::int64_t>(std::mktime(&tm));
  platform::file f;
  if (!platform::openfile(path, platform::openmode::readwrite, f)) platform::settimes(f, t, t);
}

std::int64_t mtimeof(const std::string& path) {
  platform::fileinfo info;
  if (platform::statpath(path, info)) return -1;
  return info.mtime;
}

std::vector<std::string> listtree(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing directory sets ec at once and gives an empty list; an error further down ends the
  // walk with what was found so far.
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::uint64_t deviceof(const std::string& path) {
#ifdef _WIN32
  // Tests across file systems use POSIX mount points; here all is one.
  (void)path;
  return 0;
#else
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_dev;
#endif
}

std::string quote(const std::string& path) {
#ifdef _WIN32
  return "\"" + path + "\"";
#else
  return "'" + path + "'";
#endif
}

int runin(const std::string& dir, const std::string& command, std::string& output) {
#ifdef _WIN32
  // The child starts in the current directory; cmd's own cd is not relied on.
  std::error_code ec;
  const fs::path back = fs::current_path(ec);
  fs::current_path(dir, ec);
  if (ec) return -1;
  FILE* p = ::_popen((command + " 2>&1").c_str(), "rb");
  // The current directory belongs to the whole process, so it is put back as soon as the child has
  // started.
  fs::current_path(back, ec);
#else
  std::string full = "cd " + quote(dir) + " && " + command + " 2>&1";
  FILE* p = ::popen(full.c_str(), "r");
#endif
  if (p == nullptr) return -1;
  output.clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
#ifdef _WIN32
  return ::_pclose(p);
#else
  int status = ::pclose(p);
  // Only a normal exit has a code: a shell killed by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

capture::capture(const std::string& dir) : path(dir + "stdout") {
  // Text still buffered from before the capture must go to the old output, not into the file.
  std::fflush(stdout);
  platform::file f;
  platform::removefile(path);
  platform::openfile(path, platform::openmode::create, f);
#ifdef _WIN32
  saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, f.fd);
  f.fd = platform::kNoHandle;  // closed in done()
#else
  // Descriptor 1 becomes a second reference to the file, which stays open when f goes; saved keeps
  // the old output.
  saved = ::dup(1);
  ::dup2(f.fd, 1);
#endif
}

// Call it exactly once: no destructor puts standard output back, and the saved output is given up
// here.
std::string capture::done() {
#ifdef _WIN32
  ::CloseHandle(::GetStdHandle(STD_OUTPUT_HANDLE));
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
#else
  ::dup2(saved, 1);
  ::close(saved);
#endif
  return readfile(path);
}

}  // namespace testing_board
