// RULES.AC: culling rules by name, on small boards, in the run and the preview.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/board.h"
#include "tests/runs.h"

namespace {

using namespace testing_runs;

// A file of area A/: its name, kilobytes, days old and downloads.
struct file_t {
  const char* name;
  int kb;
  int days;
  // Written between the brackets of the file's listing line by ruleboard, so it reaches the
  // program as the download counter of that line. Nothing on disk carries it.
  int dnld;
};

// The board: DR/ and A/ (limit `limit`, maxkill `maxkill`), and B/ without a limit;
// A's files listed in the order given.
void ruleboard(const std::string& root, int limit, int maxkill, const std::vector<file_t>& files,
               const std::string& rules) {
  // A's listing is passed empty here because it needs the names and counters of `files`; the real
  // one is written near the end, once the loop has gathered its lines.
  simpleboard(root, "DR/ 0\r\nA/ " + std::to_string(limit) + "\r\nB/ 0\r\n", "");
  // CONFIG.AC is spelled out here because maxkill, its fifth line, differs from case to case. The
  // fourth line is touchdate, fixed at 0 so that uploads keep the dates the cases rely on.
  writefile(root + "CONFIG.AC", "3\r\n[  ]\r\nNAME\r\n0\r\n" + std::to_string(maxkill) +
                                    "\r\nr.txt\r\nDR/ 0\r\nA/ " + std::to_string(limit) +
                                    "\r\nB/ 0\r\n");
  testing_board::makedir(root + "B");
  // B holds one nodelist, 90 days old. A's oldest nodelist is 50 days, so a rule of 60 days
  // without a scope takes this file and none of A's, while newest 2 leaves it alone because B has
  // a single match.
  writefile(root + "B/FILES.BBS", std::string(kMarker) + "NODELIST.A01 [  ] old\r\n");
  writefile(root + "B/NODELIST.A01", std::string(1024, 'b'));
  testing_board::setage(root + "B/NODELIST.A01", 90);
  std::string listing = kMarker;
  for (const file_t& f : files) {
    listing += std::string(f.name) + " [" + std::to_string(f.dnld) + "] a file\r\n";
    writefile(root + "A/" + f.name, std::string(static_cast<std::size_t>(f.kb) * 1024, 'a'));
    testing_board::setage(root + "A/" + f.name, f.days);
  }
  writefile(root + "A/FILES.BBS", listing);
  // Without rules there is no RULES.AC at all, rather than an empty one. The link test further
  // down also depends on this, since ln -s needs the name to be free.
  if (!rules.empty()) writefile(root + "RULES.AC", rules);
}

TEST(Rules, CullByName) {
  // Seven files of 1 Kb each, so a limit of 5 asks for two to leave. By age those are AREA.NFO
  // (400 days) and NODELIST.A10 (50). When a rule keeps AREA.NFO, the next oldest, NODELIST.A20
  // (40), goes in its place. NODEDIFF.A35 has 5 downloads, yet a rule of 30 days takes it at 35.
  const std::vector<file_t> nodelists = {{"NODELIST.A10", 1, 50, 0}, {"NODELIST.A20", 1, 40, 0},
                                         {"NODELIST.A30", 1, 30, 0}, {"NODELIST.A40", 1, 20, 0},
                                         {"AREA.NFO", 1, 400, 0},    {"NODEDIFF.A35", 1, 35, 5},
                                         {"NODEDIFF.A05", 1, 5, 9}};
  static const struct {
    const char* name;
    int limit, maxkill;
    std::string rules;
    // Names files of A alone. With both a rule and the limit at work the order is by age and not
    // by cause: AREA.NFO at 400 days, sent by the limit, comes before NODEDIFF.A35 at 35 days,
    // sent by a rule.
    std::vector<std::string> moved;  // in the order of the transcript
    bool bmoved;                     // B's old nodelist leaves too
    const char* previewsays;         // a line the preview says, or null
  } cases[] = {
      {"no rules: the limit alone", 5, 9, "", {"AREA.NFO", "NODELIST.A10"}, false, nullptr},
      {"keep: the limit passes over it",
       5,
       9,
       "area.nfo keep\r\n",
       {"NODELIST.A10", "NODELIST.A20"},
       false,
       "   rule <area.nfo keep> of line 1 keeps <AREA.NFO>, which the limit would take\n"},
      {"newest 2 in every area",
       0,
       9,
       "NODELIST.* NEWEST 2\r\n",
       {"NODELIST.A10", "NODELIST.A20"},
       false,
       nullptr},
      {"newest scoped to A",
       0,
       9,
       "NODELIST.* newest 2 A/\r\n",
       {"NODELIST.A10", "NODELIST.A20"},
       false,
       "   rule <NODELIST.* newest 2 A/> of line 1 would send <NODELIST.A10> to deathrow\n"},
      {"a rule of every area reaches B", 0, 9, "NODELIST.* days 60\r\n", {}, true, nullptr},
      {"days: own age, no download credit",
       0,
       9,
       "NODEDIFF.* days 30\r\n",
       {"NODEDIFF.A35"},
       false,
       nullptr},
      {"? matches one character",
       0,
       9,
       "NODELIST.A?0 newest 3\r\n",
       {"NODELIST.A10"},
       false,
       nullptr},
      {"several rules: keep wins",
       0,
       9,
       "NODELIST.* days 25 A\r\nNODELIST.A30 keep\r\n",
       {"NODELIST.A10", "NODELIST.A20"},
       false,
       nullptr},
      {"maxkill shared, rules first",
       5,
       2,
       "NODEDIFF.* days 1\r\n",
       {"NODEDIFF.A35", "NODEDIFF.A05"},
       false,
       nullptr},
      {"kept files hold the area over its limit",
       1,
       9,
       "*.* keep\r\n",
       {},
       false,
       "   would stay 6Kb over its limit: maxkill (9) stops the cull\n"},
      {"rules and the limit in one batch, oldest first",
       5,
       9,
       "NODEDIFF.* days 30\r\n",
       {"AREA.NFO", "NODEDIFF.A35"},
       false,
       "   the limit would send <AREA.NFO> to deathrow\n"
       "   rule <NODEDIFF.* days 30> of line 1 would send <NODEDIFF.A35> to deathrow\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    ruleboard(board.path, c.limit, c.maxkill, nodelists, c.rules);
    if (c.previewsays != nullptr) {
      // The preview has to come before the run: afterwards the files are in deathrow and there is
      // nothing left to foresee.
      std::string preview;
      testing_board::runin(board.path, testing_board::quote(kPreview), preview);
      EXPECT_NE(preview.find(c.previewsays), std::string::npos) << c.name << "\n" << preview;
    }
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, 0) << c.name << "\n" << transcript;
    std::vector<std::string> moved = named(transcript, "   moving file <", "- done");
    // B's file is taken out of the list before the comparison, so `moved` need not say where B's
    // pass falls among A's. No file of A bears this name, so finding it means B was culled.
    const auto fromb = std::find(moved.begin(), moved.end(), "NODELIST.A01");
    EXPECT_EQ(fromb != moved.end(), c.bmoved) << c.name;
    if (fromb != moved.end()) moved.erase(fromb);
    EXPECT_EQ(moved, c.moved) << c.name << "\n" << transcript;
    for (const std::string& m : c.moved) {
      // The transcript alone could claim a move that never happened, so both ends are looked at on
      // disk: the file present in DR/ and gone from A/.
      EXPECT_TRUE(testing_board::exists(board.path + "DR/" + m)) << c.name << ": " << m;
      EXPECT_FALSE(testing_board::exists(board.path + "A/" + m)) << c.name << ": " << m;
    }
  }
}

TEST(Rules, AScopeIsEveryLineOfItsDirectory) {
  // A/ configured twice, the second time spelt ./A: a rule for A/ speaks in both
  // passes, each within its maxkill of 1.
  testing_board::scratch board(".");
  // Newest 1 condemns A10 and A20, but maxkill 1 lets a single pass move just one. Both leave in
  // one run only if the rule also applies to the pass for ./A; a scope compared by spelling would
  // move A10 and stop.
  ruleboard(board.path, 0, 1,
            {{"NODELIST.A10", 1, 50, 0}, {"NODELIST.A20", 1, 40, 0}, {"NODELIST.A30", 1, 30, 0}},
            "NODELIST.* newest 1 A/\r\n");
  writefile(board.path + "CONFIG.AC",
            "3\r\n[  ]\r\nNAME\r\n0\r\n1\r\nr.txt\r\nDR/ 0\r\nA/ 0\r\n./A 0\r\n");
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  EXPECT_EQ(status, 0) << transcript;
  EXPECT_EQ(named(transcript, "   moving file <", "- done"),
            (std::vector<std::string>{"NODELIST.A10", "NODELIST.A20"}))
      << transcript;
}

TEST(Rules, SlipsTouchNothing) {
  static const struct {
    const char* name;
    std::string rules;
    const char* said;
  } cases[] = {
      {"an unknown word", "X.ZIP kep\r\n",
       "   <RULES.AC> LINE 1: <X.ZIP kep> IS NO RULE: WRITE A FILE NAME PATTERN, THEN KEEP, "
       "NEWEST N OR DAYS N, THEN ANY AREAS. NOTHING WAS CHANGED!!!\n"},
      {"a count of 0", "; four nodelists\r\nNODELIST.* newest 0\r\n",
       "   <RULES.AC> LINE 2: <NODELIST.* newest 0> GIVES NEWEST OR DAYS NO WHOLE NUMBER OF AT "
       "LEAST 1: WRITE ONE, SUCH AS NEWEST 4. NOTHING WAS CHANGED!!!\n"},
      {"a count glued to more", "X.* days 30d\r\n", "   <RULES.AC> LINE 1: <X.* days 30d> GIVES"},
      {"a path in the pattern", "A/X.* keep\r\n",
       "   <RULES.AC> LINE 1: <A/X.* keep> HAS A PATH IN ITS PATTERN"},
      {"an area CONFIG.AC does not name", "X.* keep C/\r\n",
       "   <RULES.AC> LINE 1: <C/> IS NO AREA OF CONFIG.AC: WRITE AN AREA'S DIRECTORY AS "
       "CONFIG.AC NAMES IT. NOTHING WAS CHANGED!!!\n"},
      {"deathrow as an area", "X.* days 3 ./DR\r\n",
       "   <RULES.AC> LINE 1: <./DR> IS DEATHROW, WHICH NO RULE CULLS: TAKE IT OFF THE LINE. "
       "NOTHING WAS CHANGED!!!\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    // OLD.ZIP has 4 Kb and 90 days against a limit of 1, so a run that ignored the bad line and
    // went on would cull it. The unchanged snapshot therefore shows that the run stopped before
    // any area's pass.
    ruleboard(board.path, 1, 9, {{"OLD.ZIP", 4, 90, 0}}, c.rules);
    const std::string before = snapshot(board.path);
    // Both programs get the same board one after the other, which works because neither may change
    // it. Each must end with status 3 and the same message.
    for (const std::string& program : {kExe, kPreview}) {
      std::string out;
      EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(program), out), 3)
          << c.name << "\n"
          << out;
      EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
      EXPECT_EQ(snapshot(board.path), before) << c.name;
    }
  }
#ifndef _WIN32
  // A link is no rules file, wherever it leads.
  testing_board::scratch board(".");
  ruleboard(board.path, 1, 9, {{"OLD.ZIP", 4, 90, 0}}, "");
  // The link's target holds a rule that would be accepted in a plain RULES.AC, so the refusal can
  // come only from the link itself and not from the text behind it.
  writefile(board.path + "elsewhere", "*.* keep\r\n");
  std::string out;
  testing_board::runin(board.path, "ln -s elsewhere RULES.AC", out);
  // Taken after the link is made; an earlier snapshot would differ by the link and blame the run
  // for it.
  const std::string before = snapshot(board.path);
  EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kExe), out), 3) << out;
  EXPECT_NE(out.find("   <RULES.AC> IS NO PLAIN FILE"), std::string::npos) << out;
  EXPECT_EQ(snapshot(board.path), before);
#endif
}

TEST(Rules, RescueForesaysARuleTakesItAgain) {
  static const struct {
    const char* name;
    const char* touchdate;
    const char* said;
  } cases[] = {
      {"dated as it was", "0",
       "   the next run would cull <OLD.ZIP> again: line 1 <OLD.ZIP days 30> of RULES.AC takes "
       "it (it is an upload then, dated as it is unless touchdate is 1)\n"},
      {"stamped today", "1", "   the next run keeps <OLD.ZIP>: its area is within its limit\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    ruleboard(board.path, 0, 9, {}, "OLD.ZIP days 30\r\n");
    // ruleboard fixes touchdate at 0, so its CONFIG.AC is replaced by one that takes the case's
    // value. With 0 the rescued file keeps its 90 days and the rule of 30 days would take it
    // again; with 1 it is dated today and the rule passes over it, while A's limit of 0 asks for
    // nothing.
    writefile(board.path + "CONFIG.AC", std::string("3\r\n[  ]\r\nNAME\r\n") + c.touchdate +
                                            "\r\n9\r\nr.txt\r\nDR/ 0\r\nA/ 0\r\nB/ 0\r\n");
    writefile(board.path + "A/FILES.BBS", std::string(kMarker) + kUploads);
    writefile(board.path + "DR/FILES.BBS", kDeathrowMarker + std::string("OLD.ZIP [  ] old\r\n"));
    writefile(board.path + "DR/OLD.ZIP", "old");
    testing_board::setage(board.path + "DR/OLD.ZIP", 90);
    std::string out;
    EXPECT_EQ(
        testing_board::runin(board.path, testing_board::quote(kExe) + " --rescue OLD.ZIP A/", out),
        0)
        << c.name << "\n"
        << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
  }
}

}  // namespace
