// Slips in the arguments and in CONFIG.AC: refused, forgiven or said honestly.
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

// Runs every argument line with both programs on a board that has work waiting, so that a program
// which went ahead with a pass, where it should only answer or refuse, would show up in the
// snapshot.
TEST(Slips, ArgumentsTouchNothing) {
  static const struct {
    // Put unquoted behind the program's path, so the command line splits it at blanks: "--wait 5
    // --wait 5" arrives as four arguments.
    const char* args;
    // 0 where help or the version was asked for, 2 where the arguments are refused.
    int status;
    // A pattern for the start of the output; each %s stands for the program's own name.
    const char* out;  // on standard output, or with standard error too
    bool errorsonly;  // `out` goes to standard error
  } cases[] = {
      {"--help", 0, "usage: %s [", false},
      {"-h", 0, "usage: %s [", false},
      {"--version", 0, "%s 1.2b\n", false},
      {"-V", 0, "%s 1.2b\n", false},
      {"--dry-run", 2, "%s: unknown argument <--dry-run>\nusage: %s [", true},
      {"--adopt UTILS/", 2, "%s: unknown argument <", true},
      {"--rescue BETA.ZIP", 2, "%s: ", true},
      {"-h -V", 2, "%s: one argument at most\nusage: %s", true},
      {"UTILS/", 2, "%s: unknown argument <UTILS/>\n", true},
      {"--wait", 2, "%s: --wait takes a whole number of seconds\nusage: %s [", true},
      {"--wait 5s", 2, "%s: --wait takes a whole number of seconds\n", true},
      {"--wait -1", 2, "%s: --wait takes a whole number of seconds\n", true},
      {"--wait 99999999999999999999", 2, "%s: --wait takes a whole number of seconds\n", true},
      {"--wait 5 --wait 5", 2, "%s: unknown argument <--wait>\n", true},
      {"--wait 5 --help", 0, "usage: %s [--wait SECONDS] [", false},
  };
  // The two programs must answer alike, each under its own name, so the loop variable is also the
  // name expected in the text.
  for (const char* program : {"areacull", "areacull-preview"}) {
    const std::string exe = std::string(program) == "areacull" ? kExe : kPreview;
    for (const auto& c : cases) {
      // A new board for each case: a change made by one cannot slip into the snapshot another
      // starts from.
      testing_board::scratch board(".");
      simpleboard(board.path, "DR/ 0\r\nA/ 1\r\n", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
      // 4096 bytes are 4 Kb, over the 1 Kb that "A/ 1" allows.
      writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
      // Taken once the board is complete. It holds paths, times and bytes, so a report file newly
      // made would break the comparison as surely as a moved ZIP.
      const std::string before = snapshot(board.path);
      std::string out;
      EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(exe) + " " + c.args, out),
                c.status)
          << program << " " << c.args;
      // Position 0, not merely found: nothing may be printed ahead of the answer. For areacull,
      // "--dry-run" must begin with "areacull: unknown argument <--dry-run>", and what follows
      // "usage: areacull [" is left open.
      EXPECT_EQ(out.find(fillin(c.out, program, program)), 0u) << program << " " << c.args << "\n"
                                                               << out;
      EXPECT_EQ(snapshot(board.path), before) << program << " " << c.args;
      // The run above collects both streams together and cannot tell them apart, so a refusal is
      // run again with standard error thrown away. The parentheses keep that redirection to the
      // program alone.
      if (c.errorsonly) {
        // The group's own standard error goes nowhere; what is left is standard output.
        testing_board::runin(board.path,
                             "(" + testing_board::quote(exe) + " " + c.args + " 2>" +
#ifdef _WIN32
                                 "NUL)",
#else
                                 "/dev/null)",
#endif
                             out);
        // The text was there with both streams and is gone without standard error, so it was
        // written to standard error.
        EXPECT_EQ(out, "") << program << " " << c.args << ": said on standard output";
      }
    }
  }
}

// Each case is a CONFIG.AC that could send files to the wrong place. Run and preview must both
// stop with status 3, name the line at fault and leave the board byte for byte as it was.
TEST(Slips, HarmfulConfigurationIsRefused) {
  // A listing with nothing odd about it, for the cases whose slip lies in CONFIG.AC alone.
  const std::string area = std::string(kMarker) + "OLD.ZIP [ ] old\r\n";
  const std::string uploads = area + "\r\n *** Today's Uploads ***\r\nNEW.ZIP [ ] new\r\n";
  static const struct {
    const char* name;
    std::string config;    // after the first five lines
    std::string alisting;  // A/FILES.BBS
    const char* link;      // "NAME TARGET": a symbolic link made first
    std::string said;      // after "   <CONFIG.AC> LINE "
  } cases[] = {
      {"line 2 forgotten", "DR/ 0\r\nA/ 1\r\n", area, nullptr,
       "6 NAMES NO REPORT FILE (DR/): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"a report name that ends like a directory", "reports/\r\nDR/ 0\r\nA/ 1\r\n", area, nullptr,
       "6 NAMES NO REPORT FILE (reports/): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"no report name", "\r\nDR/ 0\r\nA/ 1\r\n", area, nullptr,
       "6 NAMES NO REPORT FILE (): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"the report name is a directory", "A\r\nDR/ 0\r\nA/ 1\r\n", area, nullptr,
       "6 NAMES NO REPORT FILE (A): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"the report name is a number", "60\r\nDR/ 0\r\nA/ 1\r\n", area, nullptr,
       "6 NAMES NO REPORT FILE (60): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"the report name is a link to a directory", "rep.txt\r\nDR/ 0\r\nA/ 1\r\n", area,
       "rep.txt A",
       "6 NAMES NO REPORT FILE (rep.txt): A LINE MISSING OR EXTRA? NOTHING WAS CHANGED!!!\n"},
      {"line 7 empty: deathrow would be the board's own directory", "r.txt\r\n\r\nA/ 1\r\n", area,
       nullptr, "7 NAMES NO DEATHROW DIRECTORY: A LINE MISSING? NOTHING WAS CHANGED!!!\n"},
      {"deathrow's directory is not there", "r.txt\r\nNOWHERE/ 0\r\nA/ 1\r\n", area, nullptr,
       "7: DEATHROW <NOWHERE/> IS NO DIRECTORY (NOT THERE): A LINE MISSING OR EXTRA? NOTHING "
       "WAS CHANGED!!!\n"},
      {"deathrow's directory is a file", "r.txt\r\nA/OLD.ZIP/ 0\r\nA/ 1\r\n", area, nullptr,
       "7: DEATHROW <A/OLD.ZIP/> IS NO DIRECTORY (NOT A DIRECTORY): A LINE MISSING OR EXTRA? "
       "NOTHING WAS CHANGED!!!\n"},
      {"deathrow listed as an area", "r.txt\r\nDR/ 0\r\nA/ 1\r\nDR/ 1\r\n", area, nullptr,
       "7: DEATHROW <DR/> IS THE AREA OF LINE 9 TOO: NOTHING WAS CHANGED!!!\n"},
      {"deathrow listed as an area, spelt another way", "r.txt\r\nDR/ 0\r\nA/ 1\r\n./DR// 1\r\n",
       area, nullptr, "7: DEATHROW <DR/> IS THE AREA OF LINE 9 TOO: NOTHING WAS CHANGED!!!\n"},
      {"deathrow listed as an area through a link", "r.txt\r\nDR/ 0\r\nLINK/ 1\r\n", area,
       "LINK DR", "7: DEATHROW <DR/> IS THE AREA OF LINE 8 TOO: NOTHING WAS CHANGED!!!\n"},
      // Line 7 left out: the first area's line is read as deathrow's.
      {"line 7 left out, the area's listing has uploads", "r.txt\r\nA/ 1\r\nB/ 1\r\n", uploads,
       nullptr,
       "7: <A/FILES.BBS> LOOKS LIKE AN AREA'S LISTING (AN UPLOADS MARKER ON LINE 4): A LINE "
       "MISSING? NOTHING WAS CHANGED!!!\n"},
      {"line 7 left out, the area's listing has a head", "r.txt\r\nA/ 1\r\nB/ 1\r\n",
       "\r\nOur utilities\r\n" + area, nullptr,
       "7: <A/FILES.BBS> LOOKS LIKE AN AREA'S LISTING (LINE 2 ABOVE ITS MARKER LINE): A LINE "
       "MISSING? NOTHING WAS CHANGED!!!\n"},
      // Not yet adopted, or adopted with its first entry on line 1: no sign but the
      // missing marker line, which every deathrow listing has on top.
      {"line 7 left out, the area's listing has no marker line yet", "r.txt\r\nA/ 1\r\nB/ 1\r\n",
       "OLD.ZIP [ ] old\r\n", nullptr,
       "7: <A/FILES.BBS> LOOKS LIKE AN AREA'S LISTING (NO MARKER LINE ON TOP): A LINE MISSING? "
       "IF IT IS DEATHROW'S, PUT THE LINE \" --- AreaCull 1.2b by Quill Marrow "
       "---------------------- deathrow ---\" ON TOP OF IT. NOTHING WAS CHANGED!!!\n"},
      // Adopted by hand: a marker line on top, entries below it, no uploads marker.
      {"line 7 left out, the area's listing adopted by hand", "r.txt\r\nA/ 1\r\nB/ 1\r\n",
       " --- AreaCull\r\nOLD.ZIP [ ] old\r\n", nullptr,
       "7: <A/FILES.BBS> LOOKS LIKE AN AREA'S LISTING (ITS MARKER LINE IS NOT DEATHROW'S): A LINE "
       "MISSING? IF IT IS DEATHROW'S, PUT THE LINE \" --- AreaCull 1.2b by Quill Marrow "
       "---------------------- deathrow ---\" IN PLACE OF ITS MARKER LINE. NOTHING WAS "
       "CHANGED!!!\n"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    // The links are made with symlink(), which is used only off Windows; there the cases that need
    // one are passed over.
    if (c.link) continue;
#endif
    testing_board::scratch board(".");
    // Lays out A/ and DR/ with their listings; the CONFIG.AC it writes is replaced below.
    simpleboard(board.path, "", c.alisting);
    // B/ has to be a proper area with a listing and a file, or the cases that name it could be
    // refused for its sake and not for the slip under test.
    testing_board::makedir(board.path + "B");
    writefile(board.path + "CONFIG.AC", "7\r\n[ ]\r\nNAME\r\n1\r\n3\r\n" + c.config);
    // Also the plain file that one case names as deathrow's directory, "A/OLD.ZIP/".
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    writefile(board.path + "B/FILES.BBS", area);
    writefile(board.path + "B/OLD.ZIP", std::string(4096, 'o'));
#ifndef _WIN32
    if (c.link) {
      std::istringstream in(c.link);
      // A relative target is resolved from the directory the link lies in, so "LINK DR" leads to
      // the DR/ of this board.
      std::string name, target;
      in >> name >> target;
      // Without the link the case would test another slip, so the test ends here.
      ASSERT_EQ(::symlink(target.c_str(), (board.path + name).c_str()), 0) << c.name;
    }
#endif
    // Taken after the link is made, which would otherwise count as a change.
    const std::string before = snapshot(board.path);
    const std::string said = "   <CONFIG.AC> LINE " + c.said;
    // A status no case expects; runonce sets it from the program.
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, 3) << c.name;
    // The refusal must come straight after the configuration is read, with no other line between.
    EXPECT_NE(transcript.find("   reading configuration file - done\n" + said), std::string::npos)
        << c.name << "\n"
        << transcript;
    EXPECT_EQ(transcript.find("***  A"), std::string::npos) << c.name;
    EXPECT_EQ(snapshot(board.path), before) << c.name;
    // The preview refuses with the same words.
    std::string preview;
    EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), preview), 3)
        << c.name;
    // Only the words are compared here; where they stand in the preview's output is left open.
    EXPECT_NE(preview.find(said), std::string::npos) << c.name << "\n" << preview;
    EXPECT_EQ(snapshot(board.path), before) << c.name;
  }
}

// Three outcomes are told apart: status 3 for digits with something glued to them, 1 for a word
// that is taken as a number and reported, 0 for "None" or for text set off by a blank. Each case
// gives the whole CONFIG.AC, so line numbers count from its own first line.
TEST(Slips, NumbersAreNeverHalfRead) {
  // Digits with more glued to them would be read half (6MB as 6 Kb): refused, as the
  // other slips are. A word is no number, and the run says what it takes it for; a
  // comment after a blank is a comment.
  static const struct {
    const char* name;
    std::string config;
    int status;
    const char* said;
  } cases[] = {
      {"an area's limit in megabytes", "7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 6MB\r\n",
       3,
       "   <CONFIG.AC> LINE 8: <6MB> IS NO NUMBER, AND A NUMBER BELONGS THERE: NOTHING WAS "
       "CHANGED!!!\n"},
      {"deathrow's limit with a k", "7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 100k\r\nA/ 9\r\n",
       3, "   <CONFIG.AC> LINE 7: <100k> IS NO NUMBER"},
      {"a fraction of days", "3.5\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n", 3,
       "   <CONFIG.AC> LINE 1: <3.5> IS NO NUMBER"},
      {"a comma behind maxkill", "7\r\n[ ]\r\nNAME\r\n1\r\n7,\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n", 3,
       "   <CONFIG.AC> LINE 5: <7,> IS NO NUMBER"},
      // A word cron must see: said, and status 1, as the preview's.
      {"a word for maxkill is said", "7\r\n[ ]\r\nNAME\r\n1\r\nall\r\nr.txt\r\nDR/ 0\r\nA/ 9\r\n",
       1,
       "   reading configuration file - done\n   line 5 of CONFIG.AC: <all> is no number: taken as "
       "0; write a number\n"},
      {"a word for a limit is said", "7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ lots\r\nA/ 9\r\n",
       1, "   line 7 of CONFIG.AC: <lots> is no number: taken as no limit; write 0 for no limit\n"},
      {"none for a limit is no slip", "7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ None\r\n",
       0, "   reading configuration file - done\n\n   *** A/ ***\n"},
      {"a comment after the number",
       "7 days\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\nDR/ 0\r\nA/ 9 Kb\r\n", 0,
       "   reading configuration file - done\n\n   *** A/ ***\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
    writefile(board.path + "CONFIG.AC", c.config);
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    // Compared only for the refused cases; a run that is let through may change the board.
    const std::string before = snapshot(board.path);
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, c.status) << c.name << "\n" << transcript;
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
    // The preview must end with the run's own status, so that a word taken as 0 gives 1 from both.
    // Its words are not compared for these cases.
    if (c.status != 3) {
      std::string preview;
      EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), preview), c.status)
          << c.name << "\n"
          << preview;
    }
    // A refusal has to leave the board alone and be worded the same by the preview.
    if (c.status == 3) {
      EXPECT_EQ(snapshot(board.path), before) << c.name;
      std::string preview;
      EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), preview), 3)
          << c.name;
      EXPECT_NE(preview.find(c.said), std::string::npos) << c.name << "\n" << preview;
    }
  }
}

TEST(Slips, NestedDirectoriesAreSaid) {
  // Deathrow inside an area's directory, or an area inside deathrow's, is allowed and
  // said once, by the run and the preview alike, however it is spelt.
  const std::string sep(1, platform::kSeparator);
  const struct {
    const char* name;
    const char* lines;  // from line 7 on
    std::string said;   // empty: no such note
  } cases[] = {
      {"deathrow inside an area", "A/DR/ 0\r\nA/ 9\r\n",
       "   line 7 of CONFIG.AC: deathrow <A/DR/> lies inside the area <A/>\n\n"},
      {"deathrow deep inside an area spelt another way", "A/X/DR/ 0\r\n./A 9\r\n",
       "   line 7 of CONFIG.AC: deathrow <A/X/DR/> lies inside the area <./A" + sep + ">\n\n"},
      {"an area inside deathrow", "DR/ 0\r\nA/ 9\r\nDR/X/ 9\r\n",
       "   line 9 of CONFIG.AC: the area <DR/X/> lies inside deathrow\n\n"},
      {"side by side", "DR/ 0\r\nA/ 9\r\n", ""},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
    // Every case gets all of these directories, so only CONFIG.AC decides whether a note is due.
    // "Side by side" has A/DR on disk too, and must stay silent about it.
    for (const char* dir : {"A/DR", "A/X", "A/X/DR", "DR/X"})
      testing_board::makedir(board.path + dir);
    // A marker line alone: DR/X/ is an area with a listing but no entries.
    writefile(board.path + "DR/X/FILES.BBS", kMarker);
    writefile(board.path + "CONFIG.AC",
              std::string("7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nr.txt\r\n") + c.lines);
    // The run goes first and the preview follows on the board it leaves; the note must come from
    // both.
    for (const std::string& program : {kExe, kPreview}) {
      std::string out;
      // The note is no fault, so the status stays 0.
      EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(program), out), 0)
          << c.name << "\n"
          << out;
      if (c.said.empty()) {
        EXPECT_EQ(out.find("lies inside"), std::string::npos) << c.name << "\n" << out;
      } else {
        EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
        // First and last find agree only when the words occur once, so a note repeated for each
        // area would fail.
        EXPECT_EQ(out.find("lies inside"), out.rfind("lies inside")) << c.name << "\n" << out;
      }
    }
  }
}

TEST(Slips, ForgivenSlips) {
  // A directory without its separator, a byte-order mark: the run does what was meant.
  testing_board::scratch board(".");
  simpleboard(board.path, "", std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
  writefile(board.path + "CONFIG.AC",
            "\xEF\xBB\xBF"
            "0\r\n[ ]\r\nNAME\r\n0\r\n5\r\nreport.txt\r\nDR 0\r\nA 3\r\n");
  // Two files of 2 Kb make 4 Kb against a limit of 3, so one must go and the other fits.
  writefile(board.path + "A/OLD.ZIP", std::string(2048, 'o'));
  writefile(board.path + "A/NEW.ZIP", std::string(2048, 'n'));
  testing_board::setage(board.path + "A/OLD.ZIP", 90);
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  const std::string sep(1, platform::kSeparator);
  EXPECT_EQ(status, 0) << transcript;
  // The heading shows the directory with its separator added, "A/" where the separator is a slash.
  EXPECT_NE(transcript.find("   *** A" + sep + " ***\n"), std::string::npos) << transcript;
  EXPECT_TRUE(testing_board::exists(board.path + "DR/OLD.ZIP"));
  // Where the file would land if the name were joined to "DR" as written, with no separator
  // between.
  EXPECT_FALSE(testing_board::exists(board.path + "DROLD.ZIP"));
}

// Three boards, one message each: a name with a control character, a deathrow listing that cannot
// be opened, and a CONFIG.AC that is a directory.
TEST(Slips, HonestMessages) {
  testing_board::scratch board(".");
  // The file is never created, so the run has to print the name as missing.
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n",
              std::string(kMarker) + "ESC\x1b[2J.ZIP [ ] a name with a terminal command\r\n");
  int status = -1;
  std::string transcript = runonce(board.path, status);
  // The escape byte is shown as "^[", and the name's own "[2J" follows it, hence the two brackets.
  EXPECT_NE(transcript.find("   missing <ESC^[[2J.ZIP> - line skipped\n"), std::string::npos)
      << transcript;
  // The raw byte may appear nowhere in the transcript, or showing it would send the command to the
  // terminal.
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
  // Deathrow's listing that cannot be opened says why, on a line of its own, and the
  // area's part ends with its empty line.
  testing_board::scratch dr(".");
  simpleboard(dr.path, "DR/ 0\r\nA/ 0\r\n", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
  writefile(dr.path + "A/OLD.ZIP", "old");
  std::filesystem::remove(dr.path + "DR/FILES.BBS");
  // A directory under the listing's name is there but cannot be read as a file. The plain file has
  // to be removed first to free the name.
  testing_board::makedir(dr.path + "DR/FILES.BBS");
  transcript = runonce(dr.path, status);
  // Status 1, not 3: the pass went on to the DR/ heading checked below.
  EXPECT_EQ(status, 1);
  const std::size_t said = transcript.find("   * reading:\n   <DR/FILES.BBS> cannot be opened: ");
  // The offsets below are worked out from this position, so a miss must stop the test.
  ASSERT_NE(said, std::string::npos) << transcript;
  // "   * reading:" and its line end take 14 characters, so a search from 15 on passes that line
  // end and finds the one that closes the message.
  const std::size_t end = transcript.find('\n', said + 15);
  // Three characters back takes in the closing "!!!". The 20 characters are those, two line ends
  // and the DR/ heading with its own, so exactly one empty line lies between.
  EXPECT_EQ(transcript.substr(end - 3, 20), "!!!\n\n   *** DR/ ***\n") << transcript;
  // A CONFIG.AC that is there but cannot be read is not called missing.
  testing_board::scratch other(".");
  // The name exists, so the refusal has to say what is wrong with it.
  testing_board::makedir(other.path + "CONFIG.AC");
  transcript = runonce(other.path, status);
  EXPECT_EQ(status, 3);
  EXPECT_NE(transcript.find("<CONFIG.AC> CANNOT BE OPENED: NOT A PLAIN FILE!!!\n"),
            std::string::npos)
      << transcript;
}

}  // namespace
