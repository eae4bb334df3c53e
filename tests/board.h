// Helpers for tests that work on real files: a scratch directory removed at the
// end, and reading, writing and dating files in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vfs/vfs.h"

namespace testing_board {

// A fresh directory under the system's temporary directory, removed with all its
// contents when the value goes out of scope. `path` ends with "/".
struct scratch {
  std::string path;
  scratch();
  explicit scratch(const std::string& parent);
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
};

void writefile(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when it cannot be read.
std::string readfile(const std::string& path);
bool exists(const std::string& path);
void makedir(const std::string& path);
// Sets the last-write time to `days` days before now (negative: in the future).
void setage(const std::string& path, int days);
std::int64_t mtimeof(const std::string& path);
// Every plain file below `dir`, as sorted paths relative to it.
std::vector<std::string> listtree(const std::string& dir);
// The device of a path, to tell whether two paths share a file system.
std::uint64_t deviceof(const std::string& path);
// `path` quoted for the command interpreter of `runin`.
std::string quote(const std::string& path);
// Runs `command` with `dir` as current directory; the exit status, or -1.
int runin(const std::string& dir, const std::string& command, std::string& output);

// The directory `dir` held open on the disk, as a pass holds it.
vfs::dirhandle heldopen(const std::string& dir);

// Captures what the program says on standard output from its making until done().
struct capture {
  std::string path;
  explicit capture(const std::string& dir);
  std::string done();
  capture(const capture&) = delete;
  capture& operator=(const capture&) = delete;
#ifdef _WIN32
  void* saved = nullptr;
#else
  int saved = -1;
#endif
};

}  // namespace testing_board
