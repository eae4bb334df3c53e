// The look-ahead changes nothing but the time: the same random boards run with it
// and with the pass alone say the same and leave the same files and dates.
#include "areas/lookup/lookahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "areas/behind.h"
#include "areas/pass.h"
#include "run/runwords.h"
#include "tests/board.h"
#include "tests/runs.h"
#include "vfs/disk.h"

namespace {

using namespace testing_runs;

// The board in `from` again in `to`, every file with its date.
void copyboard(const std::string& from, const std::string& to) {
  copytree(from, to);
  std::error_code ec;
  for (const std::string& p : testing_board::listtree(from)) {
    fs::last_write_time(to + p, fs::last_write_time(from + p, ec), ec);
  }
}

// What the board in `root` holds: every file under its path there, with its bytes and
// its date; a date the runs gave it (at `since` or later: a listing written) as
// "now", since two runs are never made in the same second.
std::string heldin(const std::string& root, std::int64_t since) {
  std::string out;
  for (const std::string& p : testing_board::listtree(root)) {
    const std::int64_t mtime = testing_board::mtimeof(root + p);
    out += p + " " + (mtime >= since ? std::string("now") : std::to_string(mtime)) + " " +
           readfile(root + p) + "\n";
  }
  return out;
}

// Runs every pass over the board in `root` in this process, with a look-ahead of
// `threads` threads (none: 0) holding at most `held` look-ups and, with threads, the
// listings put in place behind the passes; returns what the passes said.
std::string runpasses(const std::string& root, std::size_t threads,
                      std::size_t held = kLookaheadHeld) {
  config_t settings = settingsof(root);
  std::error_code ec;
  const fs::path back = fs::current_path(ec);
  fs::current_path(root, ec);
  loadrules(settings);
  EXPECT_EQ(rulesign(settings), "") << root;
  diskfs disk;
  runwords words;
  board_t board(disk, words);
  testing_board::scratch aside;
  std::string said;
  {
    testing_board::capture out(aside.path);
    {
      lookahead ahead(disk, aheadof(settings), threads, kLookaheadAreas, held);
      behind_t placing(words, threads > 0 ? kPlacingThreads : 0);
      if (threads > 0) {
        board.ahead = &ahead;
        board.behind = &placing;
      }
      areastats_t totals;
      said = runareas(settings, board, totals) ? "clean\n" : "failed\n";
    }
    said += out.done();
  }
  fs::current_path(back, ec);
  return said;
}

TEST(Lookahead, ChangesNothingButTheTime) {
#ifdef _WIN32
  constexpr unsigned kBoards = 40;
#else
  constexpr unsigned kBoards = 300;
#endif
  for (unsigned n = 1; n <= kBoards; ++n) {
    // Uploads are stamped with the minute: a board whose two runs straddle one is run
    // again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      testing_board::scratch alone, ahead;
      randomboard(alone.path, n);
      // Every fourth board with rules by name.
      if (n % 4 == 0) randomrules(alone.path, n);
      // Areas configured again, one spelt another way, and more areas to warm.
      if (n % 3 == 0) {
        std::string config = readfile(alone.path + "CONFIG.AC");
        config += "./A/ 4\r\nB/ 0\r\nA/ 9\r\n";
        writefile(alone.path + "CONFIG.AC", config);
      }
      copyboard(alone.path, ahead.path);
      const std::int64_t since = platform::now();
      const std::int64_t minute = since / 60;
      const std::string one = runpasses(alone.path, 0);
      // Every other board with room for only a few look-ups: most areas are only
      // warmed.
      const std::string many =
          runpasses(ahead.path, kLookaheadThreads, n % 2 == 0 ? kLookaheadHeld : 3);
      if (platform::now() / 60 != minute) continue;
      EXPECT_EQ(one, many) << "board " << n;
      EXPECT_EQ(heldin(alone.path, since), heldin(ahead.path, since)) << "board " << n;
      break;
    }
  }
}

// A board of one big area, whose look-ups the threads share in parts: names with
// and without their files, in another case than their files, quoted, listed twice,
// and uploaded again below the uploads marker, so that every part meets each.
void bigboard(const std::string& root, unsigned n) {
  std::mt19937 rng(n);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  writefile(root + "CONFIG.AC", "0\r\n[ ]\r\nNAME\r\n1\r\n" + std::to_string(pick(1, 40)) +
                                    "\r\nr.txt\r\nDR/ 100\r\nA/ " +
                                    std::to_string(pick(500, 4000)) + "\r\n");
  testing_board::makedir(root + "A/");
  testing_board::makedir(root + "DR/");
  writefile(root + "DR/FILES.BBS", kDeathrowMarker);
  constexpr int kFiles = 2500;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "F" + std::to_string(i) + (pick(0, 9) == 0 ? " LONG NAME.ZIP" : ".ZIP");
    names.push_back(name);
    if (pick(0, 5) == 0) continue;  // listed, but no file
    std::string disk = name;
#ifndef _WIN32
    if (pick(0, 7) == 0) {
      for (char& c : disk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
#endif
    writefile(root + "A/" + disk, std::string(static_cast<std::size_t>(pick(0, 3000)), 'z'));
    testing_board::setage(root + "A/" + disk, pick(0, 3000));
  }
  std::string listing = "Head line\r\n";
  listing += kMarker;
  const int lines = pick(5000, 6000);
  for (int i = 0; i < lines; ++i) {
    if (i == lines - 40) listing += "\r\n *** Today's Uploads ***\r\n";
    const std::string& name = names[static_cast<std::size_t>(pick(0, kFiles - 1))];
    const bool spaced = name.find(' ') != std::string::npos;
    listing += (spaced ? "\"" + name + "\"" : name) + " [" + std::to_string(pick(0, 3)) +
               "] text " + std::to_string(i) + "\r\n";
  }
  writefile(root + "A/FILES.BBS", listing);
}

TEST(Lookahead, SharesOneBigAreaAndChangesNothing) {
  for (unsigned n = 1; n <= 3; ++n) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      testing_board::scratch alone, ahead;
      bigboard(alone.path, n);
      copyboard(alone.path, ahead.path);
      const std::int64_t since = platform::now();
      const std::int64_t minute = since / 60;
      const std::string one = runpasses(alone.path, 0);
      const std::string many = runpasses(ahead.path, kLookaheadThreads);
      if (platform::now() / 60 != minute) continue;
      EXPECT_EQ(one, many) << "board " << n;
      EXPECT_EQ(heldin(alone.path, since), heldin(ahead.path, since)) << "board " << n;
      break;
    }
  }
}

// A listing that cannot be put in place behind the pass is said in its own area's
// section, as a pass alone says it, and the run fails as it does alone.
TEST(Lookahead, SaysAFailureBehindThePassInItsArea) {
  static const struct {
    const char* name;
    std::vector<std::string> blocked;  // areas whose FILES.BAK is a directory
  } cases[] = {
      {"the first area", {"A/"}},
      {"the last area", {"C/"}},
      {"two areas", {"A/", "C/"}},
  };
  for (const auto& c : cases) {
    testing_board::scratch alone, ahead;
    writefile(alone.path + "CONFIG.AC", "0\r\n[ ]\r\nNAME\r\n0\r\n1\r\nr.txt\r\nDR/ 100\r\n"
                                        "A/ 100\r\nB/ 100\r\nC/ 100\r\n");
    testing_board::makedir(alone.path + "DR/");
    writefile(alone.path + "DR/FILES.BBS", kDeathrowMarker);
    for (const std::string d : {"A/", "B/", "C/"}) {
      testing_board::makedir(alone.path + d);
      writefile(alone.path + d + "X.ZIP", "x");
      writefile(alone.path + d + "FILES.BBS", std::string(kMarker) + "X.ZIP [0] the file\r\n");
    }
    for (const std::string& d : c.blocked) {
      testing_board::makedir(alone.path + d + "FILES.BAK");
      writefile(alone.path + d + "FILES.BAK/KEEP", "k");
    }
    copyboard(alone.path, ahead.path);
    const std::string one = runpasses(alone.path, 0);
    const std::string many = runpasses(ahead.path, kLookaheadThreads);
    EXPECT_EQ(one.substr(0, one.find('\n')), "failed") << c.name;
    EXPECT_EQ(one, many) << c.name;
    EXPECT_EQ(heldin(alone.path, 0), heldin(ahead.path, 0)) << c.name;
  }
}

TEST(Lookahead, RunsWithoutItsThreads) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs ulimit -v, which a sanitizer's reservations exceed";
#else
  // Too little memory for the threads' stacks: the run goes on without them, and says
  // and does what it does with them.
  testing_board::scratch free(".");
  testing_board::scratch tight(".");
  copytree(std::string(AREACULL_EXAMPLES) + "/board", free.path);
  copyboard(free.path, tight.path);
  std::string said, limited;
  const int status = testing_board::runin(free.path, testing_board::quote(kExe), said);
  const int held = testing_board::runin(
      tight.path, "ulimit -v 30000 && " + testing_board::quote(kExe) + " 2>&1", limited);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(held, status) << limited;
  EXPECT_EQ(limited, said);
#endif
}

// The look-ahead looks up only what the pass looks up: a name in the head above the
// marker line is no entry, and may be a mount point that hangs.
TEST(Lookahead, LooksUpNoNameOfTheHead) {
  testing_board::scratch board(".");
  testing_board::makedir(board.path + "A");
  testing_board::makedir(board.path + "B");
  writefile(board.path + "B/FILES.BBS",
            "HEAD.ZIP the sysop's words\r\n --- AreaCull\r\n"
            "B1.ZIP [ ] an entry\r\n");
  writefile(board.path + "B/HEAD.ZIP", "h");
  writefile(board.path + "B/B1.ZIP", "b");
  diskfs disk;
  lookahead ahead(disk, {board.path + "A/", board.path + "B/"}, 1, kLookaheadAreas, kLookaheadHeld);
  ahead.reached(0);
  // The thread warms B while the pass would be in A; a slow machine may not finish.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ahead.reached(1);
  const lookedahead_t handed = ahead.take(1);
  if (handed.none()) GTEST_SKIP() << "the look-ahead did not finish B in time";
  EXPECT_NE(handed.lookedup("B1.ZIP"), nullptr);
  EXPECT_EQ(handed.lookedup("HEAD.ZIP"), nullptr);
}

}  // namespace
