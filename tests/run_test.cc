// Whole runs of the built program on small boards, compared byte for byte.
//
// Each directory under tests/runs is one board:
//   board/      copied to a scratch directory, which becomes the run's current directory
//   files       the listed files to create there, one per line: "<path> <bytes> <days old>";
//               a path ending in "/" makes a directory
//   runs        how many runs to make (default 1)
//   transcript  what the runs print, all of them one after another
//   status      the last run's exit status (default 0)
//   expect/     files whose bytes the board must hold afterwards
//   tree        every plain file of the board afterwards: "<path> <days old>"
// AREACULL_REGEN=1 rewrites transcript, expect/ and tree from what the runs did.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "tests/board.h"

namespace {

namespace fs = std::filesystem;
using testing_board::readfile;
using testing_board::writefile;

const std::string kExe = AREACULL_EXE;

std::string fixture(const std::string& name) { return std::string(AREACULL_FIXTURES) + "/" + name; }

void copytree(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

// Creates the files a manifest names.
void makefiles(const std::string& board, const std::string& manifest) {
  std::istringstream in(manifest);
  std::string path;
  long bytes;
  int days;
  while (in >> path) {
    if (path.back() == '/') {
      testing_board::makedir(board + path);
      continue;
    }
    in >> bytes >> days;
    testing_board::makedir(fs::path(board + path).parent_path().string());
    writefile(board + path, std::string(static_cast<std::size_t>(bytes), 'z'));
    testing_board::setage(board + path, days);
  }
}

std::string treeof(const std::string& board) {
  std::string out;
  for (const std::string& p : testing_board::listtree(board)) {
    out += p + " " + std::to_string(fileage(testing_board::mtimeof(board + p))) + "\n";
  }
  return out;
}

std::string runboard(const std::string& board, int runs, int& status) {
  std::string all, one;
  for (int i = 0; i < runs; ++i) {
    status = testing_board::runin(board, "'" + kExe + "'", one);
    all += one;
  }
  return all;
}

int intfile(const std::string& path, int fallback) {
  std::string s = readfile(path);
  return s == "<missing>" ? fallback : std::atoi(s.c_str());
}

TEST(Runs, GoldenBoards) {
  const bool regen = std::getenv("AREACULL_REGEN") != nullptr;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(AREACULL_FIXTURES)) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string dir = fixture(name);
    testing_board::scratch board;
    copytree(dir + "/board", board.path);
    makefiles(board.path, readfile(dir + "/files") == "<missing>" ? "" : readfile(dir + "/files"));
    int status = -1;
    const std::string transcript = runboard(board.path, intfile(dir + "/runs", 1), status);
    const std::string tree = treeof(board.path);
    if (regen) {
      writefile(dir + "/transcript", transcript);
      writefile(dir + "/tree", tree);
      if (status != 0) writefile(dir + "/status", std::to_string(status) + "\n");
      std::error_code ec;
      fs::remove_all(dir + "/expect", ec);
      for (const std::string& p : testing_board::listtree(board.path)) {
        // Data files made from the manifest are all 'z'; everything else is text.
        const std::string bytes = readfile(board.path + p);
        if (bytes.find_first_not_of('z') == std::string::npos) continue;
        testing_board::makedir(fs::path(dir + "/expect/" + p).parent_path().string());
        writefile(dir + "/expect/" + p, bytes);
      }
      continue;
    }
    EXPECT_EQ(status, intfile(dir + "/status", 0));
    EXPECT_EQ(transcript, readfile(dir + "/transcript"));
    EXPECT_EQ(tree, readfile(dir + "/tree"));
    for (const std::string& p : testing_board::listtree(dir + "/expect")) {
      EXPECT_EQ(readfile(board.path + p), readfile(dir + "/expect/" + p)) << p;
    }
  }
}

}  // namespace
