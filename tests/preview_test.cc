// The preview against the run: what it foresees of every golden board and of random
// boards, what it says, and its warnings.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "areas/listingname.h"
#include "areas/pass.h"
#include "run/previewwords.h"
#include "tests/board.h"
#include "tests/runs.h"
#include "vfs/foreseen.h"

namespace {

using namespace testing_runs;

// The golden boards, foreseen and then run.
class GoldenPreview : public testing::TestWithParam<std::string> {};

TEST_P(GoldenPreview, ForeseesTheListings) {
  testing_board::scratch board;
  if (!layout(GetParam(), board.path)) GTEST_SKIP();
  if (!testing_board::exists(board.path + "CONFIG.AC")) GTEST_SKIP() << "nothing to foresee";
  if (readfile(fixture(GetParam()) + "/transcript").find("NOTHING WAS CHANGED!!!") !=
      std::string::npos) {
    GTEST_SKIP() << "a refused board";
  }
  const auto foreseen = foresee(board.path);
  // Every listing the run writes is foreseen; one the preview foresees nothing of
  // stays as it was.
  platform::textreader r;
  const std::string config = readfile(board.path + "CONFIG.AC");
  platform::readfrom(r, config);
  config_t settings;
  loadconfig(r, settings);
  std::vector<std::pair<std::string, std::string>> before;
  for (const area_t& a : areasof(settings)) {
    const std::string path = a.dir + kListingName;
    before.emplace_back(path, readfile(board.path + path));
  }
  int status = -1;
  const std::string transcript = runboard(board.path, 1, status);
  for (const auto& [path, bytes] : before) {
    const auto it = std::find_if(foreseen.begin(), foreseen.end(),
                                 [&](const auto& f) { return f.first == path; });
    EXPECT_EQ(readfile(board.path + path), it == foreseen.end() ? bytes : it->second)
        << path << (it == foreseen.end() ? " (not foreseen)" : "") << "\n"
        << transcript;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, GoldenPreview, testing::ValuesIn(goldenboards()),
                         [](const testing::TestParamInfo<std::string>& board) {
                           return board.param;
                         });

TEST(Preview, NamesWhatTheRunThenDoes) {
  static const struct {
    const char* name;
    std::string board;  // copied, then the fixture's manifest applied when it has one
    bool fixture;
  } cases[] = {
      {"sample board", std::string(AREACULL_EXAMPLES) + "/board", false},
      {"deathrow over its limit after the moves", fixture("tool_road"), true},
      {"limits", fixture("limits"), true},
      {"a move that fails", fixture("names"), true},
      {"duplicates, a reserved name, an identical copy", fixture("listed_once"), true},
      {"a case twin in deathrow", fixture("case_twin"), true},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.fixture && testing_board::exists(c.board + "/posix-only")) continue;
#endif
    testing_board::scratch board(".");
    if (c.fixture) {
      copytree(c.board + "/board", board.path);
      makefiles(board.path, readfile(c.board + "/files"));
    } else {
      copytree(c.board, board.path);
    }
    const std::string before = snapshot(board.path);
    std::string preview;
    // Warnings (an unlisted file, say) make it 1; it previews all the same.
    EXPECT_LE(testing_board::runin(board.path, testing_board::quote(kPreview), preview), 1)
        << c.name;
    EXPECT_EQ(snapshot(board.path), before) << c.name;
    std::string run;
    testing_board::runin(board.path, testing_board::quote(kExe), run);
    EXPECT_EQ(named(preview, "   would move <", "to deathrow"),
              named(run, "   moving file <", "- done"))
        << c.name << "\n"
        << preview << run;
    EXPECT_EQ(named(preview, "   would keep <", "deathrow already"),
              named(run, "   moving file <", "deathrow already holds"))
        << c.name;
    EXPECT_EQ(named(preview, "   would delete <", ""), named(run, "   killing file <", "-done."))
        << c.name;
    static const struct {
      const char* preview;  // what the preview says of a dropped line
      const char* run;      // what the run says of it
    } drops[] = {
        {": no such file", "   missing <"},
        {": its file is listed above", "   duplicate <"},
        {": a name of the program's own", "   reserved <"},
    };
    for (const auto& d : drops) {
      EXPECT_EQ(named(preview, "   would drop the line of <", d.preview),
                named(run, d.run, "line skipped"))
          << c.name << " " << d.run;
    }
  }
}

TEST(Preview, TableShowsNamesAsTheTranscriptDoes) {
#ifdef _WIN32
  GTEST_SKIP() << readfile(fixture("control_name") + "/posix-only");
#else
  // A name with a terminal command and one longer than the column.
  testing_board::scratch board(".");
  ASSERT_TRUE(layout("control_name", board.path));
  std::string out;
  testing_board::runin(board.path, testing_board::quote(kPreview), out);
  EXPECT_NE(
      out.find(
          "   *** A/ ***\n"
          "   NAME                         DAYS OLD   CREDITED       SIZE  DOWNLOADS  CONTINUED\n"
          "   A-LONG-NAME-OF-A-FILE.TXT          20         20        1Kb          1          0\n"
          "   ESC^[[7m.ZIP                       30         30        2Kb          0          0\n"
          "   SHORT.ZIP                          10         10        4Kb          2          0\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
#endif
}

TEST(Preview, AgreesWithTheRunOnRandomBoards) {
  // The preview's plan and listings against what the run then does, on 1000 boards.
  int agreed = 0;
#ifdef _WIN32
  // Each run is a Windows process started under Wine, which takes a good part of a
  // second: fewer boards there, the same ones.
  constexpr unsigned kBoards = 60;
#else
  constexpr unsigned kBoards = 1000;
#endif
  for (unsigned n = 1; n <= kBoards; ++n) {
    testing_board::scratch board(".");
    randomboard(board.path, n);
    std::string preview;
    const auto foreseen = foresee(board.path, &preview);
    int status = -1;
    const std::string run = runonce(board.path, status);
    bool same =
        named(preview, "   would move <", "to deathrow") ==
            named(run, "   moving file <", "- done") &&
        named(preview, "   would keep <", "deathrow already") ==
            named(run, "   moving file <", "deathrow already holds") &&
        named(preview, "   would delete <", "") == named(run, "   killing file <", "-done.");
    for (const auto& [path, bytes] : foreseen) same = same && readfile(board.path + path) == bytes;
    if (same) {
      ++agreed;
    } else {
      ADD_FAILURE() << "board " << n << "\n" << preview << run;
    }
  }
  EXPECT_EQ(agreed, static_cast<int>(kBoards));
}

TEST(Preview, WarnsOfLikelyMistakes) {
  static const struct {
    const char* name;
    std::string config;  // after the first line
    std::string listing;
    std::vector<std::string> warnings;
    const char* note = nullptr;  // said, but no warning
  } cases[] = {
      {"a clean board",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       std::string(kMarker),
       {}},
      {"counters off on purpose",
       "!\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       std::string(kMarker),
       {}},
      {"mistyped lines",
       "[]\r\nNAMES\r\none\r\nthree\r\nr.txt\r\nDR/ sixty\r\nA/ 9\r\nB/ 1\r\nA/ 2\r\n\r\n",
       std::string(kMarker),
       {"   warning: line 2 of CONFIG.AC turned the download counters off: <[]>\n",
        "   warning: line 3 of CONFIG.AC is no order (NAME, AGE or RAGE): <NAMES>",
        "   warning: line 4 of CONFIG.AC holds no number: <one>\n",
        "   warning: line 5 of CONFIG.AC holds no number: <three>\n",
        "   warning: line 7 of CONFIG.AC: <sixty> is no limit in kilobytes\n",
        "   warning: <B/> (line 9 of CONFIG.AC) is no directory\n",
        "   warning: area <A/> is listed again on line 10 of CONFIG.AC\n",
        "   warning: line 11 of CONFIG.AC is empty: an area in the current directory\n"}},
      // The run would fail here every night: the preview says so with its status.
      {"a move that will fail",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 1\r\n",
       std::string(kMarker) + "OLD.ZIP [ ] old\r\n",
       {"   would keep <OLD.ZIP>: deathrow already holds a file of that name\n"}},
      {"an unmanaged listing",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       "OLD.ZIP [ ] listed\r\n",
       {"   warning: <A/FILES.BBS> has no marker line: nothing here is managed until the marker "
        "line "
        "stands above the entries\n"}},
      // A README or DESCRIPT.ION beside the files: ordinary, said but no warning.
      {"an unlisted file",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       std::string(kMarker),
       {},
       "   note: 1 files here are in no listing line (1 Kb): they are never culled\n"},
      {"counters in other braces",
       "[  ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       std::string(kMarker) + "OLD.ZIP {  0} old\r\n",
       {},
       "   note: <A/FILES.BBS>: 1 of 1 lines naming a file open their text with a counter in {} "
       "braces, not CONFIG.AC's [  ] - such a counter is description text\n"},
      {"an area maxkill leaves over its limit",
       "[ ]\r\nNAME\r\n1\r\n0\r\nr.txt\r\nDR/ 0\r\nA/ 1\r\n",
       std::string(kMarker),
       {},
       "   would stay 1Kb over its limit: maxkill (0) stops the cull\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "", c.listing);
    writefile(board.path + "CONFIG.AC", "7\r\n" + c.config);
    writefile(board.path + "A/OLD.ZIP", std::string(2048, 'o'));
    if (c.listing == kMarker)
      writefile(board.path + "A/FILES.BBS", std::string(kMarker) + "OLD.ZIP x\r\n");
    if (c.note) writefile(board.path + "A/README.TXT", "read me");
    if (c.warnings.size() == 1 && c.warnings[0].find("would keep") != std::string::npos) {
      writefile(board.path + "DR/OLD.ZIP", "deathrow's own");
      writefile(board.path + "DR/FILES.BBS",
                kMarker + std::string("OLD.ZIP [ ] deathrow's own\r\n"));
    }
    std::string out;
    const int status = testing_board::runin(board.path, testing_board::quote(kPreview), out);
    EXPECT_EQ(status, c.warnings.empty() ? 0 : 1) << c.name << "\n" << out;
    for (const std::string& w : c.warnings) {
      EXPECT_NE(out.find(w), std::string::npos) << c.name << ": " << w << "\n" << out;
    }
    if (c.warnings.empty()) {
      EXPECT_EQ(out.find("warning"), std::string::npos) << c.name << "\n" << out;
    }
    if (c.note) {
      EXPECT_NE(out.find(c.note), std::string::npos) << c.name << "\n" << out;
    }
    EXPECT_NE(out.find("\n   *** CONFIGURATION ***\n   counters  "), std::string::npos) << c.name;
  }
}

TEST(Preview, MissingConfiguration) {
  testing_board::scratch board(".");
  std::string out;
  EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), out), 3);
  EXPECT_NE(out.find("<CONFIG.AC> FILE NOT FOUND!!!\n"), std::string::npos) << out;
  EXPECT_TRUE(testing_board::listtree(board.path).empty());
}

}  // namespace
