// areacull --rescue: a file brought back from deathrow, stopped at every step too.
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

// Runs --rescue on a board where deathrow lists BETA.ZIP, which is there, and OLD.ZIP, which is
// not. A refused rescue must leave the board untouched; a successful one is followed to the next
// run where the area has no limit.
TEST(Rescue, FromDeathrow) {
  // BETA.ZIP has a second description line and a counter of 3, so the test sees whether both
  // travel with the file. The listing is also compared byte for byte with the backup later.
  const std::string drlisting =
      std::string(kMarker) +
      " Below 2 files use 4/0Kb; avg. 9 days old; with 3 dnlds\r\n"
      " ---------------------------------------------------------------------\r\n"
      "\r\nBETA.ZIP     [3] a beta\r\n  more of it\r\nOLD.ZIP      [ ] old\r\n";
  static const struct {
    const char* name;
    const char* args;    // after --rescue
    // A trailing slash asks for a directory of that name in place of a file.
    const char* extra;   // a file made first ("theirs"), or null
    const char* note;    // A/AREACULL.RS$ made with A/AREACULL.MV$, or null
    // 0 sets no limit. With 3, the 2 Kb of KEEP.ZIP and the 2 Kb of BETA.ZIP make 4, hence the
    // message that the area is 1Kb over its limit.
    std::int64_t limit;  // A's
    int status;
    const char* said;
  } cases[] = {
      {"rescued", "BETA.ZIP A/", nullptr, nullptr, 0, 0,
       "   moving file <BETA.ZIP> - done\n"
       "   the next run keeps <BETA.ZIP>: its area is within its limit\n"},
      {"found in another case", "beta.zip A", nullptr, nullptr, 0, 0,
       "   moving file <BETA.ZIP> - done\n"},
      {"culled again next night", "BETA.ZIP A/", nullptr, nullptr, 3, 0,
       "   the next run would cull <BETA.ZIP> again: its area is 1Kb over its limit with it\n"},
      {"not listed", "GONE.ZIP A/", nullptr, nullptr, 0, 1,
       "   <GONE.ZIP> is not listed in deathrow, or its file is not there - nothing was "
       "changed\n"},
      {"listed, its file not there", "OLD.ZIP A/", nullptr, nullptr, 0, 1,
       "   <OLD.ZIP> is not listed in deathrow, or its file is not there - nothing was "
       "changed\n"},
      {"not an area", "BETA.ZIP DR/", nullptr, nullptr, 0, 1,
       "   <DR/> is no area of CONFIG.AC - nothing was changed\n"},
      {"the area holds the name", "BETA.ZIP A/", "A/Beta.Zip", nullptr, 0, 1,
       "   <A/> holds <Beta.Zip> already - nothing was changed\n"},
      // Another rescue's copy, not yet in place, is never overwritten by this one's.
      {"another rescue stopped half-way", "BETA.ZIP A/", nullptr, "GAMMA.ZIP\r\n", 0, 1,
       "   <A/> holds a file a rescue stopped half-way left: a run puts it in place first - "
       "nothing was changed\n"},
      {"the area's listing is a directory", "BETA.ZIP A/", "A/FILES.BBS/", nullptr, 0, 1,
       "   <A/FILES.BBS> cannot be opened: not a plain file - nothing was changed\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    // The listing ends with the uploads marker, so the rescued lines, added at the end, come to
    // stand below it and the next run takes them for a new upload.
    simpleboard(board.path, "DR/ 0\r\nA/ " + std::to_string(c.limit) + "\r\n",
                std::string(kMarker) + "KEEP.ZIP [ ] kept\r\n\r\n *** Today's Uploads ***\r\n");
    writefile(board.path + "A/KEEP.ZIP", std::string(2048, 'k'));
    writefile(board.path + "DR/FILES.BBS", drlisting);
    writefile(board.path + "DR/BETA.ZIP", std::string(2048, 'b'));
    testing_board::setage(board.path + "DR/BETA.ZIP", 9);
    // The date is read back from the file instead of computed, so the comparison after the move is
    // with what the file system really stored.
    const std::int64_t dated = testing_board::mtimeof(board.path + "DR/BETA.ZIP");
#ifdef _WIN32
    if (c.extra) continue;  // one file there under both names
#endif
    // The plain file has to go before a directory can take its name. remove() gets the path
    // without its slash, and its error is ignored: if the name is still taken, the expectations
    // below show it.
    if (c.extra && std::string_view(c.extra).back() == '/') {
      std::error_code ec;
      const std::string dir = board.path + c.extra;
      fs::remove(dir.substr(0, dir.size() - 1), ec);
      testing_board::makedir(dir);
    } else if (c.extra) {
      writefile(board.path + c.extra, "theirs");
    }
    if (c.note) {
      writefile(board.path + "A/AREACULL.MV$", "gamma");
      writefile(board.path + "A/AREACULL.RS$", c.note);
    }
    // Taken after all the preparations, since it is the state a refused rescue must leave behind.
    const std::string before = snapshot(board.path);
    std::string out;
    const int status =
        testing_board::runin(board.path, testing_board::quote(kExe) + " --rescue " + c.args, out);
    EXPECT_EQ(status, c.status) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    if (c.status != 0) {
      // Covers the whole board and not just the two listings, so a leftover copy, note or backup
      // from a refused rescue would show as well.
      EXPECT_EQ(snapshot(board.path), before) << c.name;
      continue;
    }
    // The lines below the uploads marker, the file moved with its date, deathrow's
    // listing without them.
    EXPECT_NE(readfile(board.path + "A/FILES.BBS")
                  .find(" *** Today's Uploads ***\r\nBETA.ZIP     [3] a beta\r\n  more of it\r\n"),
              std::string::npos)
        << c.name;
    EXPECT_EQ(testing_board::mtimeof(board.path + "A/BETA.ZIP"), dated) << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "DR/BETA.ZIP")) << c.name;
    // The backup must be deathrow's listing exactly as it was before the rescue, OLD.ZIP's entry
    // and header lines included.
    EXPECT_EQ(readfile(board.path + "DR/FILES.BAK"), drlisting) << c.name;
    EXPECT_EQ(readfile(board.path + "DR/FILES.BBS").find("BETA"), std::string::npos) << c.name;
    // With limit 3 the next run would cull BETA.ZIP again, so the checks below hold for the boards
    // without a limit alone.
    if (c.limit != 0) continue;
    // The next run manages it in its area, with its lines, as a new upload.
    int run = -1;
    runonce(board.path, run);
    EXPECT_EQ(run, 0) << c.name;
    // The run has sorted the new entry among the others: BETA.ZIP now stands before KEEP.ZIP, with
    // its counter and second line unchanged.
    EXPECT_EQ(entryblock(readfile(board.path + "A/FILES.BBS")),
              "BETA.ZIP     [3] a beta\r\n  more of it\r\nKEEP.ZIP     [ ] kept\r\n")
        << c.name;
    EXPECT_NE(readfile(board.path + "report.txt").find("New Uploads Processed  : 1 Files"),
              std::string::npos)
        << c.name;
  }
}

// The program is not really interrupted here. The test lays out by hand the files each stage would
// leave, then checks that the preview foresees, and the next run makes, one of three outcomes: the
// rescue finished, undone, or left alone because the name is taken.
TEST(Rescue, StoppedHalfWay) {
  // What a rescue from another file system leaves when stopped: the rescued file's
  // lines at the end of A's listing, and its copy and note in A/ at some stage.
  const std::string lines = "BETA.ZIP     [3] a beta\r\n  more of it\r\n";
  // The line end is part of the note: it shows that the note was written to its end. The case with
  // BETA.Z and no line end is treated like a copy without a note.
  const char kNote[] = "BETA.ZIP\r\n";
  static const struct {
    const char* name;
    const char* note;   // A/AREACULL.RS$, or null
    bool copy;          // A/AREACULL.MV$ holds the file
    // This decides most cases. While deathrow still has the file, the copy is dropped and the
    // lines leave A's listing, even when the note is complete. Once the original is gone, the copy
    // may be the last one and has to be kept.
    bool original;      // deathrow still holds it, as the copy does
    const char* there;  // A/ holds this name already: "link" is the copy's second name
    int status;
    const char* said;      // by the run
    const char* foreseen;  // by the preview
    bool rescued;          // A/BETA.ZIP is the file afterwards, listed in A/ alone
  } cases[] = {
      {"a whole copy, noted", kNote, true, false, nullptr, 0,
       "   * reading:\n   <A/BETA.ZIP> put in place from <AREACULL.MV$>, where a rescue "
       "stopped\n",
       "   would put <A/BETA.ZIP> in place from <AREACULL.MV$>, where a rescue stopped\n", true},
      {"a copy not noted yet", nullptr, true, true, nullptr, 0, "", "", false},
      {"a torn note", "BETA.Z", true, true, nullptr, 0, "", "", false},
      {"a note naming no file of the area", "../CONFIG.AC\r\n", true, true, nullptr, 0, "", "",
       false},
      {"noted, the original not removed yet", kNote, true, true, nullptr, 0, "", "", false},
      {"the copy in place, the note left", kNote, false, false, "BETA.ZIP", 0, "", "", true},
#ifndef _WIN32
      {"put in place as a second name", kNote, true, false, "link", 0, "", "", true},
#endif
      {"the name taken meanwhile", kNote, true, false, "beta.zip", 1,
       "   <A/AREACULL.MV$> holds a rescued <BETA.ZIP>, but the area has that name by now - "
       "listing left as it was\n",
       "   <A/AREACULL.MV$> holds a rescued <BETA.ZIP>, but the area has that name by now - the "
       "run would leave it as it was\n",
       false},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    // The entry stands in both listings at the start, as a rescue adds it to the area before
    // taking it from deathrow. The run has to settle on one of them.
    const std::string listing =
        std::string(kMarker) + "KEEP.ZIP [ ] kept\r\n\r\n *** Today's Uploads ***\r\n" + lines;
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", listing);
    writefile(board.path + "A/KEEP.ZIP", std::string(2048, 'k'));
    writefile(board.path + "DR/FILES.BBS", std::string(kDeathrowMarker) + lines);
    const std::string beta(3000, 'b');
    if (c.copy) writefile(board.path + "A/AREACULL.MV$", beta);
    if (c.original) writefile(board.path + "DR/BETA.ZIP", beta);
    if (c.note) writefile(board.path + "A/AREACULL.RS$", c.note);
    // Copy and original get the same age, as a rescue keeps the file's date; they then differ in
    // neither content nor date.
    for (const char* p : {"A/AREACULL.MV$", "DR/BETA.ZIP"}) {
      if (testing_board::exists(board.path + p)) testing_board::setage(board.path + p, 30);
    }
    // Made after the copy is written and dated, because a hard link needs an existing file and
    // shares its content and date. It stands for a stop between giving the copy its final name and
    // removing the temporary one.
    if (c.there && std::string_view(c.there) == "link") {
#ifndef _WIN32
      ::link((board.path + "A/AREACULL.MV$").c_str(), (board.path + "A/BETA.ZIP").c_str());
#endif
    } else if (c.there) {
      // Where the rescue counts as done, the file in place has the rescued bytes. Otherwise it is
      // a stranger with other content, and its name differs in case alone, which is enough to
      // block the rescue.
      writefile(board.path + "A/" + c.there, c.rescued ? beta : "theirs");
    }
    const std::string before = readfile(board.path + "A/FILES.BBS");
    std::string preview;
    // Comes before the run, on the same leftovers, and returns the listings that are checked byte
    // for byte once the run has dealt with them.
    const auto foreseen = foresee(board.path, &preview);
    EXPECT_NE(preview.find(c.foreseen), std::string::npos) << c.name << "\n" << preview;
    std::string out;
    // The preview's exit status must be the one the run will give, so a name taken meanwhile is
    // reported as 1 before anything is run.
    EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kPreview), out), c.status)
        << c.name << "\n"
        << out;
    int status = -1;
    const std::string run = runonce(board.path, status);
    EXPECT_EQ(status, c.status) << c.name << "\n" << run;
    EXPECT_NE(run.find(c.said), std::string::npos) << c.name << "\n" << run;
    for (const auto& [path, bytes] : foreseen) {
      EXPECT_EQ(readfile(board.path + path), bytes) << c.name << ": " << path;
    }
    // With the name taken, nothing may be lost: the listing, the whole copy and its note all stay,
    // so that a later run can still finish once the name is free.
    if (c.status != 0) {
      EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), before) << c.name;
      EXPECT_EQ(readfile(board.path + "A/AREACULL.MV$"), beta) << c.name;
      EXPECT_TRUE(testing_board::exists(board.path + "A/AREACULL.RS$")) << c.name;
      continue;
    }
    // The file is in one place, whole, and listed there alone.
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.MV$")) << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.RS$")) << c.name;
    const std::string inarea = readfile(board.path + "A/FILES.BBS");
    const std::string indr = readfile(board.path + "DR/FILES.BBS");
    // The file's bytes must be whole at the place the case names, and the next check makes sure
    // that the other place has none.
    EXPECT_EQ(readfile(board.path + (c.rescued ? "A/BETA.ZIP" : "DR/BETA.ZIP")), beta) << c.name;
    EXPECT_EQ(testing_board::exists(board.path + (c.rescued ? "DR/BETA.ZIP" : "A/BETA.ZIP")), false)
        << c.name;
    // The entry, both lines of it, must be in the listing of the directory that holds the file and
    // gone from the other.
    EXPECT_EQ(inarea.find(lines) != std::string::npos, c.rescued) << c.name << "\n" << inarea;
    EXPECT_EQ(indr.find(lines) != std::string::npos, !c.rescued) << c.name << "\n" << indr;
  }
}

// A rename cannot cross file systems, so here the rescue has to copy the file and remove the
// original. Deathrow is put on /dev/shm, commonly a file system in memory on Linux, and the test
// is skipped where that is missing or on the same device.
TEST(Rescue, AcrossFileSystems) {
  testing_board::scratch board(".");
  testing_board::scratch far("/dev/shm");
  if (far.path.empty() ||
      testing_board::deviceof(board.path) == testing_board::deviceof(far.path)) {
    GTEST_SKIP() << "no second file system here";
  }
  // Deathrow is given by the full path of the second directory, while A/ stays relative to the
  // board.
  simpleboard(board.path, far.path + " 0\r\nA/ 0\r\n", std::string(kMarker));
  writefile(far.path + "FILES.BBS", kDeathrowMarker + std::string("BETA.ZIP     [ 3] a beta\r\n"));
  writefile(far.path + "BETA.ZIP", std::string(5000, 'b'));
  testing_board::setage(far.path + "BETA.ZIP", 40);
  // A fresh copy would carry the present time, so equal dates afterwards show that the date was
  // carried over on purpose. It matters because culling goes by age.
  const std::int64_t dated = testing_board::mtimeof(far.path + "BETA.ZIP");
  std::string out;
  EXPECT_EQ(
      testing_board::runin(board.path, testing_board::quote(kExe) + " --rescue BETA.ZIP A/", out),
      0)
      << out;
  EXPECT_EQ(readfile(board.path + "A/BETA.ZIP"), std::string(5000, 'b'));
  EXPECT_EQ(testing_board::mtimeof(board.path + "A/BETA.ZIP"), dated);
  EXPECT_FALSE(testing_board::exists(far.path + "BETA.ZIP"));
  // The temporary name must be gone on both sides: a copy left behind would be taken for a rescue
  // stopped half-way.
  EXPECT_FALSE(testing_board::exists(far.path + "AREACULL.MV$"));
  EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.MV$"));
}

}  // namespace
