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

#include "areas/pass.h"
#include "areas/read/listingname.h"
#include "run/previewwords.h"
#include "tests/board.h"
#include "tests/runs.h"
#include "tests/summarycheck.h"
#include "vfs/foreseen.h"

namespace {

using namespace testing_runs;

// The golden boards, foreseen and then run.
class GoldenPreview : public testing::TestWithParam<std::string> {};

// The golden fixtures serve as input here: foresee() gets a board as laid out, then the program
// runs on that same board, so a difference lies between forecast and run. Three kinds of board are
// skipped: one that layout() cannot set up, one without CONFIG.AC, and one whose recorded
// transcript says the run refused to change anything.
TEST_P(GoldenPreview, ForeseesTheListings) {
  testing_board::scratch board;
  if (!layout(GetParam(), board.path)) GTEST_SKIP();
  if (!testing_board::exists(board.path + "CONFIG.AC")) GTEST_SKIP() << "nothing to foresee";
  if (readfile(fixture(GetParam()) + "/transcript").find("NOTHING WAS CHANGED!!!") !=
      std::string::npos) {
    GTEST_SKIP() << "a refused board";
  }
  std::vector<arearow_t> rows;
  // The forecast has to come before runboard(), which rewrites the very listings it reads. The
  // preview's text is not wanted here, hence the null, while rows is kept for summarytext() at the
  // end.
  const auto foreseen = foresee(board.path, nullptr, &rows);
  // Every listing the run writes is foreseen; one the preview foresees nothing of
  // stays as it was.
  const config_t settings = settingsof(board.path);
  // Path and bytes of every area's listing as they stand before the run. The paths are relative to
  // the board, the same form foresee() returns, so the two can be compared as strings.
  std::vector<std::pair<std::string, std::string>> before;
  for (const area_t& a : areasof(settings)) {
    const std::string path = a.dir + kListingName;
    before.emplace_back(path, readfile(board.path + path));
  }
  int status = -1;
  const std::string transcript = runboard(board.path, 1, status);
  for (const auto& [path, bytes] : before) {
    // An area that foresee() left out is no error in itself. It counts as a forecast of no change,
    // so the listing must then still hold the bytes saved above.
    const auto it = std::find_if(foreseen.begin(), foreseen.end(),
                                 [&](const auto& f) { return f.first == path; });
    EXPECT_EQ(readfile(board.path + path), it == foreseen.end() ? bytes : it->second)
        << path << (it == foreseen.end() ? " (not foreseen)" : "") << "\n"
        << transcript;
  }
  // The run ends with the summary the preview foresaw.
  EXPECT_EQ(testing_summary::summaryblock(transcript),
            testing_summary::summaryblock(summarytext(rows)));
}

INSTANTIATE_TEST_SUITE_P(Boards, GoldenPreview, testing::ValuesIn(goldenboards()),
                         [](const testing::TestParamInfo<std::string>& board) {
                           // The board's name becomes the suffix of the test's name, so it has to
                           // be unique and made of letters, digits and underscores, as GoogleTest
                           // requires. A new golden board with a dash or a dot in its name would
                           // break the registration of the suite.
                           return board.param;
                         });

// Works from outside, on what the program prints: the preview runs first, then the run on the same
// untouched board, and the file names drawn from both texts must agree kind by kind: moved, kept
// back, deleted and dropped lines.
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
    // A fixture holding a file called posix-only cannot be laid out on Windows, so its case is
    // passed over there.
    if (c.fixture && testing_board::exists(c.board + "/posix-only")) continue;
#endif
    testing_board::scratch board(".");
    if (c.fixture) {
      copytree(c.board + "/board", board.path);
      // The manifest is applied after the tree is copied, as it adds to or changes what the copy
      // laid down.
      makefiles(board.path, readfile(c.board + "/files"));
    } else {
      copytree(c.board, board.path);
    }
    // Taken once the board is complete and compared after the preview: equal snapshots show that
    // previewing changed nothing, which also makes the board fit for the run that follows.
    const std::string before = snapshot(board.path);
    std::string preview;
    // Warnings (an unlisted file, say) make it 1; it previews all the same.
    EXPECT_LE(testing_board::runin(board.path, testing_board::quote(kPreview), preview), 1)
        << c.name;
    EXPECT_EQ(snapshot(board.path), before) << c.name;
    std::string run;
    // The status is not looked at, since some of these boards hold a move that fails. What matters
    // is that the failure was foreseen, which the comparison of kept files shows.
    testing_board::runin(board.path, testing_board::quote(kExe), run);
    // Both sides are lists of names cut out by the wording around them. A change to one of these
    // phrases in the program has to be made here too, or the names are no longer found.
    EXPECT_EQ(named(preview, "   would move <", "to deathrow"),
              named(run, "   moving file <", "- done"))
        << c.name << "\n"
        << preview << run;
    // A file whose name deathrow already holds is announced by the run as a move and then stays.
    // Its line starts like that of a successful move, so the ending tells the two apart.
    EXPECT_EQ(named(preview, "   would keep <", "deathrow already"),
              named(run, "   moving file <", "deathrow already holds"))
        << c.name;
    EXPECT_EQ(named(preview, "   would delete <", ""), named(run, "   killing file <", "-done."))
        << c.name;
    // Preview and run word the same dropped line differently. In the preview the reason follows
    // the name, in the run it stands before it, so each pair holds the one phrase that singles out
    // the reason on its side.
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

// The control byte 0x1B must come out as ^[ and take two places in the column, so the figures
// after it stay aligned. The 25 characters of the long name are printed whole. Rows stand by name:
// their ages run 20, 30, 10.
TEST(Preview, TableShowsNamesAsTheTranscriptDoes) {
#ifdef _WIN32
  GTEST_SKIP() << readfile(fixture("control_name") + "/posix-only");
#else
  // A name with a terminal command and one longer than the column.
  testing_board::scratch board(".");
  // An assertion that ends the test, because without the board the table below could not appear
  // and the failure would point at the wrong thing.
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
  // Searches the whole output, not just the table: a raw escape byte in any other line would still
  // reach the terminal as a command.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
#endif
}

TEST(Preview, AgreesWithTheRunOnRandomBoards) {
  // The preview's plan and listings against what the run then does, on 1000 boards
  // and 300 with rules.
  int agreed = 0;
#ifdef _WIN32
  // Each run is a Windows process started under Wine, which takes a good part of a
  // second: fewer boards there, the same ones.
  constexpr unsigned kBoards = 60, kRuleBoards = 20;
#else
  constexpr unsigned kBoards = 1000, kRuleBoards = 300;
#endif
  // The boards, then boards with rules by name.
  for (unsigned n = 1; n <= kBoards + kRuleBoards; ++n) {
    testing_board::scratch board(".");
    // Numbers above kBoards start again at 1, so board 1001 is made from number 1 and then given
    // the rules of number 1. A failure can be repeated from the number in its message.
    randomboard(board.path, n > kBoards ? n - kBoards : n);
    if (n > kBoards) randomrules(board.path, n - kBoards);
    std::string preview;
    std::vector<arearow_t> rows;
    const auto foreseen = foresee(board.path, &preview, &rows);
    // Has to be measured before the run, which moves and deletes files; afterwards the sizes the
    // summary speaks of could no longer be read from their old places.
    const auto kb = testing_summary::kbof(board.path);
    int status = -1;
    const std::string run = runonce(board.path, status);
    // The summary's figures are the run's.
    const std::string summary = summarytext(rows);
    // An empty answer means that the summary's figures fit the run. Otherwise the text says what
    // differs and goes into the failure message.
    const std::string why = testing_summary::disagreement(summary, board.path,
                                                          areasof(settingsof(board.path)), kb, run);
    // All the comparisons are folded into one flag, so that a board that differs gives one failure
    // with both texts instead of a string of separate ones.
    bool same =
        named(preview, "   would move <", "to deathrow") ==
            named(run, "   moving file <", "- done") &&
        named(preview, "   would keep <", "deathrow already") ==
            named(run, "   moving file <", "deathrow already holds") &&
        named(preview, "   would delete <", "") == named(run, "   killing file <", "-done.") &&
        why.empty() &&
        // The run ends with the summary of what it did: the preview's.
        testing_summary::summaryblock(run) == testing_summary::summaryblock(summary);
    // Compares just the listings that were foreseen. A listing the run wrote without a forecast is
    // not caught by this loop; the golden boards test for that.
    for (const auto& [path, bytes] : foreseen) same = same && readfile(board.path + path) == bytes;
    if (same) {
      ++agreed;
    } else {
      // Records the failure and goes on, so one run of the test shows every board that differs.
      ADD_FAILURE() << "board " << n << "\n" << why << "\n" << summary << preview << run;
    }
  }
  // The count also proves that the loop went through all the boards: 1300, or 60 + 20 = 80 on
  // Windows.
  EXPECT_EQ(agreed, static_cast<int>(kBoards + kRuleBoards));
}

// Each case is a small board with one file, A/OLD.ZIP of 2 Kb, and differs in its configuration
// and listing. Warnings raise the exit status to 1, while a note leaves it at 0.
TEST(Preview, WarnsOfLikelyMistakes) {
  static const struct {
    const char* name;
    std::string config;  // after the first line
    std::string listing;
    // Pieces of text that must all occur in the output. An empty list asks for more than silence
    // about these: the word "warning" may then stand nowhere in the output, and the status must be
    // 0.
    std::vector<std::string> warnings;
    // Setting a note also puts A/README.TXT on the board, in no listing line. Its 7 bytes count as
    // 1 Kb in the note on unlisted files but not toward the limit: with limit 1 and maxkill 0 the
    // area stays 2 - 1 = 1Kb over.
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
      {"lines without counters",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       std::string(kMarker) + "OLD.ZIP old\r\n",
       {},
       "   note: <A/FILES.BBS>: 1 of 1 lines naming a file carry no download counter - the run "
       "will put the empty counter in front of each of their descriptions; ! on line 2 of "
       "CONFIG.AC leaves listings without counters\n"},
      // What --adopt would bring under management is listed already.
      {"a listing not adopted yet names its files",
       "[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       "OLD.ZIP [ ] listed\r\n",
       {"   warning: <A/FILES.BBS> has no marker line"},
       "   note: 1 files here are in no listing line (1 Kb): they are never culled\n"},
      {"an area maxkill leaves over its limit",
       "[ ]\r\nNAME\r\n1\r\n0\r\nr.txt\r\nDR/ 0\r\nA/ 1\r\n",
       std::string(kMarker),
       {},
       "   would stay 1Kb over its limit: maxkill (0) stops the cull\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "", c.listing);
    // Written after simpleboard(), so that this case's settings are the ones in force.
    writefile(board.path + "CONFIG.AC", "7\r\n" + c.config);
    writefile(board.path + "A/OLD.ZIP", std::string(2048, 'o'));
    // A listing of nothing but the marker line gets an entry for OLD.ZIP. Without it that file
    // would be unlisted as well, and the note would speak of 2 files instead of 1.
    if (c.listing == kMarker)
      writefile(board.path + "A/FILES.BBS", std::string(kMarker) + "OLD.ZIP x\r\n");
    if (c.note) writefile(board.path + "A/README.TXT", "read me");
    // The expected text itself picks the case that needs a file of the same name in deathrow.
    // Rewording that warning in the table, or adding a second one to the case, also takes this
    // setup away.
    if (c.warnings.size() == 1 && c.warnings[0].find("would keep") != std::string::npos) {
      writefile(board.path + "DR/OLD.ZIP", "deathrow's own");
      writefile(board.path + "DR/FILES.BBS",
                kDeathrowMarker + std::string("OLD.ZIP [ ] deathrow's own\r\n"));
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
    // Every case, with or without warnings, must still print the settings; a mistake in CONFIG.AC
    // does not cut the preview short.
    EXPECT_NE(out.find("\n   *** CONFIGURATION ***\n   counters  "), std::string::npos) << c.name;
  }
}

// Builds boards with exact sizes and ages, checks a telling piece of the summary by hand-made
// figures, then lets the run confirm the rest through disagreement().
TEST(Preview, SummaryHoldsTheRunsFigures) {
  // An area's directory, limit, listing (none where null) and files: name, Kb, days.
  struct area {
    std::string dir;
    int limit;
    std::string listing;  // "<none>": the area has none
    std::vector<std::tuple<const char*, int, int>> files;
  };
  const std::string marked = kMarker;
  const std::string none = "<none>";
  // 80 characters with the slash, far too long for the table, which shortens it to the 13 of
  // FILES...LLLL/.
  const std::string longdir = "FILES-OF-THE-BOARD-" + std::string(60, 'L') + "/";
  const struct {
    const char* name;
    int maxkill;
    std::vector<area> areas;  // deathrow's first
    // The figures after the bar are files taken, Kb taken and Kb left. With limit 12 and 10 + 4 +
    // 5 = 19 Kb, moving OLD.ZIP leaves 9: "1 10 9". For deathrow with limit 6, the 4 Kb waiting
    // and 3 Kb arriving make 7, so WAITED.ZIP goes and 3 stay: "1 4 3". In the bar # is what
    // stays, - what goes, and ] marks the limit.
    const char* shows;        // in the summary
    // Set for a name with a control byte, which Windows does not allow in a file name.
    bool posixonly = false;
  } cases[] = {
      {"nothing moves",
       3,
       {{"DR/", 0, "", {}},
        {"A/",
         100,
         (marked + "OLD.ZIP [ ] x\r\nNEW.ZIP [1] y\r\n"),
         {{"OLD.ZIP", 10, 300}, {"NEW.ZIP", 5, 10}}}},
       "  [##........]     0       0        15\n"},
      {"an area over its limit",
       3,
       {{"DR/", 0, "", {}},
        {"A/",
         12,
         (marked + "OLD.ZIP [ ] x\r\nMID.ZIP [ ] y\r\nNEW.ZIP [ ] z\r\n"),
         {{"OLD.ZIP", 10, 300}, {"MID.ZIP", 4, 100}, {"NEW.ZIP", 5, 10}}}},
       "  [#####-]----     1      10         9\n"},
      {"maxkill stops the cull",
       1,
       {{"DR/", 0, "", {}},
        {"A/",
         5,
         (marked + "OLD.ZIP [ ] x\r\nMID.ZIP [ ] y\r\nNEW.ZIP [ ] z\r\n"),
         {{"OLD.ZIP", 4, 300}, {"MID.ZIP", 4, 100}, {"NEW.ZIP", 4, 10}}}},
       "]###---!"},
      {"deathrow over its limit",
       3,
       {{"DR/",
         6,
         (kDeathrowMarker + std::string("WAITED.ZIP [ ] w\r\n")),
         {{"WAITED.ZIP", 4, 50}}},
        {"A/",
         3,
         (marked + "OLD.ZIP [ ] x\r\nNEW.ZIP [ ] y\r\n"),
         {{"OLD.ZIP", 3, 300}, {"NEW.ZIP", 2, 10}}}},
       "     1       4         3  D\n"},
      {"an area without a listing",
       3,
       {{"DR/", 0, "", {}}, {"B/", 10, none, {{"LOOSE.ZIP", 2, 5}}}},
       "   B/          -        10                   -       -         -  M\n"},
      {"a listing without its marker line",
       3,
       {{"DR/", 0, "", {}}, {"A/", 1, "OLD.ZIP [ ] x\r\n", {{"OLD.ZIP", 9, 300}}}},
       "   A/          0         1  [..........]     0       0         0  U\n"},
      {"a long directory name",
       3,
       {{"DR/", 0, "", {}}, {longdir, 0, (marked + "OLD.ZIP [ ] x\r\n"), {{"OLD.ZIP", 3, 30}}}},
       "   FILES...LLLL/  "},
      {"a control byte in the directory's name",
       3,
       {{"DR/", 0, "", {}}, {"C\x01/", 2, (marked + "OLD.ZIP [ ] x\r\n"), {{"OLD.ZIP", 3, 30}}}},
       "   C^A/",
       true},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.posixonly) continue;
#endif
    testing_board::scratch board(".");
    std::string config = "0\r\n[ ]\r\nNAME\r\n0\r\n" + std::to_string(c.maxkill) + "\r\nr.txt\r\n";
    // The order of the areas is the order of their lines in CONFIG.AC, and the first of these
    // lines names deathrow. An area put in front of it would take its place.
    for (const area& a : c.areas) {
      config += a.dir + " " + std::to_string(a.limit) + "\r\n";
      testing_board::makedir(board.path + a.dir);
      if (a.listing != none) writefile(board.path + a.dir + "FILES.BBS", a.listing);
      for (const auto& [name, kb, days] : a.files) {
        // Whole multiples of 1024 bytes, so no rounding enters the sums the cases expect.
        writefile(board.path + a.dir + name, std::string(static_cast<std::size_t>(kb) * 1024, 'k'));
        // The age is set after the writing, which would otherwise make the file new again.
        testing_board::setage(board.path + a.dir + name, days);
      }
    }
    writefile(board.path + "CONFIG.AC", config);
    const std::string before = snapshot(board.path);
    const auto kb = testing_summary::kbof(board.path);
    std::string alone, whole;
    // The status is kept and held against the full preview's: --summary shortens what is printed
    // and must not alter the verdict.
    const int status =
        testing_board::runin(board.path, testing_board::quote(kPreview) + " --summary", alone);
    EXPECT_EQ(snapshot(board.path), before) << c.name;
    EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), whole), status)
        << c.name;
    // --summary prints the banners and the summary, and no settings or details.
    EXPECT_EQ(testing_summary::summaryblock(alone), testing_summary::summaryblock(whole))
        << c.name << "\n"
        << alone << whole;
    // Each heading is looked for in both outputs. Its presence in the full one guards the check:
    // if a heading were renamed, its absence from the short one would prove nothing.
    for (const char* detail : {"*** CONFIGURATION ***", "DAYS OLD", "*** REPORT TOTALS ***"}) {
      EXPECT_EQ(alone.find(detail), std::string::npos) << c.name << ": " << detail << "\n" << alone;
      EXPECT_NE(whole.find(detail), std::string::npos) << c.name << ": " << detail;
    }
    EXPECT_NE(alone.find("End Preview."), std::string::npos) << c.name;
    EXPECT_NE(alone.find(c.shows), std::string::npos) << c.name << "\n" << alone;
    // A shortened name is whole in the details.
    EXPECT_NE(whole.find("*** " + shown(c.areas.back().dir) + " ***"), std::string::npos) << c.name;
    std::string run;
    testing_board::runin(board.path, testing_board::quote(kExe), run);
    // The run comes last, as it changes the board, and is measured against the --summary output
    // and the sizes taken beforehand.
    EXPECT_EQ(
        testing_summary::disagreement(alone, board.path, areasof(settingsof(board.path)), kb, run),
        "")
        << c.name << "\n"
        << alone << run;
  }
}

// Ties the documents to the program: a change in the output's wording, layout or version line
// fails here until README.md and the manual page show the new text.
TEST(Preview, DocumentsShowTheDemoSummary) {
  // The sample board dated as scripts/demo dates it.
  testing_board::scratch board(".");
  copytree(std::string(AREACULL_EXAMPLES) + "/board", board.path);
  std::istringstream ages(readfile(std::string(AREACULL_EXAMPLES) + "/board-ages"));
  std::string line;
  while (std::getline(ages, line)) {
    std::istringstream words(line);
    std::string path;
    int days = 0;
    // Empty lines, comments starting with # and lines without a path and a number are passed over.
    if (line.empty() || line[0] == '#' || !(words >> path >> days)) continue;
    testing_board::setage(board.path + path, days);
  }
  std::string out;
  testing_board::runin(board.path, testing_board::quote(kPreview) + " --summary", out);
  // All of it as printed, but for the banner's leading empty lines.
  const std::size_t begin = out.find("AreaCull Version");
  ASSERT_NE(begin, std::string::npos) << out;
  const std::string top = std::string(AREACULL_EXAMPLES) + "/../";
  // The output must fill a fenced block of the README exactly, from the version line to the last
  // newline, with nothing before or after it inside the fence.
  EXPECT_NE(readfile(top + "README.md").find("```\n" + out.substr(begin) + "```\n"),
            std::string::npos)
      << out;
  const std::string summary = out.substr(out.find("   *** SUMMARY ***\n"));
  // The manual shows the table, without its heading and key.
  const std::string manual = readfile(top + "docs/areacull.1");
  std::istringstream lines(summary);
  std::getline(lines, line);
  // The heading was read off just above, and the loop ends at the key, which starts with FILL:.
  // The newlines around each line make it match as a whole line of the manual, not as part of a
  // longer one.
  while (std::getline(lines, line) && line.rfind("   FILL:", 0) != 0) {
    EXPECT_NE(manual.find("\n" + line + "\n"), std::string::npos) << line;
  }
}

// Without CONFIG.AC the status is 3, set apart from the 1 that warnings give, and the directory
// stays empty: the preview creates no file of its own.
TEST(Preview, MissingConfiguration) {
  testing_board::scratch board(".");
  std::string out;
  EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), out), 3);
  EXPECT_NE(out.find("<CONFIG.AC> FILE NOT FOUND!!!\n"), std::string::npos) << out;
  EXPECT_TRUE(testing_board::listtree(board.path).empty());
}

}  // namespace
