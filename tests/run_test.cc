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
//   posix-only  present when the board cannot exist on Windows; it says why
// AREACULL_REGEN=1 rewrites transcript, expect/ and tree from what the runs did.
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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "areas/read/listingname.h"
#include "tests/board.h"
#include "tests/runs.h"

namespace {

using namespace testing_runs;

// The parameter is the name of a directory under tests/runs. It serves as the test's name too, and
// googletest takes only letters, digits and underscores there, each name once, so a board's
// directory has to be named accordingly.
class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, RunMatches) {
  const bool regen = std::getenv("AREACULL_REGEN") != nullptr;
  const std::string dir = fixture(GetParam());
  testing_board::scratch board;
  // layout returns false for a board this system cannot hold. The text of posix-only then becomes
  // the reason shown for the skip.
  if (!layout(GetParam(), board.path)) GTEST_SKIP() << readfile(dir + "/posix-only");
  // Starts at a value no run is expected to end with, so a status that was never filled in cannot
  // pass for success.
  int status = -1;
  const std::string transcript = runboard(board.path, intfile(dir + "/runs", 1), status);
  // Read before anything is compared or rewritten, so both branches below speak of the board just
  // as the last run left it.
  const std::string tree = treeof(board.path);
  // In this mode nothing is compared and the test passes whatever the program did. The rewritten
  // files have to be read through before they are kept as the expected result.
  if (regen) {
    writefile(dir + "/transcript", transcript);
    writefile(dir + "/tree", tree);
    // A zero status gets no file, because the comparison further down reads an absent one as 0.
    if (status != 0) writefile(dir + "/status", std::to_string(status) + "\n");
    std::error_code ec;
    // The whole directory goes first, so a file that the runs no longer produce does not stay
    // behind as an expectation. The error code is taken and ignored because a new board has no
    // expect/ yet.
    fs::remove_all(dir + "/expect", ec);
    for (const std::string& p : testing_board::listtree(board.path)) {
      // Data files made from the manifest are all 'z'; everything else is text.
      const std::string bytes = readfile(board.path + p);
      // An empty file also has no byte other than 'z' and is passed over with the data files.
      // Neither kind is stored in expect/, but tree still lists their paths and ages, so a lost or
      // unexpected one is noticed.
      if (bytes.find_first_not_of('z') == std::string::npos) continue;
      testing_board::makedir(fs::path(dir + "/expect/" + p).parent_path().string());
      writefile(dir + "/expect/" + p, bytes);
    }
    return;
  }
  EXPECT_EQ(status, intfile(dir + "/status", 0));
  EXPECT_EQ(transcript, readfile(dir + "/transcript"));
  EXPECT_EQ(tree, readfile(dir + "/tree"));
  // Walks expect/ and not the board, so just the stored files are compared by content. A file the
  // board holds beyond them is caught by the tree comparison above.
  for (const std::string& p : testing_board::listtree(dir + "/expect")) {
    EXPECT_EQ(readfile(board.path + p), readfile(dir + "/expect/" + p)) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, Golden, testing::ValuesIn(goldenboards()),
                         [](const testing::TestParamInfo<std::string>& board) {
                           return board.param;
                         });

TEST(Runs, DeathrowDeletesWhatWaitedLongest) {
  // One 4 Kb file culled from A each night into a deathrow that holds 8 Kb: each
  // night deletes the file that has waited longest, never tonight's arrival while
  // an older one remains. The preview foresees each night.
  static const struct {
    const char* upload;             // uploaded to A before the night
    const char* moved;              // culled from A that night
    const char* killed;             // deleted from deathrow; empty: none
    // Checked in this order against the listing. A new arrival is appended, so the first name is
    // the one that has waited longest and is the next to be deleted.
    std::vector<std::string> held;  // deathrow's files afterwards, in listing order
  } nights[] = {
      {"N1.ZIP", "A1.ZIP", "", {"D1.ZIP", "A1.ZIP"}},
      {"N2.ZIP", "A2.ZIP", "D1.ZIP", {"A1.ZIP", "A2.ZIP"}},
      {"N3.ZIP", "N1.ZIP", "A1.ZIP", {"A2.ZIP", "N1.ZIP"}},
  };
  testing_board::scratch board(".");
  // Both limits are 8 Kb and each file is 4 Kb. On the first night A holds A1, A2 and N1, 12 Kb,
  // so A1 leaves and deathrow is full with D1 and A1. On the second A2 arrives, 12 Kb again, and
  // D1 is deleted; on the third N1 arrives and A1 goes.
  simpleboard(board.path, "DR/ 8\r\nA/ 8\r\n",
              std::string(kMarker) + "A1.ZIP [ ] one\r\nA2.ZIP [ ] two\r\n" + kUploads);
  writefile(board.path + "DR/FILES.BBS", kDeathrowMarker + std::string("D1.ZIP [ ] waited\r\n"));
  writefile(board.path + "DR/D1.ZIP", std::string(4096, 'd'));
  // D1.ZIP is dated one day ago although it has waited longest, while the arrivals are 100 to 300
  // days old. If deathrow chose by file date it would delete tonight's arrival, so this date is
  // what tells the two orders apart.
  testing_board::setage(board.path + "DR/D1.ZIP", 1);
  writefile(board.path + "A/A1.ZIP", std::string(4096, 'a'));
  testing_board::setage(board.path + "A/A1.ZIP", 300);
  writefile(board.path + "A/A2.ZIP", std::string(4096, 'b'));
  testing_board::setage(board.path + "A/A2.ZIP", 200);
  // The uploads are 100, 90 and 80 days old: younger than A1 and A2, and each younger than the one
  // before. That is why N1 is the file culled on the third night.
  int age = 100;
  for (const auto& n : nights) {
    const std::string upload = n.upload;
    writefile(board.path + "A/" + upload, std::string(4096, 'n'));
    testing_board::setage(board.path + "A/" + upload, age);
    age -= 10;
    {
      // The block ends the life of f before the preview and the run open the same listing.
      platform::file f;
      ASSERT_FALSE(platform::openfile(board.path + "A/FILES.BBS", platform::openmode::append, f));
      // Windows appends where the file ends only when told so.
      std::int64_t end = 0;
      platform::seekend(f, end);
      platform::writebytes(f, upload + " new\r\n");
    }
    std::string foreseen;
    // Asked before the run each night, on the very board the run then works on, so its forecast
    // can be held against what happens.
    testing_board::runin(board.path, testing_board::quote(kPreview), foreseen);
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, 0) << upload << "\n" << transcript;
    const std::string moved = "moving file <" + std::string(n.moved) + "> - done\n";
    EXPECT_NE(transcript.find(moved), std::string::npos) << upload << "\n" << transcript;
    EXPECT_NE(foreseen.find("would move <" + std::string(n.moved) + ">"), std::string::npos)
        << upload << "\n"
        << foreseen;
    const std::string killed = n.killed;
    // Tests both directions: a night with a name in `killed` must delete something, and a night
    // without one must delete nothing.
    EXPECT_EQ(transcript.find("killing file <") != std::string::npos, !killed.empty())
        << upload << "\n"
        << transcript;
    if (!killed.empty()) {
      EXPECT_NE(transcript.find("killing file <" + killed + "> -done.\n"), std::string::npos)
          << upload << "\n"
          << transcript;
      EXPECT_NE(foreseen.find("would delete <" + killed + ">"), std::string::npos) << upload << "\n"
                                                                                   << foreseen;
    }
    const std::string listing = readfile(board.path + "DR/FILES.BBS");
    std::size_t at = 0;
    for (const std::string& held : n.held) {
      EXPECT_TRUE(testing_board::exists(board.path + "DR/" + held)) << upload << ": " << held;
      // Each search starts behind the previous hit, so the names must stand in the given order and
      // not merely be present. The line end in front ties the name to the start of a line, so that
      // a name inside a description does not count.
      const std::size_t line = listing.find("\r\n" + held, at);
      EXPECT_NE(line, std::string::npos) << upload << ": " << held << "\n" << listing;
      // After a miss the position stays where it was. Going on from npos would make the later
      // names fail too and hide which one is really absent.
      at = line == std::string::npos ? at : line + 1;
    }
  }
}

#ifndef _WIN32
// A listing kept on a file system that tells case apart may be called files.bbs:
// it is found, written back under its name, and its backup named alike.
TEST(Runs, ListingInAnyCase) {
  const std::string marked = std::string(kMarker) + "OLD.ZIP [ ] old\r\n";
  static const struct {
    const char* name;
    bool preview;
    const char* args;
    // Paths are relative to the board. `marked` names OLD.ZIP, which the loop creates for each
    // case, so a run never drops that line as missing.
    std::vector<std::pair<std::string, std::string>> files;  // written first
    int status;
    const char* said;
    std::vector<std::string> there;  // afterwards
    std::vector<std::string> absent;
  } cases[] = {
      {"a run",
       false,
       "",
       {{"A/files.bbs", marked}},
       0,
       "   opening <A/files.bbs> - done\n",
       {"A/files.bbs", "A/files.bak"},
       {"A/FILES.BBS", "A/FILES.BAK"}},
      {"deathrow's listing",
       false,
       "",
       {{"A/FILES.BBS", marked},
        {"DR/Files.Bbs", std::string(kDeathrowMarker) + "D.ZIP [ ] d\r\n"},
        {"DR/D.ZIP", "d"}},
       0,
       "   opening <DR/Files.Bbs> - done\n",
       {"DR/Files.Bbs", "DR/Files.Bak"},
       {"DR/FILES.BBS"}},
      {"the preview", true, "", {{"A/files.bbs", marked}}, 0, "   OLD.ZIP ", {}, {"A/files.bak"}},
      {"adopt",
       false,
       " --adopt",
       {{"A/files.bbs", "OLD.ZIP [ ] old\r\n"}},
       0,
       "   <A/files.bbs>: the marker line put above line 1",
       {"A/files.bbs", "A/files.bak"},
       {"A/FILES.BBS"}},
      {"rescue",
       false,
       " --rescue D.ZIP A/",
       {{"A/files.bbs", marked},
        {"DR/files.bbs", std::string(kDeathrowMarker) + "D.ZIP [ ] d\r\n"},
        {"DR/D.ZIP", "d"}},
       0,
       "   moving file <D.ZIP> - done\n",
       {"A/files.bbs", "A/D.ZIP", "DR/files.bbs", "DR/files.bak"},
       {"A/FILES.BBS", "DR/FILES.BBS"}},
      {"two listings that fold alike",
       false,
       "",
       {{"A/FILES.BBS", marked}, {"A/files.bbs", marked}},
       1,
       "   opening <A/FILES.BBS> - <A/> holds more than one listing: <FILES.BBS>, "
       "<files.bbs>!!!\n",
       {},
       {"A/FILES.BAK", "A/files.bak"}},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", "");
    // The listings simpleboard may have left have to go before the case writes its own. Otherwise
    // a case with files.bbs would also hold FILES.BBS and end up as the case of two listings that
    // fold alike.
    std::filesystem::remove(board.path + "A/FILES.BBS");
    std::filesystem::remove(board.path + "DR/FILES.BBS");
    for (const auto& [path, bytes] : c.files) writefile(board.path + path, bytes);
    writefile(board.path + "A/OLD.ZIP", "old");
    std::string out;
    const int status = testing_board::runin(
        board.path, testing_board::quote(c.preview ? kPreview : kExe) + c.args, out);
    // Two listings that differ only in case end with status 1 and without a backup: the program
    // does not choose between them. The other cases end with 0.
    EXPECT_EQ(status, c.status) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    for (const std::string& p : c.there) {
      EXPECT_TRUE(testing_board::exists(board.path + p)) << c.name << ": " << p;
    }
    for (const std::string& p : c.absent) {
      EXPECT_FALSE(testing_board::exists(board.path + p)) << c.name << ": " << p;
    }
  }
  // The listing found so keeps its name and the program's lines.
  testing_board::scratch board(".");
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", "");
  std::filesystem::remove(board.path + "A/FILES.BBS");
  writefile(board.path + "A/files.bbs", marked);
  writefile(board.path + "A/OLD.ZIP", "old");
  int status = -1;
  runonce(board.path, status);
  // The run pads the name to twelve columns and a blank, so "OLD.ZIP [ ] old" becomes "OLD.ZIP
  // [ ] old". Finding that form under the lower-case name shows the new listing was written there.
  EXPECT_NE(readfile(board.path + "A/files.bbs").find("\r\n\r\nOLD.ZIP      [ ] old\r\n"),
            std::string::npos);
  // The backup holds the listing as it was before the run, without the padding and the lines the
  // run adds.
  EXPECT_EQ(readfile(board.path + "A/files.bak"), marked);
}

// Made read-only with POSIX permissions or chattr.
TEST(Runs, ReadOnlyListingIsNotFound) {
  testing_board::scratch board(".");
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", "X.ZIP [ ] kept as it is\r\n");
  writefile(board.path + "A/X.ZIP", "x");
  const std::string listing = board.path + "A/FILES.BBS";
  std::string out;
  // The two branches make the listing unwritable in different ways, and the system words the
  // refusal differently for each. The expected message further down is chosen by the same test for
  // root.
  if (::geteuid() == 0) {
    // Permission bits do not stop root; an immutable file does.
    if (testing_board::runin(board.path, "chattr +i A/FILES.BBS", out) != 0) {
      // Some file systems and containers do not support the attribute even for root; then the
      // condition cannot be set up and there is nothing to test.
      GTEST_SKIP() << "cannot make a file immutable here: " << out;
    }
  } else {
    ::chmod(listing.c_str(), 0444);
  }
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  // Lifted before the first expectation, because an immutable file can be neither changed nor
  // removed and the scratch directory could not be cleared. For an ordinary user chattr may fail,
  // which the closing `true` covers.
  testing_board::runin(board.path, "chattr -i A/FILES.BBS 2>/dev/null; true", out);
  // The file is there: the message says why it cannot be opened, and the run
  // reports the failure in its exit status.
  EXPECT_EQ(status, 1);
  // Opening an immutable file for writing fails with EPERM, and missing permission bits give
  // EACCES. These are the system's texts for the two.
  const std::string why = ::geteuid() == 0 ? "Operation not permitted" : "Permission denied";
  EXPECT_NE(transcript.find("   opening <A/FILES.BBS> - <A/FILES.BBS> cannot be opened: " + why +
                            "!!!\n"),
            std::string::npos)
      << transcript;
  // Nothing was read into a new listing or set aside: the text is unchanged, there is no backup,
  // and no work file remains.
  EXPECT_EQ(readfile(listing), "X.ZIP [ ] kept as it is\r\n");
  EXPECT_FALSE(testing_board::exists(board.path + "A/FILES.BAK"));
  EXPECT_FALSE(testing_board::exists(board.path + "AREACULL.$$$"));
}
#endif

// What the transcript names is what is on disk: the listing's own spelling, and a
// directory that is not there as a directory.
TEST(Runs, MessagesNameWhatIsOnDisk) {
  // The second case puts the absent directory first in CONFIG.AC, so the expected text runs on to
  // A's heading. That shows the run goes on with the next area although it will end with status 1.
  static const struct {
    const char* name;
    const char* areas;    // CONFIG.AC's area lines
    const char* listing;  // A's listing's name
    int status;
    const char* said;
  } cases[] = {
      {"a listing in lower case", "A/ 0\r\n", "A/files.bbs", 0,
       "   * analyzing:\n   sorting <files.bbs> - done\n"},
      {"an area directory not there", "GONE/ 5\r\nA/ 0\r\n", "A/FILES.BBS", 1,
       "\n   *** GONE/ ***\n   <GONE/> directory not found!!!\n\n   *** A/ ***\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, std::string("DR/ 0\r\n") + c.areas, "");
    // Removed first so that the board has one listing under the case's name, and not a second in
    // another case beside it.
    std::filesystem::remove(board.path + "A/FILES.BBS");
    writefile(board.path + c.listing,
              std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
    writefile(board.path + "A/NEW.ZIP", "new");
    writefile(board.path + "A/OLD.ZIP", "old");
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, c.status) << c.name << "\n" << transcript;
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
  }
}

TEST(Runs, AreaOnAnotherFileSystem) {
  testing_board::scratch board(".");
  testing_board::scratch far("/dev/shm");
  // /dev/shm may be absent, or be on the same device as the scratch directory. Then a plain rename
  // would do and the copy this test is about would not take place.
  if (far.path.empty() ||
      testing_board::deviceof(board.path) == testing_board::deviceof(far.path)) {
    GTEST_SKIP() << "no second file system here";
  }
  // OLD.ZIP has 4 Kb and NEW.ZIP's 1000 bytes count as 1 Kb, 5 Kb against a limit of 3. Culling
  // OLD.ZIP leaves the 1/3Kb expected in the listing below.
  simpleboard(board.path, "DR/ 0\r\n" + far.path + " 3\r\n", "");
  const std::string old = std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n";
  writefile(far.path + "FILES.BBS", old);
  writefile(far.path + "OLD.ZIP", std::string(4096, 'o'));
  writefile(far.path + "NEW.ZIP", std::string(1000, 'n'));
  testing_board::setage(far.path + "OLD.ZIP", 50);
  // Noted before the run, while the original is still there. A rename would keep the date by
  // itself; a copy to another file system has to be given it.
  const std::int64_t oldtime = testing_board::mtimeof(far.path + "OLD.ZIP");
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  EXPECT_EQ(status, 0) << transcript;
  EXPECT_NE(transcript.find("   moving file <OLD.ZIP> - done\n"), std::string::npos) << transcript;
  EXPECT_EQ(readfile(far.path + "FILES.BAK"), old);
  // Compared as a whole: the summary and rule lines, the padded entry, and the uploads marker at
  // the end, below which the next uploads are to be appended.
  EXPECT_EQ(readfile(far.path + "FILES.BBS"),
            std::string(kMarker) +
                " Below 1 files use 1/3Kb; avg. 0 days old; with 0 dnlds\r\n"
                " ---------------------------------------------------------------------\r\n"
                "\r\n"
                "NEW.ZIP      [ ] new\r\n"
                "\r\n"
                " *** Today's Uploads ***\r\n");
  EXPECT_EQ(readfile(board.path + "DR/OLD.ZIP"), std::string(4096, 'o'));
  EXPECT_EQ(testing_board::mtimeof(board.path + "DR/OLD.ZIP"), oldtime);
  EXPECT_FALSE(testing_board::exists(far.path + "OLD.ZIP"));
  // The work file must be gone on both sides, in the area's directory and in the board's.
  EXPECT_FALSE(testing_board::exists(far.path + "AREACULL.$$$"));
  EXPECT_FALSE(testing_board::exists(board.path + "AREACULL.$$$"));
}

#ifndef _WIN32
// A file's permission bits, owner and group as "mode uid:gid".
std::string ownership(const std::string& path) {
  // The result is compared with strings such as "664 1234:5678". The text for a path that cannot
  // be looked at has another form, so a missing file fails the comparison instead of matching by
  // accident.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "<missing>";
  char out[64];
  // The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid
  // and sticky. At most four octal digits and two numbers of ten digits are printed, 26
  // characters, which the buffer holds with room to spare.
  std::snprintf(out, sizeof out, "%o %u:%u", static_cast<unsigned>(st.st_mode & 07777),
                static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
  return out;
}
#endif

TEST(Runs, OwnersAndModesKept) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no owner and mode bits to keep";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  // The listing the board software appends to, and a file moved to another file system.
  testing_board::scratch board(".");
  testing_board::scratch far("/dev/shm");
  // With a second file system the move is a copy whose owner and mode must be set anew; without
  // one the area is the board's own A/ and the move is a rename. The expectations are the same for
  // both, so the test runs either way.
  const bool across =
      !far.path.empty() && testing_board::deviceof(board.path) != testing_board::deviceof(far.path);
  const std::string area = across ? far.path : board.path + "A/";
  simpleboard(board.path, "DR/ 0\r\n" + area + " 3\r\n", "");
  writefile(area + "FILES.BBS", std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
  writefile(area + "OLD.ZIP", std::string(4096, 'o'));
  writefile(area + "NEW.ZIP", std::string(1000, 'n'));
  testing_board::setage(area + "OLD.ZIP", 50);
  // 1234 and 5678 need not exist as user or group, since root may give a file to any number. They
  // differ from root's own, so a new file left with its maker's owner shows at once.
  ASSERT_EQ(::chown((area + "FILES.BBS").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod((area + "FILES.BBS").c_str(), 0664), 0);
  ASSERT_EQ(::chown((area + "OLD.ZIP").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod((area + "OLD.ZIP").c_str(), 0640), 0);
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  EXPECT_EQ(status, 0) << transcript;
  // The run puts a newly written listing in place of the old one. That new file would belong to
  // root unless the run handed it over, while FILES.BAK has the old owner because it is the old
  // file.
  EXPECT_EQ(ownership(area + "FILES.BBS"), "664 1234:5678");
  EXPECT_EQ(ownership(area + "FILES.BAK"), "664 1234:5678");
  EXPECT_EQ(ownership(board.path + "DR/OLD.ZIP"), "640 1234:5678")
      << (across ? "copied" : "renamed");
  // Root may give files away, so the message the second half of this test expects would be wrong
  // here.
  EXPECT_EQ(transcript.find("now belongs to"), std::string::npos) << transcript;

  // A user who may not give the listing back says so; the board stays whole.
  std::string out;
  if (testing_board::runin(".", "command -v setpriv", out) != 0) {
    GTEST_SKIP() << "setpriv is needed to run as another user";
  }
  testing_board::scratch other;  // in the system's temporary directory, open to all
  simpleboard(other.path, "DR/ 0\r\nA/ 0\r\n", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
  writefile(other.path + "A/OLD.ZIP", "old");
  // The modes let the other user write everywhere on the board, so the run itself can succeed. The
  // listing belongs to 1234, and user 65534 may not give a new file to that owner.
  testing_board::runin(other.path, "chmod -R a+rwX . && chown 1234:5678 A/FILES.BBS", out);
  const std::string as =
      "setpriv --reuid=65534 --regid=65534 --clear-groups " + testing_board::quote(kExe);
  status = testing_board::runin(other.path, as, out);
  // Failing to hand the listing back is reported but does not count as a failed run: the status is
  // 0 and the entry line has been rewritten as usual.
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("   <A/FILES.BBS> now belongs to <" + platform::username(65534) + ">, not <" +
                     platform::username(1234) + ">\n"),
            std::string::npos)
      << out;
  EXPECT_NE(readfile(other.path + "A/FILES.BBS").find("OLD.ZIP      [ ] old\r\n"),
            std::string::npos);
#endif
}

TEST(Runs, LargeAreaIsCulledOldestFirst) {
  // Every line that names a file is an entry: the oldest files, listed last among
  // 5000, go first, and the uploads below the marker count as uploads.
  constexpr int kEntries = 5000;
  // File i is 10 + i days old, so age grows down the listing. F14999.ZIP on the last entry line is
  // the oldest at 5009 days, and an entry lost from the end would change which files are culled.
  testing_board::scratch board(".");
  std::string listing = kMarker;
  for (int i = 0; i < kEntries; ++i)
    listing += "F" + std::to_string(10000 + i) + ".ZIP [ ] entry\r\n";
  listing += "\r\n *** Today's Uploads ***\r\nU1.ZIP upload\r\nU2.ZIP upload\r\n";
  // 2 Kb each, 10004 Kb in all: three files over the limit.
  simpleboard(board.path, "DR/ 0\r\nA/ 9998\r\n", listing);
  for (int i = 0; i < kEntries; ++i) {
    const std::string path = board.path + "A/F" + std::to_string(10000 + i) + ".ZIP";
    writefile(path, std::string(2048, 'z'));
    testing_board::setage(path, 10 + i);
  }
  for (const char* up : {"A/U1.ZIP", "A/U2.ZIP"})
    writefile(board.path + up, std::string(2048, 'u'));
  // The preview names files that no listing line covers. With 5000 entries read in full there must
  // be none, so this phrase appearing would mean lines were lost.
  std::string preview;
  testing_board::runin(board.path, testing_board::quote(kPreview), preview);
  EXPECT_EQ(preview.find("in no listing line"), std::string::npos) << preview.substr(0, 2000);
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  EXPECT_EQ(status, 0) << transcript;
  // Oldest first, as they were culled.
  EXPECT_EQ(named(transcript, "   moving file <", "- done"),
            (std::vector<std::string>{"F14999.ZIP", "F14998.ZIP", "F14997.ZIP"}));
  const std::string out = readfile(board.path + "A/FILES.BBS");
  // 5002 files less the three culled are 4999, and 10004 Kb less 6 Kb are 9998, which is exactly
  // the limit. So the cull stopped as soon as the area fitted.
  EXPECT_NE(out.find(" Below 4999 files use 9998/9998Kb;"), std::string::npos)
      << out.substr(0, 300);
  EXPECT_NE(readfile(board.path + "report.txt").find("New Uploads Processed  : 2 Files"),
            std::string::npos);
  // The three culled files have the highest numbers, so the loop ends before them and every other
  // entry must still have its line. It asserts, so the first loss ends the test instead of
  // reporting thousands.
  for (int i = 0; i < kEntries - 3; ++i) {
    ASSERT_NE(out.find("\nF" + std::to_string(10000 + i) + ".ZIP "), std::string::npos) << i;
  }
}

TEST(Runs, RealListingsAsFirstRunAndManaged) {
  std::vector<std::pair<std::string, std::string>> listings;
  if (!reallistings(listings)) GTEST_SKIP() << "no corpus of real listings at " AREACULL_CORPUS;
  for (const auto& [file, bytes] : listings) {
    SCOPED_TRACE(file);
    // Each listing is run twice on fresh boards. Without the marker the program has to keep all of
    // it as a head and manage no entries; with the marker put in front, all of it is entries.
    for (bool managed : {false, true}) {
      testing_board::scratch board(".");
      simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", managed ? kMarker + bytes : bytes);
      // Every listed name created on disk; the lines that must come through: each
      // created file's, and the continuation lines that follow one.
      platform::textreader r;
      platform::readfrom(r, bytes);
      std::string line;
      std::vector<std::string> created, continued;
      std::vector<wholeentry> wanted;  // each created file's first line, whole
      // True while the last line that was no continuation created a file of its own. Continuation
      // lines count as expected just then, because those behind a dropped line leave with it.
      bool named = false;
      while (platform::readline(r, line)) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (iscontinuation(line)) {
          if (named) {
            continued.push_back(line);
            wanted.back().more.push_back(line);
          }
          continue;
        }
        const std::string name = listedname(line);
        // Cleared before the checks below, each of which may leave the loop early. A line without
        // a name, with a name that cannot be a file, or with a repeated name thus leaves its
        // continuation lines unexpected.
        named = false;
        if (name.empty()) continue;
        writefile(board.path + "A/" + name, "data");
        // Some names cannot be files on some systems (a '*' on Windows).
        if (!testing_board::exists(board.path + "A/" + name)) continue;
        // A second line for the same name is a duplicate that the run skips, so it is neither
        // expected in the result nor allowed to claim the continuation lines after it.
        if (std::find(created.begin(), created.end(), name) != created.end()) continue;
        created.push_back(name);
        wanted.push_back(wholeentry{name, descafter(line, name), {}});
        named = true;
      }
      int status = -1;
      const std::string transcript = runonce(board.path, status);
      EXPECT_EQ(status, 0) << transcript;
      const std::string out = readfile(board.path + "A/FILES.BBS");
      if (!managed) {
        // All of it is the preserved head, byte for byte as a DOS text reader sees it.
        std::string head;
        // Starts again at the first byte, since the loop above has read this reader to its end.
        platform::readfrom(r, bytes);
        while (platform::readline(r, line)) head += line;
        // A last line without a line end gets one in the expected head, because the program adds
        // its own lines behind it.
        if (!head.empty() && head.back() != '\n') head += "\n";
        const std::string dos = platform::dostext(head);
        EXPECT_EQ(out.substr(0, dos.size()), dos);
        EXPECT_NE(out.find(" Below 0 files use 0/0Kb"), std::string::npos);
        // The remaining checks are about entries, and an unmanaged listing has none: its summary
        // counts 0 files.
        continue;
      }
      EXPECT_EQ(transcript.find("missing <"), std::string::npos) << transcript;
      for (const std::string& f : created) {
        // The name may stand bare, followed by its padding, or in quotes, so either form at the
        // start of a line is accepted.
        EXPECT_TRUE(out.find("\n" + f + " ") != std::string::npos ||
                    out.find("\n\"" + f + "\"") != std::string::npos)
            << f;
      }
      for (const std::string& l : continued) {
        EXPECT_NE(out.find("\n" + l + "\r\n"), std::string::npos) << l;
      }
      // Every byte of each description behind its counter field, and its continuation
      // lines, stand under its own entry line.
      for (const wholeentry& w : wanted) {
        std::size_t at = out.find("\n" + w.name + " ");
        if (at == std::string::npos) at = out.find("\n\"" + w.name + "\"");
        ASSERT_NE(at, std::string::npos) << w.name;
        // The expected text is measured back from the end of the entry line, so nothing has to be
        // known about the padding or the counter field in front of it. From there the description,
        // its line end and the continuation lines must follow one another without a gap.
        std::string block = w.text + "\r\n";
        for (const std::string& m : w.more) block += m + "\r\n";
        const std::size_t end = out.find("\r\n", at + 1);
        ASSERT_NE(end, std::string::npos) << w.name;
        const std::size_t from = end - w.text.size();
        EXPECT_EQ(out.substr(from, block.size()), block) << w.name;
      }
      // A second run with nothing new must give the same bytes. Otherwise fields or blank lines
      // would creep a little further each night.
      runonce(board.path, status);
      EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), out) << "the second run changed it";
    }
  }
}

TEST(Runs, ListingTextRules) {
  // Longer than a counter field may be, so a bracket with this text in it is taken as part of the
  // description and an empty field is put in front of it.
  const std::string x85(85, 'x');
  const std::string filler(131, 'f');
  static const struct {
    const char* name;
    std::string listing;             // the area's, below the marker line
    std::string deathrow;            // deathrow's listing before the run
    // Which files exist also decides how a word is read. A-VERY-LONG-NAME.ZIP stays whole because
    // it is there, while ABCDEFGHIJKLMNOP, not there under its full name, is cut to the thirteen
    // letters that are.
    std::vector<std::string> files;  // in the area; the first is old, the rest new
    // Two files of 2 Kb make 4 Kb, so a limit of 3 sends the older one to deathrow. With 0 nothing
    // is culled and the case is about the listing's text alone.
    std::int64_t limit;              // the area's, in kilobytes (files are 2 Kb each)
    std::string entries;             // the area's entry lines afterwards
    // Areas append to deathrow's listing before deathrow's own pass, and that pass keeps what it
    // read as FILES.BAK. The backup therefore shows the appended lines raw, before they are sorted
    // and padded.
    std::string appended;            // deathrow's listing as its pass read it (FILES.BAK)
    std::string said;                // in the transcript
  } cases[] = {
      {"continuation lines stay with their entry; a missing line's go with it",
       "TOOL.ZIP [3] A tool\r\n                    | second line of its description\r\n"
       "\tmore of it\r\nGONE.ZIP   a file that is not there\r\n                    | its "
       "continuation\r\n",
       "",
       {"TOOL.ZIP"},
       0,
       "TOOL.ZIP     [ 3] A tool\r\n                    | second line of its description\r\n"
       "\tmore of it\r\n",
       "",
       "   missing <GONE.ZIP> - line skipped\n   * analyzing:"},
      {"continuation lines move into deathrow with their entry",
       "OLD.ZIP [ 1] old\r\n   | more about it\r\nNEW.ZIP new\r\n",
       "OTHER.ZIP x\r\n",
       {"OLD.ZIP", "NEW.ZIP"},
       3,
       "NEW.ZIP      [  ]new\r\n",
       "OTHER.ZIP x\r\nOLD.ZIP      [ 1] old\r\n   | more about it\r\n",
       "moving file <OLD.ZIP> - done"},
      {"continuation lines follow their entry into the name order",
       "NEW.ZIP new\r\n  new's second line\r\nAAA.ZIP first\r\n",
       "",
       {"AAA.ZIP", "NEW.ZIP"},
       0,
       "AAA.ZIP      [  ]first\r\nNEW.ZIP      [  ]new\r\n  new's second line\r\n",
       "",
       "analyzing"},
      {"a line led by blanks after no entry is dropped; one led by a TAB is read",
       "\r\n   a stray remark\r\n\r\n\tTAB.ZIP tabbed\r\n",
       "",
       {"TAB.ZIP"},
       0,
       "TAB.ZIP      [  ]tabbed\r\n",
       "",
       "analyzing"},
      {"a long name whose file exists stays whole",
       "A-VERY-LONG-NAME.ZIP a long one\r\n",
       "",
       {"A-VERY-LONG-NAME.ZIP"},
       0,
       "A-VERY-LONG-NAME.ZIP [  ]a long one\r\n",
       "",
       "analyzing"},
      {"a long word without its file is cut to a name",
       "ABCDEFGHIJKLMNOP rest\r\n",
       "",
       {"ABCDEFGHIJKLM"},
       0,
       "ABCDEFGHIJKLM [  ]NOP rest\r\n",
       "",
       "analyzing"},
      {"a quoted name",
       "\"My Song.mp3\" [1] a song\r\n",
       "",
       {"My Song.mp3"},
       0,
       "\"My Song.mp3\" [ 1] a song\r\n",
       "",
       "analyzing"},
      // A message names the file whole: a quoted name without its quotes, or the
      // whole first word.
      {"a quoted name without its file is said whole",
       "\"Gone Song.mp3\" gone\r\n",
       "",
       {},
       0,
       "",
       "",
       "   missing <Gone Song.mp3> - line skipped\n"},
      {"a long name without its file is said whole",
       "android-chrome-192x192.png icon\r\n",
       "",
       {},
       0,
       "",
       "",
       "   missing <android-chrome-192x192.png> - line skipped\n"},
      {"a long line is one line",
       "LONG.ZIP " + filler + " TOOL.ZIP looks like a name\r\n",
       "",
       {"LONG.ZIP", "TOOL.ZIP"},
       0,
       "LONG.ZIP     [  ]" + filler + " TOOL.ZIP looks like a name\r\n",
       "",
       "   * reading:\n   * analyzing:"},
      {"a stray Ctrl-Z is dropped",
       "A.ZIP a\r\n\x1a"
       "B.ZIP b\r\n",
       "",
       {"A.ZIP", "B.ZIP"},
       0,
       "A.ZIP        [  ]a\r\nB.ZIP        [  ]b\r\n",
       "",
       "analyzing"},
      {"a Ctrl-Z ending deathrow's text goes before a line is appended",
       "OLD.ZIP [ 1] old\r\nNEW.ZIP new\r\n",
       "OTHER.ZIP x\r\n\x1a\r\n",
       {"OLD.ZIP", "NEW.ZIP"},
       3,
       "NEW.ZIP      [  ]new\r\n",
       "OTHER.ZIP x\r\nOLD.ZIP      [ 1] old\r\n",
       "moving file <OLD.ZIP> - done"},
      {"a CR-only deathrow listing gets a line ended by CR",
       "OLD.ZIP [ 1] old\r\nNEW.ZIP new\r\n",
       "OTHER.ZIP x\rMORE.ZIP y",
       {"OLD.ZIP", "NEW.ZIP"},
       3,
       "NEW.ZIP      [  ]new\r\n",
       "OTHER.ZIP x\rMORE.ZIP y\rOLD.ZIP      [ 1] old\r",
       "moving file <OLD.ZIP> - done"},
      {"a long tag in braces is text",
       "T.ZIP [" + x85 + "] tail\r\n",
       "",
       {"T.ZIP"},
       0,
       "T.ZIP        [  ][" + x85 + "] tail\r\n",
       "",
       "analyzing"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    testing_board::makedir(board.path + "A");
    testing_board::makedir(board.path + "DR");
    // The second line gives the shape of an empty counter field. Here it has two blanks, so a line
    // without a counter gets "[  ]" and "[3]" becomes "[ 3]".
    writefile(board.path + "CONFIG.AC",
              "0\r\n[  ]\r\nNAME\r\n0\r\n5\r\nreport.txt\r\nDR/ 0\r\nA/ " +
                  std::to_string(c.limit) + "\r\n");
    writefile(board.path + "A/FILES.BBS", kMarker + c.listing);
    // Kept in a variable because the backup is expected to begin with these same bytes.
    const std::string drmarker = markerfor(c.deathrow);
    writefile(board.path + "DR/FILES.BBS", drmarker + c.deathrow);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      writefile(board.path + "A/" + c.files[i], std::string(2048, 'f'));
      // The first file is made clearly older than the rest, so in the cases with a limit there is
      // no doubt which one goes.
      testing_board::setage(board.path + "A/" + c.files[i], i == 0 ? 90 : 5);
    }
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, 0) << c.name;
    // Just the entry lines are compared, so the summary above them, which depends on sizes and
    // ages, need not be written out in each case.
    EXPECT_EQ(entryblock(readfile(board.path + "A/FILES.BBS")), c.entries) << c.name;
    if (!c.appended.empty()) {
      EXPECT_EQ(readfile(board.path + "DR/FILES.BAK"), drmarker + c.appended) << c.name;
    }
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
  }
}

TEST(Runs, ListingKeepsItsLineEnds) {
  // A listing of LF alone (a board kept on Linux) or CR alone is adopted, run, and
  // appended to in its own line ends, byte for byte; a mixed one gets CR LF.
  static const struct {
    const char* name;
    const char* eol;
    const char* upload;  // appended by the board software after adopting
  } cases[] = {
      {"LF alone", "\n", "NEW.ZIP [ ] new\n"},
      {"CR alone", "\r", "NEW.ZIP [ ] new\r"},
      {"CR LF", "\r\n", "NEW.ZIP [ ] new\r\n"},
  };
  for (const auto& c : cases) {
    const std::string e = c.eol;
    testing_board::scratch board(".");
    // The marker is missing on purpose, since adopting has to find its place: behind the head line
    // "Our files" and before the first entry. A.ZIP and NEW.ZIP count 1 Kb each and OLD.ZIP 2, so
    // a limit of 3 sends OLD.ZIP to deathrow.
    simpleboard(board.path, "DR/ 0\r\nA/ 3\r\n",
                "Our files" + e + "A.ZIP [ ] a" + e + "  its second line" + e + "OLD.ZIP old" + e);
    // Deathrow's listing gets the same line ends, so the line that the cull appends there is
    // tested in that style as well.
    writefile(board.path + "DR/FILES.BBS",
              platform::inlineends(std::string(kDeathrowMarker) + "D.ZIP [ ] d\r\n",
                                   platform::lineendof(e)));
    writefile(board.path + "DR/D.ZIP", "d");
    writefile(board.path + "A/A.ZIP", "a");
    writefile(board.path + "A/OLD.ZIP", std::string(2048, 'o'));
    testing_board::setage(board.path + "A/OLD.ZIP", 300);
    writefile(board.path + "A/NEW.ZIP", "n");
    std::string out;
    EXPECT_EQ(testing_board::runin(board.path, testing_board::quote(kExe) + " --adopt", out), 0)
        << c.name << "\n"
        << out;
    const std::string marker = platform::inlineends(kMarker, platform::lineendof(e));
    // Adopting leaves the entry lines as they are, unpadded and unsorted. It adds the marker, and
    // at the end a blank line and the uploads marker, in the listing's own line ends.
    EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), "Our files" + e + marker + "A.ZIP [ ] a" + e +
                                                        "  its second line" + e + "OLD.ZIP old" +
                                                        e + e + " *** Today's Uploads ***" + e)
        << c.name;
    {
      // The block ends the life of f before the run reads the listing.
      platform::file f;
      ASSERT_FALSE(platform::openfile(board.path + "A/FILES.BBS", platform::openmode::append, f));
      std::int64_t end = 0;
      platform::seekend(f, end);
      platform::writebytes(f, c.upload);
    }
    int status = -1;
    runonce(board.path, status);
    const std::string after = readfile(board.path + "A/FILES.BBS");
    const std::string dr = readfile(board.path + "DR/FILES.BBS");
    EXPECT_EQ(status, 0) << c.name;
    // "Our files" has 9 characters, so this is the head line with its own line end directly behind
    // it.
    EXPECT_EQ(after.substr(0, 9 + e.size()), "Our files" + e) << c.name;
    // The line end on both sides makes these whole lines. The continuation line must also still
    // follow its entry after the run has sorted the listing.
    EXPECT_NE(after.find(e + "A.ZIP        [ ] a" + e + "  its second line" + e), std::string::npos)
        << c.name << "\n"
        << after;
    EXPECT_NE(after.find(e + "NEW.ZIP      [ ] new" + e), std::string::npos) << c.name << "\n"
                                                                             << after;
    EXPECT_NE(dr.find(e + "OLD.ZIP      [ ]old" + e), std::string::npos) << c.name << "\n" << dr;
    // No line end of another style anywhere.
    for (const std::string& text : {after, dr}) {
      // For LF any CR is foreign, and for CR any LF. CR LF contains both characters, so there is
      // nothing to search for in that case.
      const std::string other = e == "\n" ? "\r" : e == "\r" ? "\n" : "";
      if (!other.empty()) {
        EXPECT_EQ(text.find(other), std::string::npos) << c.name << "\n" << text;
      }
    }
  }
}

TEST(Runs, EveryFileListedOnce) {
  static const struct {
    const char* name;
    bool posix;           // needs names that differ only in case
    std::string listing;  // area A's, below the marker line
    std::string deathrow;
    // Read below with >>, so neither the path nor the content may contain a blank. The same
    // content word gives identical files, as in the cases with "same" on both sides.
    std::vector<std::string> files;  // "PATH DAYS CONTENT"; each 2 Kb
    // 0 sets no limit. With two files of 2 Kb an `alimit` of 3 makes one move necessary and 1
    // makes both; a `dlimit` of 1 makes deathrow delete its single file of 2 Kb.
    std::int64_t alimit, dlimit;
    std::string entries;   // A's entry lines afterwards, unless empty
    std::string appended;  // deathrow's FILES.BAK afterwards, unless empty
    // Looked for in the transcript and in both listings together, so a case can name a message or
    // a line that must, or must not, be left in a listing.
    std::vector<std::string> said, notsaid;
    int status = 0;  // a failed move makes it 1
  } cases[] = {
      {"a file listed twice, also in another case, is one entry",
       false,
       "A.ZIP [ ] one\r\nB.ZIP b\r\nA.ZIP [ ] again\r\n  its more\r\na.zip [ ] folded\r\n",
       "",
       {"A/A.ZIP 5 a", "A/B.ZIP 5 b"},
       0,
       0,
       "A.ZIP        [ ] one\r\nB.ZIP        [ ]b\r\n",
       "",
       {"   duplicate <A.ZIP> - line skipped\n   duplicate <a.zip> - line skipped\n",
        " Below 2 files use 4/0Kb"},
       {"its more"}},
      {"a file listed twice in deathrow is deleted once",
       false,
       "",
       "D.ZIP [ ] one\r\nD.ZIP [ ] two\r\n",
       {"DR/D.ZIP 50 d"},
       0,
       1,
       "",
       "",
       {"   killing file <D.ZIP> -done.\n"},
       {"error killing"}},
      {"the program's own names are never entries",
       false,
       "files.bbs [ ] phantom\r\nFILES.BAK x\r\nAreaCull.$$$ y\r\n\"FILES.BBS\" quoted\r\nOK.ZIP "
       "ok\r\n",
       "",
       {"A/OK.ZIP 5 ok"},
       0,
       0,
       "OK.ZIP       [ ]ok\r\n",
       "",
       {"   reserved <files.bbs> - line skipped\n   reserved <FILES.BAK> - line skipped\n"
        "   reserved <AreaCull.$$$> - line skipped\n   reserved <FILES.BBS> - line skipped\n"},
       {}},
      {"deathrow keeps its listing when it lists its own name",
       false,
       "",
       "files.bbs [ ] upload removed by hand\r\nD.ZIP [ ] d\r\n",
       {"DR/D.ZIP 50 d"},
       0,
       1,
       "",
       "",
       {"   reserved <files.bbs> - line skipped\n", "   killing file <D.ZIP> -done.\n"},
       {}},
      {"deathrow's line names the file as on disk",
       true,
       "b.zip [ ] old one\r\nNEW.ZIP new\r\n",
       "",
       {"A/B.ZIP 90 big", "A/NEW.ZIP 5 new"},
       3,
       0,
       "NEW.ZIP      [ ]new\r\n",
       "B.ZIP        [ ] old one\r\n",
       {"   moving file <b.zip> - done\n"},
       {"duplicate"}},
      // Its old line would find the arriving file exactly and push out the arrival's.
      {"deathrow takes in no twin of a name it holds in another case",
       true,
       "a.zip [ ] old one\r\nNEW.ZIP new\r\n",
       "a.zip [ ] deathrow's own\r\n",
       {"A/A.ZIP 90 big", "A/NEW.ZIP 5 new", "DR/a.zip 20 own"},
       3,
       0,
       "a.zip        [ ] old one\r\nNEW.ZIP      [ ]new\r\n",
       "a.zip [ ] deathrow's own\r\n",
       {"   moving file <a.zip> - deathrow already holds <a.zip>!\n"},
       {"A.ZIP        [ ] old one"},
       1},
      {"exact names claim their files before folded ones",
       true,
       "Fred.Zip [2] first\r\nFRED.ZIP [4] second\r\n",
       "",
       {"A/FRED.ZIP 5 upper", "A/fred.zip 5 lower"},
       0,
       0,
       "",
       "",
       {"Fred.Zip     [2] first\r\n", "FRED.ZIP     [4] second\r\n"},
       {"duplicate"}},
      {"an identical copy with the move's very line in deathrow gets no second line",
       false,
       "OLD.ZIP [ ] old\r\nNEW.ZIP new\r\n",
       "OLD.ZIP      [ ] old\r\n",
       {"A/OLD.ZIP 90 same", "A/NEW.ZIP 5 new", "DR/OLD.ZIP 90 same"},
       3,
       0,
       "NEW.ZIP      [ ]new\r\n",
       "OLD.ZIP      [ ] old\r\n",
       {"   moving file <OLD.ZIP> - done\n"},
       {"duplicate"}},
      {"an identical copy settles though deathrow holds a twin in another case",
       true,
       "OLD.ZIP [ ] old\r\nNEW.ZIP new\r\n",
       "OLD.ZIP      [ ] old\r\n",
       {"A/OLD.ZIP 90 same", "A/NEW.ZIP 5 new", "DR/OLD.ZIP 90 same", "DR/old.zip 20 twin"},
       3,
       0,
       "NEW.ZIP      [ ]new\r\n",
       "OLD.ZIP      [ ] old\r\n",
       {"   moving file <OLD.ZIP> - done\n"},
       {"deathrow already holds"}},
      // A re-upload: the last line below the uploads marker naming a file stands,
      // stamped as any upload; the earlier ones go with their continuation lines.
      {"a re-upload replaces the line above the marker",
       false,
       "TOOL.ZIP [ 3] the old release\r\n  its more\r\nB.ZIP b\r\n" + std::string(kUploads) +
           "TOOL.ZIP [ ] the new release\r\n",
       "",
       {"A/TOOL.ZIP 5 t", "A/B.ZIP 5 b"},
       0,
       0,
       "B.ZIP        [ ]b\r\nTOOL.ZIP     [ ] the new release\r\n",
       "",
       {"   re-upload <TOOL.ZIP> - earlier line replaced\n"},
       {"duplicate", "the old release", "its more"}},
      {"of two uploads of one file the last stands, said once",
       false,
       "OLD.ZIP [ ] kept\r\nB.ZIP b\r\n" + std::string(kUploads) +
           "NEW.ZIP [ ] the first\r\nNEW.ZIP [ ] the second\r\n  and its more\r\n"
           "NEW.ZIP [2] the third\r\n",
       "",
       {"A/OLD.ZIP 5 o", "A/B.ZIP 5 b", "A/NEW.ZIP 5 n"},
       0,
       0,
       "B.ZIP        [ ]b\r\nNEW.ZIP      [2] the third\r\nOLD.ZIP      [ ] kept\r\n",
       "",
       {"   * reading:\n   re-upload <NEW.ZIP> - earlier line replaced\n   * analyzing:\n"},
       {"duplicate", "the first", "the second", "and its more"}},
      {"two lines above the marker: the first still stands",
       false,
       "TOOL.ZIP [ ] the first\r\nTOOL.ZIP [ ] the second\r\n" + std::string(kUploads),
       "",
       {"A/TOOL.ZIP 5 t"},
       0,
       0,
       "TOOL.ZIP     [ ] the first\r\n",
       "",
       {"   duplicate <TOOL.ZIP> - line skipped\n"},
       {"re-upload", "the second"}},
      {"a line above found in another case gives way to a re-upload found exactly",
       true,
       "tool.ZIP [ ] the old release\r\n" + std::string(kUploads) +
           "TOOL.ZIP [ ] the new release\r\n",
       "",
       {"A/TOOL.ZIP 5 t"},
       0,
       0,
       "TOOL.ZIP     [ ] the new release\r\n",
       "",
       {"   re-upload <tool.ZIP> - earlier line replaced\n"},
       {"duplicate", "the old release"}},
      {"a re-upload found in another case replaces its line",
       true,
       "TOOL.ZIP [ ] the old release\r\n" + std::string(kUploads) +
           "TOOL.ZIP [ ] the new release\r\n",
       "",
       {"A/tool.zip 5 t"},
       0,
       0,
       "",
       "",
       {"   re-upload <TOOL.ZIP> - earlier line replaced\n", "the new release"},
       {"duplicate", "the old release"}},
      // The same file culled from another area, or copied in by the sysop: a name
      // taken, the area's file and line kept.
      {"an identical copy listed with another line is a name taken",
       false,
       "OLD.ZIP [ ] old\r\nNEW.ZIP new\r\n",
       "OLD.ZIP [ ] copied by the sysop\r\n",
       {"A/OLD.ZIP 90 same", "A/NEW.ZIP 5 new", "DR/OLD.ZIP 90 same"},
       3,
       0,
       "NEW.ZIP      [ ]new\r\nOLD.ZIP      [ ] old\r\n",
       "OLD.ZIP [ ] copied by the sysop\r\n",
       {"   moving file <OLD.ZIP> - deathrow already holds <OLD.ZIP>!\n"},
       {"duplicate"},
       1},
      {"an identical copy not listed is a name taken",
       false,
       "OLD.ZIP [ ] old\r\nNEW.ZIP new\r\n",
       "OTHER.ZIP x\r\n",
       {"A/OLD.ZIP 90 same", "A/NEW.ZIP 5 new", "DR/OLD.ZIP 90 same"},
       3,
       0,
       "NEW.ZIP      [ ]new\r\nOLD.ZIP      [ ] old\r\n",
       "OTHER.ZIP x\r\n",
       {"   moving file <OLD.ZIP> - deathrow already holds <OLD.ZIP>!\n"},
       {},
       1},
      {"a failed move leaves deathrow's listing whole for the next line",
       false,
       "NEW.ZIP [ ] new\r\nOLD.ZIP [0] old\r\n",
       "OTHER.ZIP x",
       {"A/NEW.ZIP 90 new", "A/OLD.ZIP 5 old", "DR/NEW.ZIP 20 other"},
       1,
       0,
       "NEW.ZIP      [ ] new\r\n",
       "OTHER.ZIP x\r\nOLD.ZIP      [0] old\r\n",
       {"   moving file <NEW.ZIP> - deathrow already holds <NEW.ZIP>!\n"
        "   moving file <OLD.ZIP> - done\n"},
       {},
       1},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    // Windows cannot hold two names that differ only in case, and finds a file under either
    // spelling.
    if (c.posix) continue;
#endif
    testing_board::scratch board(".");
    testing_board::makedir(board.path + "A");
    testing_board::makedir(board.path + "DR");
    // The empty counter field has one blank here, which is why lines without a counter come out as
    // "[ ]" in the expected text.
    writefile(board.path + "CONFIG.AC", "0\r\n[ ]\r\nNAME\r\n0\r\n5\r\nreport.txt\r\nDR/ " +
                                            std::to_string(c.dlimit) + "\r\nA/ " +
                                            std::to_string(c.alimit) + "\r\n");
    writefile(board.path + "A/FILES.BBS", kMarker + c.listing);
    const std::string drmarker = markerfor(c.deathrow);
    writefile(board.path + "DR/FILES.BBS", drmarker + c.deathrow);
    for (const std::string& f : c.files) {
      std::istringstream in(f);
      std::string path, content;
      int days = 0;
      in >> path >> days >> content;
      // The content is filled with dots to exactly 2048 bytes, so each file counts 2 Kb and two
      // files differ only if their content words do. The word must not be longer than that, or the
      // count of dots would wrap.
      writefile(board.path + path, content + std::string(2048 - content.size(), '.'));
      testing_board::setage(board.path + path, days);
    }
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, c.status) << c.name;
    // Some expected listings depend on which spelling claimed which file, or are not the point of
    // the case. Those leave `entries` empty and rely on `said` and `notsaid`.
    if (!c.entries.empty()) {
      EXPECT_EQ(entryblock(readfile(board.path + "A/FILES.BBS")), c.entries) << c.name;
    }
    if (!c.appended.empty()) {
      // The last case begins with a deathrow line that has no line end. Its first move fails and
      // its second succeeds, and the backup must show one line end put in between and no trace of
      // the failed line.
      EXPECT_EQ(readfile(board.path + "DR/FILES.BAK"), drmarker + c.appended) << c.name;
    }
    // Deathrow lists its own FILES.BBS in one case and deletes files in that same pass, so it
    // could remove its listing while making room.
    EXPECT_TRUE(testing_board::exists(board.path + "DR/FILES.BBS")) << c.name;
    // Read after the run, so lines that were there at the start but dropped are not found here.
    const std::string listings =
        readfile(board.path + "A/FILES.BBS") + readfile(board.path + "DR/FILES.BBS");
    for (const std::string& w : c.said) {
      EXPECT_NE((transcript + listings).find(w), std::string::npos) << c.name << "\n" << transcript;
    }
    for (const std::string& w : c.notsaid) {
      EXPECT_EQ((transcript + listings).find(w), std::string::npos) << c.name << ": " << w;
    }
  }
}

TEST(Runs, SecondRunKeepsEntryLines) {
  testing_board::scratch board(".");
  // The limit of 100 Kb is far above five files of one byte, so nothing is culled and a difference
  // between the two runs can come only from rewriting the listing.
  simpleboard(board.path, "DR/ 0\r\nA/ 100\r\n",
              std::string("Head\r\n") + kMarker +
                  "B.ZIP [3] three\r\nA.ZIP [12345] wide count\r\nC.ZIP no field\r\n"
                  "D.ZIP [0] zero\r\n\r\n *** Today's Uploads ***\r\nE.ZIP [ 1] upload\r\n");
  for (const char* f : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) {
    writefile(board.path + "A/" + f, "x");
  }
  int status = -1;
  runonce(board.path, status);
  const std::string first = readfile(board.path + "A/FILES.BBS");
  runonce(board.path, status);
  const std::string second = readfile(board.path + "A/FILES.BBS");
  EXPECT_EQ(status, 0);
  // The first run changes a good deal: it sorts, pads the names, adds the missing counter field
  // and takes in the upload. From then on its output has to be a fixed point.
  EXPECT_EQ(second, first);
  // The backup of the second run is the listing that the first one wrote.
  EXPECT_EQ(readfile(board.path + "A/FILES.BAK"), first);
  // The lines are in name order with the upload among them. A count wider than the field, 12345,
  // is kept whole, "[ 1]" loses its blank to fit the width of one, and a line without a field gets
  // an empty one directly before its text.
  EXPECT_NE(first.find("A.ZIP        [12345] wide count\r\nB.ZIP        [3] three\r\n"
                       "C.ZIP        [ ]no field\r\nD.ZIP        [0] zero\r\n"
                       "E.ZIP        [1] upload\r\n"),
            std::string::npos)
      << first;
}

TEST(Runs, SampleBoard) {
  testing_board::scratch board(".");
  // The sample is copied so that the run never works on the original. Only a move and the closing
  // line are looked for, which leaves the sample's own texts free to change.
  copytree(std::string(AREACULL_EXAMPLES) + "/board", board.path);
  int status = -1;
  const std::string transcript = runonce(board.path, status);
  EXPECT_EQ(status, 0) << transcript;
  EXPECT_NE(transcript.find("moving file"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("AreaCull Version 1.2b: End Run."), std::string::npos);
}

#ifndef _WIN32
// Pipes, links and POSIX shell pipelines.
TEST(Runs, OnlyPlainFilesAreFilesOfTheArea) {
  testing_board::scratch board(".");
  testing_board::scratch outside(".");
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n",
              std::string(kMarker) +
                  "PIPE.ZIP a pipe\r\nDIR.ZIP a directory\r\nOK.ZIP a file\r\n"
                  "LINK.ZIP a link out\r\nLDIR.ZIP a link to a directory\r\n" +
                  std::string(" --- Uploads ---\r\n") + "LNEW.ZIP a linked upload\r\n");
  // One name of each kind that exists but is no plain file: a pipe, a directory, a link to a file
  // outside, a link to a directory, and a linked upload. Each has its line, so each must be said
  // to be missing.
  ASSERT_EQ(::mkfifo((board.path + "A/PIPE.ZIP").c_str(), 0644), 0);
  testing_board::makedir(board.path + "A/DIR.ZIP");
  writefile(board.path + "A/OK.ZIP", "ok");
  // Links planted in an area lead outside it; the run must neither stamp nor move
  // what they point at.
  writefile(outside.path + "SECRET", "outside");
  // Given an old date so that stamping it with today's would show; a freshly written file could be
  // stamped without a visible difference.
  testing_board::setage(outside.path + "SECRET", 30);
  const std::int64_t secret = testing_board::mtimeof(outside.path + "SECRET");
  // Made absolute because a relative link is resolved from the directory that holds it, which is
  // A/, and not from the test's current directory.
  const std::string target = fs::absolute(outside.path + "SECRET").string();
  ASSERT_EQ(::symlink(target.c_str(), (board.path + "A/LINK.ZIP").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), (board.path + "A/LNEW.ZIP").c_str()), 0);
  ASSERT_EQ(::symlink(fs::absolute(outside.path).c_str(), (board.path + "A/LDIR.ZIP").c_str()), 0);
  std::string transcript;
  // A pipe opened for reading would wait for a writer for ever; the timeout turns
  // such a hang into a failure.
  const int status = testing_board::runin(board.path, "timeout 20 '" + kExe + "'", transcript);
  // timeout itself ends with 124 when it has to stop the program, so a hang arrives here as a
  // wrong status.
  EXPECT_EQ(status, 0) << transcript;
  EXPECT_NE(transcript.find("   missing <PIPE.ZIP> - line skipped\n"
                            "   missing <DIR.ZIP> - line skipped\n"
                            "   missing <LINK.ZIP> - line skipped\n"
                            "   missing <LDIR.ZIP> - line skipped\n"
                            "   missing <LNEW.ZIP> - line skipped\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(readfile(board.path + "A/FILES.BBS").find("OK.ZIP       [ ]a file\r\n"),
            std::string::npos);
  EXPECT_EQ(testing_board::mtimeof(outside.path + "SECRET"), secret);
  EXPECT_EQ(readfile(outside.path + "SECRET"), "outside");
}

TEST(Runs, ClosedStandardOutputDoesNotStopTheRun) {
  testing_board::scratch board(".");
  // Two files of 2 Kb against a limit of 2, so OLD.ZIP has to move long after the output has been
  // closed.
  simpleboard(board.path, "DR/ 0\r\nA/ 2\r\n",
              std::string(kMarker) + "OLD.ZIP old\r\nNEW.ZIP new\r\n");
  writefile(board.path + "A/OLD.ZIP", std::string(2048, 'o'));
  writefile(board.path + "A/NEW.ZIP", std::string(2048, 'n'));
  testing_board::setage(board.path + "A/OLD.ZIP", 90);
  std::string out;
  // The reader goes away after 10 bytes; every later line of the transcript fails.
  const int status = testing_board::runin(
      board.path, "sh -c '\"$0\"; echo $? > status' '" + kExe + "' | head -c 10", out);
  // This is the status of head, the last command of the pipeline. The program's own status is
  // written to a file by the inner shell, because the pipeline would hide it.
  EXPECT_EQ(status, 0);
  // Two line ends and eight letters are the 10 bytes that head takes before it goes away.
  EXPECT_EQ(out, "\n\nAreaCull");
  // The program was not killed by the broken pipe and did not count the failed output as an error
  // of the run. The move, the listing and the report below show that the work was finished too.
  EXPECT_EQ(readfile(board.path + "status"), "0\n");
  EXPECT_TRUE(testing_board::exists(board.path + "DR/OLD.ZIP"));
  EXPECT_NE(readfile(board.path + "DR/FILES.BBS").find("OLD.ZIP"), std::string::npos);
  EXPECT_TRUE(testing_board::exists(board.path + "report.txt"));
}

// Whether strace is here and can delay and fail system calls.
bool candelay() {
  std::string out;
  // Tries a small injection on `true` instead of just looking for the program, because strace may
  // be installed and yet not be allowed to trace here. Any failure makes the callers skip.
  return testing_board::runin(".", "strace -qq -o /dev/null -e inject=fsync:delay_enter=1000 true",
                              out) == 0;
}

TEST(Runs, NoUploadIsLeftBehind) {
  // The board software appends upload lines (a line a write, in append mode) all
  // through run after run: every line ends up in the listing, none only in FILES.BAK.
  testing_board::scratch board(".");
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", std::string(kMarker) + kUploads);
  constexpr int kUploadsMade = 300;
  char name[16];
  // All the files exist before the first line is appended. A line read by a run would otherwise be
  // dropped as missing, and the test could not tell that from a lost upload.
  for (int i = 0; i < kUploadsMade; ++i) {
    std::snprintf(name, sizeof name, "UP%04d.ZIP", i);
    writefile(board.path + "A/" + name, "u");
  }
  std::string out;
  // A subshell appends one line every 5 ms while the foreground starts run after run for as long
  // as kill -0 finds it alive. After that one more run is made on the quiet board, so lines that
  // came in during the last pass are taken in as well.
  const std::string cmd =
      "{ ( i=0; while [ $i -lt " + std::to_string(kUploadsMade) +
      " ]; do printf 'UP%04d.ZIP [ ] up\\r\\n' $i >> A/FILES.BBS; i=$((i+1)); sleep 0.005; "
      "done ) & appender=$!; while kill -0 $appender 2>/dev/null; do '" +
      kExe + "' > /dev/null; done; wait; '" + kExe + "' > /dev/null; }";
  ASSERT_EQ(testing_board::runin(board.path, cmd, out), 0) << out;
  const std::string listing = readfile(board.path + "A/FILES.BBS");
  int missing = 0;
  for (int i = 0; i < kUploadsMade; ++i) {
    std::snprintf(name, sizeof name, "UP%04d.ZIP", i);
    // Each name is looked for at the start of a line. The misses are counted rather than reported
    // singly, so one failure shows how many uploads were lost together with the whole listing.
    if (listing.find(std::string("\n") + name) == std::string::npos) ++missing;
  }
  EXPECT_EQ(missing, 0) << listing;
}

TEST(Runs, ListingChangedDuringThePass) {
  std::string out;
  if (!candelay()) GTEST_SKIP() << "strace cannot delay system calls here";
  static const struct {
    const char* name;
    const char* change;  // the shell command run while the pass waits at its first flush
    // An append is carried over into the new listing. A listing replaced as a whole is not the one
    // the pass read, so the pass gives up its own work and leaves the other in place.
    bool kept;           // the new listing was put in place
    const char* said;
    // What must stand behind the uploads marker, in the listing's own line ends: a line ended with
    // LF alone in a CR LF listing is expected back with CR LF.
    const char* carried = "NEW.ZIP [ ] arrived during the run\r\n";  // below the marker
    int uploads = 1;                                                 // the next run sees
    bool cronly = false;  // the listing ends its lines with CR alone
  } cases[] = {
      {"an upload appended", "printf 'NEW.ZIP [ ] arrived during the run\\r\\n' >> A/FILES.BBS",
       true, "   * analyzing:\n   sorting <FILES.BBS> - done\n\n"},
      {"rewritten",
       "printf 'OLD.ZIP [ ] all new\\r\\n' > A/FILES.BBS.new && mv A/FILES.BBS.new A/FILES.BBS",
       false, "   <A/FILES.BBS> changed while the pass ran - listing left as it was\n"},
      // Carried in the listing's own line ends, one line per line.
      {"uploads appended to a listing of CR line ends",
       "printf 'NEW.ZIP upload one\\rNEW2.ZIP upload two\\r' >> A/FILES.BBS", true,
       "   sorting <FILES.BBS> - done\n", "NEW.ZIP upload one\rNEW2.ZIP upload two\r", 2, true},
      {"an upload ended with LF alone", "printf 'NEW.ZIP upload\\n' >> A/FILES.BBS", true,
       "   sorting <FILES.BBS> - done\n", "NEW.ZIP upload\r\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    std::string listing = std::string(kMarker) + "OLD.ZIP [ ] old\r\n";
    // Removing each LF from CR LF text leaves CR alone.
    if (c.cronly) listing.erase(std::remove(listing.begin(), listing.end(), '\n'), listing.end());
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", listing);
    writefile(board.path + "A/OLD.ZIP", "old");
    writefile(board.path + "A/NEW.ZIP", "new");
    // The files the uploads name are there from the start, so the following run counts them as
    // uploads instead of dropping their lines as missing.
    writefile(board.path + "A/NEW2.ZIP", "new");
    // The pass's first flush is of its new listing; it waits there while the
    // listing changes under it.
    const std::string cmd =
        "{ ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e "
        "inject=fsync:delay_enter=3000000:when=1 '" +
        kExe + "' > run.log & sleep 1; " + c.change + "; wait; }";
    // The delay is 3,000,000 microseconds and the change comes after one second, so there are
    // about two seconds to spare on either side of it. The final wait lets the run finish before
    // its log is read.
    ASSERT_EQ(testing_board::runin(board.path, cmd, out), 0) << c.name << out;
    const std::string transcript = readfile(board.path + "run.log");
    const std::string after = readfile(board.path + "A/FILES.BBS");
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
    if (c.kept) {
      const std::string marker =
          c.cronly ? " *** Today's Uploads ***\r" : " *** Today's Uploads ***\r\n";
      // The lower of the two positions keeps the start within the text. If the marker were absent,
      // the comparison would report the listing instead of substr throwing.
      EXPECT_EQ(after.substr(std::min(after.size(), after.find(marker) + marker.size())), c.carried)
          << c.name << "\n"
          << after;
      // The next run reads them as new uploads.
      int status = -1;
      // The first run only carried the new lines over and did not process them. The number of
      // uploads in the next report shows that they stood below the marker and each on a line of
      // its own.
      runonce(board.path, status);
      EXPECT_NE(readfile(board.path + "report.txt")
                    .find("New Uploads Processed  : " + std::to_string(c.uploads) + " Files"),
                std::string::npos)
          << c.name;
    } else {
      EXPECT_EQ(after, "OLD.ZIP [ ] all new\r\n") << c.name;
      // The pass stopped before making a backup, so FILES.BAK cannot be mistaken for an earlier
      // state of the listing that was put there meanwhile.
      EXPECT_FALSE(testing_board::exists(board.path + "A/FILES.BAK")) << c.name;
    }
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$")) << c.name;
  }
}

// The number of the `which`th call of `syscall` whose traced line (descriptors
// shown with their paths) holds `mark`, in a run with `args` on the board at `root`.
int nthcall(const std::string& root, const std::string& syscall, const std::string& mark,
            const std::string& args, int which = 1) {
  std::string out;
  // This run goes through to its end and changes the board at `root`, so callers count on a twin
  // and inject on a fresh board. The count holds there because both boards are made by the same
  // function.
  testing_board::runin(root,
                       "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -o trace -e trace=" + syscall +
                           " '" + kExe + "'" + args + " > /dev/null",
                       out);
  std::istringstream trace(readfile(root + "trace"));
  int nth = 0;
  // The process's own calls, counted as strace counts them for an injection: the
  // look-ahead's threads are traced too, each counted apart.
  std::string main;
  for (std::string line; std::getline(trace, line);) {
    // With -f and -o each line of the trace begins with the number of the process or thread that
    // made the call.
    const std::string pid = line.substr(0, line.find(' '));
    // The first line belongs to the program itself, since its threads can only start after it.
    if (main.empty()) main = pid;
    // The name must be followed by its bracket, so the second half of a call that was interrupted
    // in the trace is not counted as another call.
    if (pid != main || line.find(syscall + "(") == std::string::npos) continue;
    ++nth;
    // Counts the calls that hold `mark` down and stops at the one asked for. For `which` = 3, the
    // first two matches add to nth like other calls and the loop ends at the third.
    if (line.find(mark) != std::string::npos && --which == 0) break;
  }
  return nth;
}

TEST(Runs, LookupErrorIsNotMissing) {
  // A file that cannot be looked at is not missing: its line must not go.
  if (!candelay()) GTEST_SKIP() << "strace cannot inject errors here";
  const std::string listing =
      std::string(kMarker) + "ONE.ZIP [ ] one\r\n  its more\r\nTWO.ZIP two\r\n";
  // Both boards come from here, so the program makes the same calls in the same order on each and
  // the number found on the one fits the other.
  const auto make = [&](const std::string& root) {
    simpleboard(root, "DR/ 0\r\nA/ 0\r\n", listing);
    writefile(root + "A/ONE.ZIP", "one");
    writefile(root + "A/TWO.ZIP", "two");
  };
  // Which look-up names ONE.ZIP, counted on a twin of the board.
  testing_board::scratch probe(".");
  make(probe.path);
  // The mark keeps the quotes, so only a look-up of exactly this name fits and not a longer path
  // that contains it.
  const int nth = nthcall(probe.path, "newfstatat", "\"ONE.ZIP\"", "");
  std::string out;
  testing_board::scratch board(".");
  make(board.path);
  const std::string run =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=newfstatat "
      "-e inject=newfstatat:error=EIO:when=" +
      std::to_string(nth) + " '" + kExe + "'";
  const int status = testing_board::runin(board.path, run, out);
  // The area's pass fails and so the run ends with 1. The listing must be left byte for byte,
  // because without knowing whether ONE.ZIP exists its line can be neither kept as an entry nor
  // dropped.
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("   <A/ONE.ZIP> cannot be looked at: Input/output error - listing left as "
                     "it was\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("missing <ONE.ZIP>"), std::string::npos) << out;
  EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), listing);
  EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$"));
  // Deathrow and the report go on.
  EXPECT_NE(out.find("   *** DR/ ***"), std::string::npos) << out;
  EXPECT_TRUE(testing_board::exists(board.path + "report.txt"));
}

TEST(Runs, DirectoryReadErrorIsNotMissing) {
  // A directory that cannot be read says nothing of which names it holds: lines
  // whose names differ in case from their files must not go as missing.
  if (!candelay()) GTEST_SKIP() << "strace cannot inject errors here";
  static const struct {
    const char* name;
    const char* args;
    // The names are in lower case while the files are in upper case. An exact look-up finds
    // nothing, so the program has to read the directory to match them, and that is the read made
    // to fail.
    std::string listing;  // A's
    const char* said;
  } cases[] = {
      {"a run", "", std::string(kMarker) + "one.zip [ ] one\r\ntwo.zip two\r\n",
       "   <A/> cannot be looked at: Input/output error - listing left as it was\n"},
      {"adopt", " --adopt", "Head\r\none.zip [ ] one\r\ntwo.zip two\r\n",
       "   <A/> cannot be looked at: Input/output error - left as it is\n"},
  };
  for (const auto& c : cases) {
    const auto make = [&](const std::string& root) {
      simpleboard(root, "DR/ 0\r\nA/ 0\r\n", c.listing);
      writefile(root + "A/ONE.ZIP", "one");
      writefile(root + "A/TWO.ZIP", "two");
    };
    // Which directory read is A's, counted on a twin of the board.
    testing_board::scratch probe(".");
    make(probe.path);
    // A's directory is read twice over (to its end) to find the listing's name,
    // then by the look-up.
    const int nth = nthcall(probe.path, "getdents64", "/A>", c.args, 3);
    std::string out;
    testing_board::scratch board(".");
    make(board.path);
    const int status = testing_board::runin(
        board.path,
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=getdents64 "
        "-e inject=getdents64:error=EIO:when=" +
            std::to_string(nth) + " '" + kExe + "'" + c.args,
        out);
    EXPECT_EQ(status, 1) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    // The names not being found is no proof that the files are absent when the directory could not
    // be read, so no line may be reported or dropped as missing.
    EXPECT_EQ(out.find("missing <"), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), c.listing) << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$")) << c.name;
  }
}

TEST(Runs, DirectorySwappedMidRunChangesNothing) {
  // The area's and deathrow's directories are held: one swapped for a link to
  // another directory while the pass runs gets nothing written through it.
  if (!candelay()) GTEST_SKIP() << "strace cannot delay system calls here";
  static const struct {
    const char* name;
    const char* swapped;
  } cases[] = {{"the area", "A"}, {"deathrow", "DR"}};
  for (const auto& c : cases) {
    const auto make = [&](const std::string& root) {
      // 4 Kb and 2 Kb against a limit of 3, so OLD.ZIP has to be moved. The pass therefore writes
      // to both directories after the swap: the area's listing, and deathrow's file and line.
      simpleboard(root, "DR/ 0\r\nA/ 3\r\n",
                  std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
      writefile(root + "DR/FILES.BBS", kMarker);
      writefile(root + "A/OLD.ZIP", std::string(4096, 'o'));
      writefile(root + "A/NEW.ZIP", std::string(2048, 'n'));
      testing_board::setage(root + "A/OLD.ZIP", 100);
    };
    // The pass waits when it opens A's listing, its directory held by then.
    testing_board::scratch probe(".");
    make(probe.path);
    // Fits an open of the listing relative to a descriptor on A/. The delay comes after the call
    // has returned and lasts 1.5 seconds; the swap is made at 0.7.
    const int nth = nthcall(probe.path, "openat", "/A>, \"FILES.BBS\"", "");
    testing_board::scratch board(".");
    make(board.path);
    const std::string s = c.swapped;
    std::string out;
    // Braced whole, so that the swap runs in the board's directory too.
    testing_board::runin(board.path,
                         "{ { ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e "
                         "inject=openat:delay_exit=1500000:when=" +
                             std::to_string(nth) + " '" + kExe + "' > run.log; } & sleep 0.7; mv " +
                             s + " " + s + ".held && mkdir ELSEWHERE && ln -s ELSEWHERE " + s +
                             "; wait; }",
                         out);
    const std::string transcript = readfile(board.path + "run.log");
    EXPECT_NE(transcript.find("   moving file <OLD.ZIP> - done\n"), std::string::npos)
        << c.name << "\n"
        << transcript;
    std::vector<std::string> through;
    // The directory behind the new link must be empty. A path resolved again by name after the
    // swap would have put a listing, a backup or the moved file here.
    EXPECT_FALSE(platform::listdir(board.path + "ELSEWHERE/", through)) << c.name << "\n" << out;
    EXPECT_TRUE(through.empty()) << c.name << "\n" << transcript;
    // When deathrow is the one swapped, its results are expected under the name it was moved to,
    // since the run goes on with the directory it had open.
    const std::string dr = s == "DR" ? "DR.held/" : "DR/";
    EXPECT_EQ(readfile(board.path + dr + "OLD.ZIP"), std::string(4096, 'o')) << c.name;
    EXPECT_NE(readfile(board.path + dr + "FILES.BBS").find("OLD.ZIP"), std::string::npos) << c.name;
    if (s == "A") {
      EXPECT_NE(readfile(board.path + "A.held/FILES.BBS").find("NEW.ZIP      [ ] new"),
                std::string::npos)
          << c.name;
      // The backup and the new listing are both in the directory that was renamed, so the
      // replacement was made relative to the held directory as well.
      EXPECT_TRUE(testing_board::exists(board.path + "A.held/FILES.BAK")) << c.name;
    }
  }
}

TEST(Runs, OutOfMemoryEndsOnePass) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs ulimit -v, which a sanitizer's reservations exceed";
#else
  // A listing larger than all the memory the run may have.
  testing_board::scratch board(".");
  std::string big = std::string(kMarker);
  while (big.size() < (40u << 20)) big += "BIG.ZIP [ ] " + std::string(60, 'd') + "\r\n";
  simpleboard(board.path, "DR/ 0\r\nA/ 0\r\nB/ 0\r\n", big);
  // The text is on disk by now, and the test has no need to keep its 40 MiB while the program
  // runs.
  big.clear();
  big.shrink_to_fit();
  testing_board::makedir(board.path + "B");
  writefile(board.path + "B/FILES.BBS", std::string(kMarker) + "TWO.ZIP [ ] two\r\n");
  writefile(board.path + "B/TWO.ZIP", "two");
  // The size alone is compared later, which spares reading 40 MiB back; a rewritten listing would
  // have padded names and further lines, and so another size.
  const std::uint64_t before = std::filesystem::file_size(board.path + "A/FILES.BBS");
  std::string out;
  // ulimit -v counts in KiB, so the program may have about 29 MiB in all, less than the 40 MiB of
  // A's listing. The limit is set in the shell that starts the program and does not touch the
  // test.
  const int status = testing_board::runin(board.path, "ulimit -v 30000 && '" + kExe + "'", out);
  EXPECT_EQ(status, 1) << out;
  // The text runs from the error straight to B's heading: the failure ends A's pass and nothing
  // else, and the run goes on with memory given back.
  EXPECT_NE(
      out.find("   * reading:\n   memory allocation error: out of memory!\n\n   *** B/ ***\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(std::filesystem::file_size(board.path + "A/FILES.BBS"), before);
  EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$"));
  EXPECT_NE(readfile(board.path + "B/FILES.BBS").find("TWO.ZIP      [ ] two\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("   *** DR/ ***"), std::string::npos) << out;
  // The one file counted is B's TWO.ZIP. A's listing was never taken in, so it adds nothing to the
  // report.
  EXPECT_NE(readfile(board.path + "report.txt").find("Number of Files Online : 1\r\n"),
            std::string::npos);
  // Adopting: the listing too large stays as it was, the next area is adopted.
  testing_board::scratch adopting(".");
  big = "Head\r\n";
  while (big.size() < (40u << 20)) big += "BIG.ZIP [ ] " + std::string(60, 'd') + "\r\n";
  // Here the large listing begins with a head and has no marker, as one that is still to be
  // adopted.
  simpleboard(adopting.path, "DR/ 0\r\nA/ 0\r\nB/ 0\r\n", big);
  big.clear();
  big.shrink_to_fit();
  testing_board::makedir(adopting.path + "B");
  writefile(adopting.path + "B/FILES.BBS", "TWO.ZIP [ ] two\r\n");
  writefile(adopting.path + "B/TWO.ZIP", "two");
  const std::uint64_t large = std::filesystem::file_size(adopting.path + "A/FILES.BBS");
  EXPECT_EQ(testing_board::runin(adopting.path, "ulimit -v 30000 && '" + kExe + "' --adopt", out),
            1)
      << out;
  EXPECT_NE(out.find("   memory allocation error: out of memory!\n\n   *** B/ ***\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(std::filesystem::file_size(adopting.path + "A/FILES.BBS"), large);
  EXPECT_FALSE(testing_board::exists(adopting.path + "A/AREACULL.$$$"));
  // B's listing has no head, so the marker goes in front of its first line, and the uploads marker
  // is put at the end.
  EXPECT_EQ(readfile(adopting.path + "B/FILES.BBS"),
            std::string(kMarker) + "TWO.ZIP [ ] two\r\n" + kUploads);
  // Rescuing from a deathrow listing too large: nothing moves.
  testing_board::scratch rescuing(".");
  simpleboard(rescuing.path, "DR/ 0\r\nA/ 0\r\n", std::string(kMarker));
  big = kMarker;
  while (big.size() < (40u << 20)) big += "BIG.ZIP [ ] " + std::string(60, 'd') + "\r\n";
  writefile(rescuing.path + "DR/FILES.BBS", big);
  big.clear();
  big.shrink_to_fit();
  writefile(rescuing.path + "DR/BIG.ZIP", "big");
  const std::uint64_t held = std::filesystem::file_size(rescuing.path + "DR/FILES.BBS");
  EXPECT_EQ(testing_board::runin(rescuing.path,
                                 "ulimit -v 30000 && '" + kExe + "' --rescue BIG.ZIP A/", out),
            1)
      << out;
  EXPECT_NE(out.find("   memory allocation error: out of memory!\n"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(rescuing.path + "DR/FILES.BBS"), held);
  // A rescue that cannot read deathrow's listing must not move the file, since its line could not
  // go along. The file stays in deathrow and A's listing is untouched.
  EXPECT_EQ(readfile(rescuing.path + "DR/BIG.ZIP"), "big");
  EXPECT_EQ(readfile(rescuing.path + "A/FILES.BBS"), kMarker);
#endif
}

#ifndef _WIN32
// A vfat image mounted through FUSE in a scratch directory, unmounted at the end.
struct vfatmount {
  // The destructor's body runs before the members are destroyed, so the image is unmounted before
  // this directory is cleared. The mount point lies inside it.
  testing_board::scratch dir{"."};
  // Doubles as the sign of success: users of the struct test it for being empty, and the
  // destructor unmounts only when it is set.
  std::string root;  // the mounted file system, with its separator; empty when it failed
  std::string why;
  vfatmount() {
    std::string out;
    // Each step runs only if the one before it succeeded, and the closing test makes sure that the
    // mounted directory can be written to and not just that the mount command returned.
    if (testing_board::runin(dir.path,
                             "truncate -s 4M v.img && mkfs.vfat v.img && mkdir m && "
                             "fusefat -o rw+ v.img m && test -w m",
                             out) != 0) {
      why = "no vfat image can be mounted here (mkfs.vfat and fusefat): " + out;
      return;
    }
    root = dir.path + "m/";
  }
  ~vfatmount() {
    std::string out;
    if (!root.empty()) testing_board::runin(dir.path, "fusermount -u m", out);
  }
};
#endif

TEST(Runs, MoveIntoFatDeathrow) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a vfat image mounted through FUSE";
#else
  // FAT keeps a copy's date only to two seconds: an odd-second date comes back one
  // second early. A move stopped after its copy landed still settles there.
  static const struct {
    const char* name;
    // Stands for a run cut off between the copy and the removal of the original: the copy and its
    // line are already in deathrow, and OLD.ZIP is still in A with its line. The next run has to
    // finish that move and not refuse it as a name taken.
    bool copied;  // a run stopped after the copy landed, its line appended
    const char* said;
  } cases[] = {
      {"a move stopped after its copy landed settles", true, "   moving file <OLD.ZIP> - done\n"},
      {"a move says its copy's date", false,
       "OLD.ZIP> is dated -1 seconds off its original: its file system keeps no finer date\n"},
  };
  for (const auto& c : cases) {
    // Mounted afresh for each case, so the second does not find the first one's OLD.ZIP in
    // deathrow.
    vfatmount vfat;
    if (vfat.root.empty()) GTEST_SKIP() << vfat.why;
    testing_board::scratch board(".");
    // The mounted directory lies in a scratch directory of its own, so CONFIG.AC on the other
    // board has to name it by an absolute path.
    const std::string dr = std::filesystem::absolute(vfat.root).lexically_normal().string() + "DR/";
    testing_board::makedir(dr);
    simpleboard(board.path, dr + " 0\r\nA/ 3\r\n",
                std::string(kMarker) + "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    writefile(board.path + "A/NEW.ZIP", std::string(2048, 'n'));
    testing_board::setage(board.path + "A/OLD.ZIP", 100);
    const std::int64_t odd = testing_board::mtimeof(board.path + "A/OLD.ZIP") + 1;
    {
      // The block ends the life of f, so the file is closed to the test before the run moves it.
      platform::file f;
      ASSERT_FALSE(platform::openfile(board.path + "A/OLD.ZIP", platform::openmode::readwrite, f));
      platform::settimes(f, odd, odd);
    }
    // The line has the padded form in which the program itself appends it. The copy counts as the
    // move's own only with its very line in deathrow's listing.
    writefile(dr + "FILES.BBS",
              std::string(kDeathrowMarker) + (c.copied ? "OLD.ZIP      [ ] old\r\n" : ""));
    if (c.copied) {
      writefile(dr + "OLD.ZIP", std::string(4096, 'o'));
      platform::file f;
      ASSERT_FALSE(platform::openfile(dr + "OLD.ZIP", platform::openmode::readwrite, f));
      // The copy gets the original's date, but FAT stores it rounded to two seconds. Asking for
      // the exact date back would take the two for different files.
      platform::settimes(f, odd, odd);
    }
    int status = -1;
    const std::string transcript = runonce(board.path, status);
    EXPECT_EQ(status, 0) << c.name << "\n" << transcript;
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
    EXPECT_FALSE(testing_board::exists(board.path + "A/OLD.ZIP")) << c.name;
    EXPECT_EQ(readfile(dr + "OLD.ZIP"), std::string(4096, 'o')) << c.name;
    const std::string listed = readfile(dr + "FILES.BBS");
    EXPECT_NE(listed.find("OLD.ZIP"), std::string::npos) << c.name << "\n" << listed;
    // The first and the last hit being the same means the name stands there once, so settling the
    // move added no second line.
    EXPECT_EQ(listed.find("OLD.ZIP"), listed.rfind("OLD.ZIP")) << c.name << "\n" << listed;
  }
#endif
}

TEST(Runs, CaseFoldingFileSystem) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folds case itself; its own tests cover it";
#else
  vfatmount vfat;
  if (vfat.root.empty()) GTEST_SKIP() << vfat.why;
  const std::string& root = vfat.root;
  // One file found under two spellings is one entry; deathrow, holding old.zip,
  // takes in no OLD.ZIP.
  simpleboard(root, "DR/ 0\r\nA/ 3\r\n",
              std::string(kMarker) + "X.ZIP [ 3] upper\r\nx.zip [ 1] lower\r\n" +
                  "OLD.ZIP [ ] old\r\nNEW.ZIP [ ] new\r\n");
  for (const char* name : {"A/X.ZIP", "A/OLD.ZIP", "A/NEW.ZIP"}) {
    writefile(root + name, std::string(2048, 'z'));
  }
  testing_board::setage(root + "A/OLD.ZIP", 100);
  writefile(root + "DR/old.zip", "held");
  // Deathrow's line spells the file OLD.ZIP while the disk says old.zip. On this file system both
  // name the same file, so the line is kept as its entry.
  writefile(root + "DR/FILES.BBS", kDeathrowMarker + std::string("OLD.ZIP [ ] the held one\r\n"));
  int status = -1;
  const std::string transcript = runonce(root, status);
  // The refused move alone makes the status 1. The duplicate line is just skipped and would not
  // have.
  EXPECT_EQ(status, 1) << transcript;
  EXPECT_NE(transcript.find("   duplicate <x.zip> - line skipped\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("   moving file <OLD.ZIP> - deathrow already holds <old.zip>!\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(entryblock(readfile(root + "A/FILES.BBS")),
            "OLD.ZIP      [ ] old\r\nX.ZIP        [3] upper\r\n");
  // Deathrow's listing keeps the held file's line and gains the one for NEW.ZIP, but none for the
  // OLD.ZIP that did not arrive.
  EXPECT_NE(readfile(root + "DR/FILES.BBS")
                .find("\r\n\r\nOLD.ZIP      [ ] the held one\r\nNEW.ZIP      [ ] new\r\n"),
            std::string::npos);
  EXPECT_EQ(readfile(root + "DR/old.zip"), "held");
  EXPECT_TRUE(testing_board::exists(root + "A/OLD.ZIP"));
#endif
}

TEST(Runs, FailedReplacementSaysWhatIsThere) {
  std::string out;
  if (!candelay()) GTEST_SKIP() << "strace cannot delay system calls here";
  static const struct {
    const char* name;
    // The first renameat is the one that puts the new listing in place, and it is made to fail. In
    // the later cases the linkat that makes the backup also returns three seconds late, which
    // leaves time for `change`.
    const char* strace;  // what strace does to the run
    const char* change;  // done meanwhile
    const char* said;
    // Null stands for the listing as it was before the run, whether it never left or was put back
    // from the backup.
    const char* after = nullptr;  // FILES.BBS afterwards; null: the old listing
  } cases[] = {
      {"the old listing stays", "-e inject=renameat:error=EIO:when=1", "true",
       "   error replacing <A/FILES.BBS>: Input/output error - listing left as it was\n"},
      // Put there by the board software while the backup link is made: it stays.
      {"a listing put there meanwhile is left alone",
       "-e inject=renameat:error=EIO:when=1 -e inject=linkat:delay_exit=3000000:when=1",
       "printf 'THEIRS.ZIP x\\r\\n' > A/new && mv A/new A/FILES.BBS",
       "   error replacing <A/FILES.BBS>: Input/output error - it holds a listing put there "
       "meanwhile, left as it is\n",
       "THEIRS.ZIP x\r\n"},
      // Removed while the backup link is made; the pass puts the old one back.
      {"a listing gone meanwhile comes back from FILES.BAK",
       "-e inject=renameat:error=EIO:when=1 -e inject=linkat:delay_exit=3000000:when=1",
       "rm A/FILES.BBS",
       "   error replacing <A/FILES.BBS>: Input/output error - the old listing is back from "
       "FILES.BAK\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    const std::string old = std::string(kMarker) + "OLD.ZIP [ ] old\r\n";
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", old);
    writefile(board.path + "A/OLD.ZIP", "old");
    // The leak checker cannot work under a tracer; a sanitizer build runs without it.
    const std::string cmd =
        std::string("{ ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null ") + c.strace + " '" +
        kExe + "' > run.log; echo $? > status; } & sleep 1; " + c.change + "; wait";
    testing_board::runin(board.path, "{ " + cmd + "; }", out);
    const std::string transcript = readfile(board.path + "run.log");
    EXPECT_NE(transcript.find(c.said), std::string::npos) << c.name << "\n" << transcript;
    // In none of the cases may the pass's own new listing be there, nor the name be empty: it is
    // either the old listing or the one somebody else put there.
    EXPECT_EQ(readfile(board.path + "A/FILES.BBS"), c.after ? c.after : old) << c.name;
    // The run is started in the background, so its status reaches the test through this file.
    EXPECT_EQ(readfile(board.path + "status"), "1\n") << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "A/AREACULL.$$$")) << c.name;
  }
}

TEST(Runs, ConcurrentRunsTakeTurns) {
  // Two boards alike: one gets two runs started at once, the other two in a row.
  testing_board::scratch together(".");
  testing_board::scratch inturn(".");
  // Both boards are filled by the same loop, so a difference between them afterwards can come only
  // from how the runs were started.
  for (const std::string& root : {together.path, inturn.path}) {
    std::string listing = kMarker;
    for (int i = 0; i < 40; ++i) {
      const std::string name = "F" + std::to_string(i) + ".ZIP";
      listing += name + " file " + std::to_string(i) + "\r\n";
      writefile(root + "A/" + name, "");
    }
    simpleboard(root, "DR/ 30\r\nA/ 60\r\n", listing);
    for (int i = 0; i < 40; ++i) {
      const std::string path = root + "A/F" + std::to_string(i) + ".ZIP";
      writefile(path, std::string(4096, 'x'));
      // Each file has an age of its own, so the order of the cull is settled and does not depend
      // on how ties would fall.
      testing_board::setage(path, 10 + i);
    }
  }
  std::string out;
  const std::string exe = "'" + kExe + "'";
  // Each subshell writes its program's status to a file, since wait without arguments does not
  // pass on the statuses of the runs it waited for.
  ASSERT_EQ(testing_board::runin(together.path,
                                 "{ (" + exe + " > one.log; echo $? > one) & (" + exe +
                                     " > two.log; echo $? > two) & wait; }",
                                 out),
            0);
  ASSERT_EQ(testing_board::runin(
                inturn.path,
                exe + " > one.log; echo $? > one; " + exe + " > two.log; echo $? > two", out),
            0);
  EXPECT_EQ(readfile(together.path + "one"), "0\n");
  EXPECT_EQ(readfile(together.path + "two"), "0\n");
  // The trees can be compared whole because the logs and status files have the same names on both
  // boards.
  EXPECT_EQ(treeof(together.path), treeof(inturn.path));
  for (const char* f : {"A/FILES.BBS", "A/FILES.BAK", "DR/FILES.BBS", "DR/FILES.BAK"}) {
    EXPECT_EQ(readfile(together.path + f), readfile(inturn.path + f)) << f;
  }
  // Either run may have gone first; between them they printed what two in a row do,
  // but for the second saying it waited.
  const std::regex waited(
      "   waiting for the run that holds <CONFIG.AC>'s lock\n"
      "   lock taken after [0-9]+ s\n");
  std::string a = readfile(together.path + "one.log"), b = readfile(together.path + "two.log");
  // At most one run can have waited for the other. Neither has to: on a quick machine the first
  // may be done before the second asks for the lock.
  EXPECT_FALSE(std::regex_search(a, waited) && std::regex_search(b, waited)) << a << "\n--\n" << b;
  a = std::regex_replace(a, waited, "");
  b = std::regex_replace(b, waited, "");
  const std::string first = readfile(inturn.path + "one.log");
  const std::string second = readfile(inturn.path + "two.log");
  // The logs have to match as a pair. Two runs that both printed what the first in a row prints
  // would have worked on the same state at once.
  EXPECT_TRUE((a == first && b == second) || (a == second && b == first)) << a << "\n--\n" << b;
}
#endif

// A listing or an upload with a second name may be any file of the machine, linked
// into the board by its user: never read into a listing, written through or stamped.
// The program's own backup link, left by a run stopped while replacing, is no such.
TEST(Runs, NothingWithASecondNameIsReadOrWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "made with ln";
#else
  enum linked_t { arealisting, deathrowlisting, upload, ownbackup };
  static const struct {
    const char* name;
    linked_t linked;
    const char* args;
    int status;
    const char* said;
  } cases[] = {
      {"the area's listing", arealisting, "", 1,
       "<A/FILES.BBS> cannot be opened: it has another name too (a hard link)!!!\n"},
      {"the area's listing, adopted", arealisting, " --adopt", 1,
       "it has another name too (a hard link)"},
      {"deathrow's listing", deathrowlisting, "", 1,
       "   <DR/FILES.BBS> cannot be opened: it has another name too (a hard link)!!!\n"},
      {"deathrow's listing, rescued from", deathrowlisting, " --rescue OLD.ZIP A/", 1,
       "it has another name too (a hard link)"},
      {"an upload stamped", upload, "", 0, "   moving file <OLD.ZIP> - done\n"},
      {"the listing and its own backup", ownbackup, "", 0, "   moving file <OLD.ZIP> - done\n"},
  };
  // Shaped like an entry line, so a program that did read it would carry the words into a listing,
  // where the search at the end finds them.
  const std::string secret = "SECRET.TXT   the machine's own words\r\n";
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 3\r\n",
                std::string(kMarker) + "OLD.ZIP [ ] old\r\n" + kUploads + "NEW.ZIP [ ] new\r\n");
    // touchdate 1
    writefile(board.path + "CONFIG.AC",
              "0\r\n[ ]\r\nNAME\r\n1\r\n5\r\nreport.txt\r\nDR/ 0\r\nA/ 3\r\n");
    writefile(board.path + "DR/FILES.BBS",
              std::string(kDeathrowMarker) + "OLD.ZIP [ ] rescued\r\n");
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    testing_board::setage(board.path + "A/OLD.ZIP", 300);
    // Deathrow's stands for a file that passes for a deathrow listing.
    writefile(board.path + "OUTSIDE", c.linked == upload            ? std::string(2048, 'n')
                                      : c.linked == deathrowlisting ? kDeathrowMarker + secret
                                                                    : secret);
    // An old date, so that a stamp through the linked upload changes it visibly.
    testing_board::setage(board.path + "OUTSIDE", 200);
    const std::string target = c.linked == arealisting       ? "A/FILES.BBS"
                               : c.linked == deathrowlisting ? "DR/FILES.BBS"
                               : c.linked == upload          ? "A/NEW.ZIP"
                                                             : "A/FILES.BAK";
    std::string out;
    if (c.linked == ownbackup) {
      // The state that a stopped run leaves: FILES.BBS and FILES.BAK are two names of one file,
      // both inside the area. The listing then has a second name too, yet the run has to accept it
      // and finish.
      ASSERT_EQ(testing_board::runin(board.path, "ln A/FILES.BBS A/FILES.BAK", out), 0) << out;
      writefile(board.path + "A/NEW.ZIP", std::string(2048, 'n'));
    } else {
      // When the upload is the linked file, NEW.ZIP is made by the link below and must not be
      // written here.
      if (c.linked != upload) writefile(board.path + "A/NEW.ZIP", std::string(2048, 'n'));
      // ln does not replace an existing file, so the name is freed first.
      ASSERT_EQ(
          testing_board::runin(board.path, "rm -f " + target + " && ln OUTSIDE " + target, out), 0)
          << out;
    }
    // Recorded after the link is made and just before the run, so that the comparison covers the
    // run alone.
    const std::string outside = readfile(board.path + "OUTSIDE");
    const std::int64_t dated = testing_board::mtimeof(board.path + "OUTSIDE");
    const int status = testing_board::runin(board.path, testing_board::quote(kExe) + c.args, out);
    EXPECT_EQ(status, c.status) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    // No link leads outside in this case, and OUTSIDE is not part of what it tests.
    if (c.linked == ownbackup) continue;
    EXPECT_EQ(readfile(board.path + "OUTSIDE"), outside) << c.name;
    EXPECT_EQ(testing_board::mtimeof(board.path + "OUTSIDE"), dated) << c.name;
    for (const std::string& p : testing_board::listtree(board.path)) {
      // These two are the same file under both names and hold the words rightly. Anywhere else, a
      // backup or a work file included, they would mean that the listing had been read and copied.
      if (p == "OUTSIDE" || p == target) continue;
      EXPECT_EQ(readfile(board.path + p).find("the machine's own words"), std::string::npos)
          << c.name << ": " << p;
    }
  }
#endif
}

// A listing larger than a listing may be (a sparse file costs its maker nothing) is
// never read: each pass that meets it ends with the reason, in little memory.
TEST(Runs, ListingsTooLargeAreNotRead) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs truncate and ulimit -v, which a sanitizer's reservations exceed";
#else
  static const struct {
    const char* name;
    const char* huge;  // the listing made a sparse 1 GiB
    const char* args;
    int status;
    const char* said;
  } cases[] = {
      {"the area's", "A/FILES.BBS", "", 1,
       "   error reading <A/FILES.BBS>: it is larger than the 64 MiB a listing may hold - "
       "listing left as it was\n"},
      {"deathrow's, appended to", "DR/FILES.BBS", "", 1,
       "   moving file <OLD.ZIP> - error writing <DR/FILES.BBS>: it is larger than the 64 MiB a "
       "listing may hold!\n"},
      {"the area's, adopted", "A/FILES.BBS", " --adopt", 1, "it is larger than the 64 MiB"},
      {"deathrow's, rescued from", "DR/FILES.BBS", " --rescue OLD.ZIP A/", 1,
       "it is larger than the 64 MiB"},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    // OLD.ZIP has 4 Kb against a limit of 1, so the run would move it if it could use the
    // listings. Its staying in A is checked at the end for each case.
    simpleboard(board.path, "DR/ 0\r\nA/ 1\r\n", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
    writefile(board.path + "DR/FILES.BBS", std::string(kDeathrowMarker));
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    std::string out;
    // The listing is lengthened and not replaced: it still begins with the proper marker, so its
    // size is the only thing wrong with it.
    ASSERT_EQ(testing_board::runin(board.path, std::string("truncate -s 1G ") + c.huge, out), 0);
    // 300000 KiB are about 293 MiB, well below the 1 GiB of the listing. A program that tried to
    // read all of it would fail for want of memory and say something else.
    const int status = testing_board::runin(
        board.path, "ulimit -v 300000 && " + testing_board::quote(kExe) + c.args, out);
    EXPECT_EQ(status, c.status) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    // Still its full length, so the listing was neither cut nor replaced by a shorter one.
    EXPECT_EQ(std::filesystem::file_size(board.path + c.huge), std::uintmax_t{1} << 30) << c.name;
    EXPECT_TRUE(testing_board::exists(board.path + "A/OLD.ZIP")) << c.name;
  }
  // Within the bound: lines too many for its size, and a name longer than any file's.
  static const struct {
    const char* name;
    // The first is 20 MiB of line ends, below the 64 MiB but some 21 million lines, each of which
    // would need room of its own. The second is a single word of 2 MiB, which the message shows by
    // its first 1024 letters and three dots.
    std::string lines;
    int status;
    std::string said;
  } within[] = {
      {"lines of a few bytes each", std::string(20u << 20, '\n'), 1,
       "   error reading <A/FILES.BBS>: it holds more lines than a listing of its size is given "
       "room for - listing left as it was\n"},
      {"a name longer than any file's", std::string(2u << 20, 'N') + " [ ] x\r\n", 0,
       "   missing <" + std::string(1024, 'N') + "...> - line skipped\n"},
  };
  for (const auto& c : within) {
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 0\r\n", std::string(kMarker) + c.lines);
    std::string out;
    const int status =
        testing_board::runin(board.path, "ulimit -v 300000 && " + testing_board::quote(kExe), out);
    EXPECT_EQ(status, c.status) << c.name << "\n" << out.substr(0, 2000);
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out.substr(0, 2000);
    // Bounds the whole output, so the 2 MiB name cannot reach the transcript through this or
    // another message.
    EXPECT_LT(out.size(), 8192u) << c.name;
  }
#endif
}

// A sparse file costs its maker nothing: moved across file systems its copy keeps its
// holes, the preview foresees the move without holding its bytes, and an identical
// sparse copy in deathrow is told by the data the two hold, not by reading terabytes.
TEST(Runs, SparseFilesCostWhatTheyHold) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs truncate and ulimit -v, which a sanitizer's reservations exceed";
#else
  testing_board::scratch far("/dev/shm");
  static const struct {
    const char* name;
    bool across;       // deathrow on another file system, or beside the area
    const char* size;  // the sparse file's length
    // The move then has nothing left to copy: the file in deathrow and its line count as the move
    // already made, and only the original goes.
    bool twin;         // deathrow holds its identical copy, listed with the very line
  } cases[] = {
      {"moved across file systems", true, "8G", false},
      {"an identical sparse copy in deathrow", false, "1T", true},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    std::string dr = "DR/";
    if (c.across) {
      if (far.path.empty() ||
          testing_board::deviceof(board.path) == testing_board::deviceof(far.path)) {
        GTEST_SKIP() << "no second file system here";
      }
      dr = far.path;
    }
    // A's limit of 1 Kb is far below the length of the file, so it is culled by its length and not
    // by the little it occupies.
    simpleboard(board.path, dr + " 0\r\nA/ 1\r\n",
                std::string(kMarker) + "BIG.ZIP [ ] the big one\r\n" + kUploads);
    writefile(board.path + "DR/FILES.BBS", "");
    const std::string drdir = c.across ? dr : board.path + dr;
    writefile(drdir + "FILES.BBS",
              kDeathrowMarker + std::string(c.twin ? "BIG.ZIP      [ ] the big one\r\n" : ""));
    std::string out;
    // Nine bytes of data and then a hole up to the full length. The date is set last, because
    // writing and truncating both set it to the present.
    const std::string make = "printf 'the start' > BIG.ZIP && truncate -s " + std::string(c.size) +
                             " BIG.ZIP && touch -d '400 days ago' BIG.ZIP";
    ASSERT_EQ(testing_board::runin(board.path + "A", make, out), 0) << out;
    if (c.twin) {
      // Dated from the area's file itself: "400 days ago" twice may fall a second apart.
      const std::string twin =
          "printf 'the start' > BIG.ZIP && truncate -s " + std::string(c.size) +
          " BIG.ZIP && touch -r " +
          testing_board::quote(std::filesystem::absolute(board.path + "A/BIG.ZIP").string()) +
          " BIG.ZIP";
      ASSERT_EQ(testing_board::runin(drdir, twin, out), 0) << out;
    }
    const std::int64_t dated = testing_board::mtimeof(board.path + "A/BIG.ZIP");
    // About 390 MiB of memory and two minutes. Holding 8 GiB goes beyond the first, and reading
    // through 1 TiB would go beyond the second.
    const std::string limited = "ulimit -v 400000 && timeout 120 ";
    // The preview goes first, while the file is still in A, and under the same bounds as the run.
    int status = testing_board::runin(board.path, limited + testing_board::quote(kPreview), out);
    EXPECT_EQ(status, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find("   would move <BIG.ZIP> to deathrow\n"), std::string::npos) << c.name;
    status = testing_board::runin(board.path, limited + testing_board::quote(kExe), out);
    EXPECT_EQ(status, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find("   moving file <BIG.ZIP> - done\n"), std::string::npos) << c.name;
    EXPECT_FALSE(testing_board::exists(board.path + "A/BIG.ZIP")) << c.name;
    struct stat st {};
    ASSERT_EQ(::stat((drdir + "BIG.ZIP").c_str(), &st), 0) << c.name;
    // st_blocks counts units of 512 bytes really allocated. Less than 1 MiB for a file of 8 GiB
    // shows that the holes were not filled with zeros on the way.
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << c.name << ": the copy is not sparse";
    EXPECT_EQ(testing_board::mtimeof(drdir + "BIG.ZIP"), dated) << c.name;
    // The first and the last hit agree, so the description is not in deathrow's listing twice,
    // even where the line had been there before the move.
    EXPECT_EQ(readfile(drdir + "FILES.BBS").find("the big one"),
              readfile(drdir + "FILES.BBS").rfind("the big one"))
        << c.name << ": listed twice";
  }
#endif
}

// Deathrow keeps its limit night after night, however much more than maxkill the areas
// send it: it deletes what arrived, oldest first, and maxkill files more.
TEST(Runs, DeathrowKeepsItsLimitNightAfterNight) {
  testing_board::scratch board(".");
  simpleboard(board.path, "DR/ 6\r\nA/ 4\r\nB/ 4\r\nC/ 4\r\n", "");
  // maxkill, the fifth line, is 2 here. Each night an area is over its 4 Kb and sends two files,
  // so six files of 2 Kb reach deathrow, 12 Kb against its limit of 6. Three of them have to go on
  // the first night, one more than maxkill alone would allow.
  writefile(board.path + "CONFIG.AC",
            "0\r\n[ ]\r\nNAME\r\n0\r\n2\r\nreport.txt\r\nDR/ 6\r\nA/ 4\r\nB/ 4\r\nC/ 4\r\n");
  for (const std::string area : {"A/", "B/", "C/"}) {
    testing_board::makedir(board.path + area);
    writefile(board.path + area + "FILES.BBS", std::string(kMarker) + kUploads);
  }
  for (int night = 0; night < 3; ++night) {
    // Tonight's uploads: four files an area, older than anything deathrow holds.
    for (const std::string area : {"A/", "B/", "C/"}) {
      std::string lines;
      for (int k = 0; k < 4; ++k) {
        const std::string name =
            area.substr(0, 1) + std::to_string(night) + std::to_string(k) + ".ZIP";
        writefile(board.path + area + name, std::string(2048, 'f'));
        // The file's name and age follow from the area, the night and k: in A/ on night 1 with k =
        // 2 it is A12.ZIP, 100 - 10 - 2 = 88 days old. Within an area no two files have the same
        // age.
        testing_board::setage(board.path + area + name, 100 - night * 10 - k);
        lines += name + " [ ] night " + std::to_string(night) + "\r\n";
      }
      // The listing a run leaves ends with the uploads marker, so text put behind it counts as new
      // uploads the next night.
      writefile(board.path + area + "FILES.BBS", readfile(board.path + area + "FILES.BBS") + lines);
    }
    int status = -1;
    const std::string out = runonce(board.path, status);
    EXPECT_EQ(status, 0) << out;
    const std::string dr = readfile(board.path + "DR/FILES.BBS");
    const std::size_t use = dr.find(" files use ");
    ASSERT_NE(use, std::string::npos) << dr;
    // " files use " has 11 characters, so the number starts right behind it; stoll stops at the
    // slash of a text such as 6/6Kb. From the second night six deletions are needed, because three
    // files are still there when six more arrive.
    EXPECT_LE(std::stoll(dr.substr(use + 11)), 6) << "night " << night << "\n" << out;
  }
}

}  // namespace
