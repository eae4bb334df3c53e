// areacull --adopt: the marker line put into listings that have none.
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

#include "tests/board.h"
#include "tests/runs.h"

namespace {

using namespace testing_runs;

TEST(Adopt, PutsTheMarkerLine) {
  const std::string marker = std::string(kMarker);
  static const struct {
    const char* name;
    std::string listing;  // A's
    std::vector<std::string> files;
    // The same as `listing` where nothing may change; the backup check below takes what it expects
    // from that.
    std::string after;  // A's listing afterwards
    // Looked for within the output, which may say more. In the case without counters `TWO.ZIP [3]`
    // has one and the other two lines have none, hence 2 of 3.
    std::string said;
  } cases[] = {
      {"above the first line naming a file",
       "Our files\r\n---\r\nGONE.ZIP not there\r\nPKZ204G.EXE the zipper\r\nLIST.ZIP lister\r\n",
       {"PKZ204G.EXE", "LIST.ZIP"},
       "Our files\r\n---\r\nGONE.ZIP not there\r\n" + marker +
           "PKZ204G.EXE the zipper\r\nLIST.ZIP lister\r\n" + kUploads,
       "   <A/FILES.BBS>: the marker line put above line 4: <PKZ204G.EXE ...>\n"},
      {"a name found by folding",
       "pkz204g.exe the zipper\r\n",
       {"PKZ204G.EXE"},
       marker + "pkz204g.exe the zipper\r\n" + kUploads,
       "   <A/FILES.BBS>: the marker line put above line 1: <pkz204g.exe ...>\n"},
      {"a quoted name",
       "Songs\r\n\"My Song.mp3\" a song\r\n",
       {"My Song.mp3"},
       "Songs\r\n" + marker + "\"My Song.mp3\" a song\r\n" + kUploads,
       "   <A/FILES.BBS>: the marker line put above line 2: <My Song.mp3 ...>\n"},
      {"counters in other braces are said",
       "OLD.ZIP {  0} old\r\nTWO.ZIP { 3} two\r\n",
       {"OLD.ZIP", "TWO.ZIP"},
       marker + "OLD.ZIP {  0} old\r\nTWO.ZIP { 3} two\r\n" + kUploads,
       "   note: <A/FILES.BBS>: 2 of 2 lines naming a file open their text with a counter in {} "
       "braces, not CONFIG.AC's [ ] - such a counter is description text\n"},
      {"lines without counters are said",
       "OLD.ZIP old\r\nTWO.ZIP [3] two\r\nNEW.ZIP new\r\n",
       {"OLD.ZIP", "TWO.ZIP", "NEW.ZIP"},
       marker + "OLD.ZIP old\r\nTWO.ZIP [3] two\r\nNEW.ZIP new\r\n" + kUploads,
       "   note: <A/FILES.BBS>: 2 of 3 lines naming a file carry no download counter - the run "
       "will put the empty counter in front of each of their descriptions; ! on line 2 of "
       "CONFIG.AC leaves listings without counters\n"},
      {"a listing with its marker line",
       marker + "LIST.ZIP lister\r\n",
       {"LIST.ZIP"},
       marker + "LIST.ZIP lister\r\n",
       "   <A/FILES.BBS> has its marker line already - left as it is\n"},
      {"no line names a file",
       "Nothing here yet\r\nGONE.ZIP gone\r\n",
       {},
       "Nothing here yet\r\nGONE.ZIP gone\r\n",
       "   <A/FILES.BBS> names no file of the area - left as it is\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", c.listing);
    writefile(board.path + "DR/FILES.BBS",
              kDeathrowMarker + std::string("D.ZIP [ ] deathrow's\r\n"));
    writefile(board.path + "DR/D.ZIP", "d");
    for (const std::string& f : c.files) writefile(board.path + "A/" + f, "data");
    std::string out;
    const int status =
        testing_board::runin(board.path, testing_board::quote(kExe) + " --adopt", out);
    EXPECT_EQ(status, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), c.after) << c.name;
    // A changed listing leaves its old bytes in FILES.BAK; an unchanged one leaves no backup,
    // which readfile gives as `<missing>`.
    EXPECT_EQ(readfile(board.path + "A/FILES.BAK"),
              c.after == c.listing ? std::string("<missing>") : c.listing)
        << c.name;
    EXPECT_EQ(readfile(board.path + "DR/FILES.BBS"),
              kDeathrowMarker + std::string("D.ZIP [ ] deathrow's\r\n"));
    // Adopting is no culling run: it writes no report, and no AREACULL.$$$ may stay behind in A.
    EXPECT_FALSE(testing_board::exists(board.path + "report.txt")) << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$")) << c.name;
  }
}

// Makes files for the names in each real listing, then runs the preview, --adopt and an ordinary
// run. The preview has to come before --adopt, which puts in the very line whose place the preview
// tells.
TEST(Adopt, RealListingsThenManageThem) {
  std::vector<std::pair<std::string, std::string>> listings;
  if (!reallistings(listings)) GTEST_SKIP() << "no corpus of real listings at " AREACULL_CORPUS;
  for (const auto& [file, bytes] : listings) {
    SCOPED_TRACE(file);
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", bytes);
    platform::textreader r;
    platform::readfrom(r, bytes);
    std::string line;
    std::vector<std::string> created;
    while (platform::readline(r, line)) {
      const std::string name = listedname(line.substr(0, line.find('\n')));
      if (name.empty() || iscontinuation(line)) continue;
      writefile(board.path + "A/" + name, "data");
      // A name the file system did not take as written has no file, so it is left out of the
      // count.
      if (!testing_board::exists(board.path + "A/" + name)) continue;
      // A name listed twice is still one file on disk, and the last check compares this count with
      // the one the run reports.
      if (std::find(created.begin(), created.end(), name) == created.end()) created.push_back(name);
    }
    std::string preview, adopted, run;
    testing_board::runin(board.path, testing_board::quote(kPreview), preview);
    EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kExe) + " --adopt", adopted), 0)
        << adopted;
    // The preview said where the marker line would go, and it went there.
    const std::size_t at = adopted.find(": the marker line put above line ");
    // Fatal, because npos plus 33 wraps round to 32 and the cut below would take unrelated text.
    ASSERT_NE(at, std::string::npos) << adopted;
    // 33 is the length of the text searched for, so `where` runs from the line number to the end
    // of that line, as in `4: <PKZ204G.EXE ...>`. The preview must therefore agree on both the
    // number and the name.
    const std::string where = adopted.substr(at + 33, adopted.find('\n', at) - at - 33);
    EXPECT_NE(preview.find("   --adopt would put the marker line above line " + where + "\n"),
              std::string::npos)
        << preview;
    // Starts as a failure, so a status that is never filled in does not pass for 0.
    int status = -1;
    run = runonce(board.path, status);
    EXPECT_EQ(status, 0) << run;
    EXPECT_EQ(run.find("missing <"), std::string::npos) << run;
    EXPECT_NE(readfile(board.path + "A/FILES.BBS")
                  .find(" Below " + std::to_string(created.size()) + " files"),
              std::string::npos);
  }
}

}  // namespace
