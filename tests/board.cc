#include "tests/board.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_board {

namespace fs = std::filesystem;

scratch::scratch() : scratch(fs::temp_directory_path().string()) {}

scratch::scratch(const std::string& parent) {
  std::string pattern = parent + "/areacull-test-XXXXXX";
  if (char* made = ::mkdtemp(pattern.data())) path = std::string(made) + "/";
}

scratch::~scratch() {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove_all(path, ec);
}

void writefile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void makedir(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
}

void setage(const std::string& path, int days) {
  struct timespec ts[2];
  ::clock_gettime(CLOCK_REALTIME, &ts[0]);
  // Noon of the day keeps a day's age clear of midnight and of clock changes.
  time_t now = ts[0].tv_sec;
  struct tm tm;
  ::localtime_r(&now, &tm);
  tm.tm_hour = 12;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_mday -= days;
  tm.tm_isdst = -1;
  ts[0].tv_sec = ts[1].tv_sec = ::mktime(&tm);
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

std::int64_t mtimeof(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

std::vector<std::string> listtree(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::uint64_t deviceof(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_dev;
}

int runin(const std::string& dir, const std::string& command, std::string& output) {
  std::string full = "cd '" + dir + "' && " + command + " 2>&1";
  FILE* p = ::popen(full.c_str(), "r");
  if (p == nullptr) return -1;
  output.clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_board
