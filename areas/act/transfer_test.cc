// Files moved into deathrow with their lines, across file systems too, or deleted.
#include "areas/act/transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/runwords.h"
#include "tests/board.h"

namespace {

using testing_board::capture;
using testing_board::exists;
using testing_board::readfile;
using testing_board::writefile;

// The entry of `name` with the facts a look-up in `dir` finds, where its file is.
entry_t entry(const std::string& name, const std::string& desc, const std::string& dir = "") {
  // One pool serves all calls and lives until the program ends, so text an entry refers to in it
  // is still there after the entry is returned.
  static textpool pool;
  entry_t e;
  settext(e, pool, name, desc, {});
  platform::fileinfo info;
  // An empty error code means the file was found. Without `dir`, or when the look-up fails, the
  // entry keeps its default facts. A test must set a file's bytes and age before it calls this,
  // since movefile and killfile check the name against these facts before they act.
  if (!dir.empty() && !platform::statpath(dir + name, info)) {
    e.mtime = info.mtime;
    e.bytes = info.length;
    e.fileid = info.index;
  }
  return e;
}

using testing_board::heldopen;

// Reads a listing back the way deathrow's pass does and returns its entry names.
std::vector<std::string> listednames(const std::string& path) {
  std::string bytes = readfile(path);
  platform::textreader r;
  platform::readfrom(r, bytes);
  config_t c;
  std::vector<std::string> names;
  std::string line, name, desc;
  std::int64_t n;
  while (platform::readline(r, line)) {
    parseentry(line, c, name, desc, n);
    // A line that parses to no name adds nothing. Names come back in listing order, and a name
    // listed twice comes back twice.
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Each case moves the same file onto a different end of listing. For "OLD.ZIP old" followed by two
// Ctrl-Zs, checkend cuts the 13 bytes back to 11 and finds no line end, so appendline writes CR LF
// and the new line together. Where the line is already last, alreadylast keeps it from being
// written again; an earlier one does not stop the append.
TEST(Transfer, MoveAppendsTheLine) {
  static const struct {
    const char* name;
    std::string before;  // deathrow's listing before the move
    std::string after;
  } cases[] = {
      {"empty listing", "", "TOOL.ZIP     [ 3] A tool\r\n"},
      {"whole last line", "OLD.ZIP      [  ] old\r\n",
       "OLD.ZIP      [  ] old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
      {"last line without end", "OLD.ZIP      [  ] old",
       "OLD.ZIP      [  ] old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
      {"ends with ctrl-z", "OLD.ZIP      [  ] old\r\n\x1a",
       "OLD.ZIP      [  ] old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
      {"ctrl-z after an open line", "OLD.ZIP old\x1a\x1a",
       "OLD.ZIP old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
      // A run stopped after writing the line and before moving the file.
      {"line already last", "OLD.ZIP old\r\nTOOL.ZIP     [ 3] A tool\r\n",
       "OLD.ZIP old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
      {"line earlier, not last", "TOOL.ZIP     [ 3] A tool\r\nOLD.ZIP old\r\n",
       "TOOL.ZIP     [ 3] A tool\r\nOLD.ZIP old\r\nTOOL.ZIP     [ 3] A tool\r\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    testing_board::makedir(dir.path + "area");
    testing_board::makedir(dir.path + "dr");
    writefile(dir.path + "area/TOOL.ZIP", "tool bytes");
    // The listing is written even when `before` is empty: openappend then finds a file and makes
    // none, which is why the expected text has no marker line.
    writefile(dir.path + "dr/FILES.BBS", c.before);
    appendlisting appendto;
    ASSERT_FALSE(openappend(heldopen(dir.path + "dr/"), "FILES.BBS", appendto, true)) << c.name;
    capture out(dir.path);
    runwords words;
    // This handle of deathrow is another than the one openappend was given. followname opens
    // FILES.BBS again through it, finds the same volume and index, and keeps the file already
    // open.
    bool moved = movefile(entry("TOOL.ZIP", "[ 3] A tool\n", dir.path + "area/"),
                          heldopen(dir.path + "area/"), heldopen(dir.path + "dr/"), appendto,
                          words) == move_t::done;
    EXPECT_EQ(out.done(), "   moving file <TOOL.ZIP> - done\n") << c.name;
    EXPECT_TRUE(moved) << c.name;
    EXPECT_FALSE(exists(dir.path + "area/TOOL.ZIP")) << c.name;
    EXPECT_EQ(readfile(dir.path + "dr/TOOL.ZIP"), "tool bytes") << c.name;
    EXPECT_EQ(readfile(dir.path + "dr/FILES.BBS"), c.after) << c.name;
    // Reading the listing back shows that the new line stands as an entry of its own, neither
    // swallowed by an open line before it nor hidden behind a Ctrl-Z.
    std::vector<std::string> names = listednames(dir.path + "dr/FILES.BBS");
    ASSERT_FALSE(names.empty()) << c.name;
    EXPECT_EQ(names.back(), "TOOL.ZIP") << c.name;
  }
}

// Deathrow's listing put anew in its place after the pass opened it (its user
// rewriting it): the line goes into the listing its name holds, not the old file.
TEST(Transfer, MoveAppendsToTheListingItsNameHolds) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows replaces no file that is open";
#endif
  testing_board::scratch dir;
  testing_board::makedir(dir.path + "area");
  testing_board::makedir(dir.path + "dr");
  writefile(dir.path + "area/TOOL.ZIP", "tool bytes");
  writefile(dir.path + "dr/FILES.BBS", "OLD.ZIP      [  ] old\r\n");
  const vfs::dirhandle dr = heldopen(dir.path + "dr/");
  appendlisting appendto;
  ASSERT_FALSE(openappend(dr, "FILES.BBS", appendto, true));
  writefile(dir.path + "dr/NEW.BBS", "OLD.ZIP      [ 1] old, counted\r\n");
  // This has to come after openappend, so that `appendto` still holds the old file while the name
  // leads to the new one. followname then sees another index, takes the new file and clears
  // `checked`, so that its end is examined afresh.
  ASSERT_FALSE(platform::renamereplace(dir.path + "dr/NEW.BBS", dir.path + "dr/FILES.BBS"));
  capture out(dir.path);
  runwords words;
  EXPECT_EQ(movefile(entry("TOOL.ZIP", "[ 3] A tool\n", dir.path + "area/"),
                     heldopen(dir.path + "area/"), dr, appendto, words),
            move_t::done);
  EXPECT_EQ(out.done(), "   moving file <TOOL.ZIP> - done\n");
  EXPECT_EQ(readfile(dir.path + "dr/FILES.BBS"),
            "OLD.ZIP      [ 1] old, counted\r\nTOOL.ZIP     [ 3] A tool\r\n");
}

// A twin in another case is refused before any line is written. In the other rows the rename finds
// the name taken, and identical() decides with the listing whether an earlier move is to be
// finished. If its line is last, nothing was appended and the original is removed. If it stands
// earlier, holdsbefore finds it, the line just added is cut off, and the original is removed.
TEST(Transfer, NameAlreadyInDeathrow) {
  static const struct {
    const char* name;
    // "old" and "new" are both three bytes long, so at equal age nothing but comparing the data
    // tells them apart. Null puts no second file in place: the area itself then plays deathrow.
    const char* bytes;    // of the file already in deathrow
    // Six days against five is 86400 seconds apart, far more than the two seconds identical()
    // allows on FAT.
    int days;             // its age; the area's file is 5 days old
    // "./area/" leads back to the area, so source and target are one file. identical() must say no
    // there, or the move would delete the sole copy as if it were a spare.
    const char* newdir;   // deathrow as the move names it
    const char* listing;  // deathrow's listing before
    bool moved;
    const char* after;              // deathrow's listing after
    // Rows that leave this out get TOOL.ZIP.
    const char* held = "TOOL.ZIP";  // the name of the file in deathrow
  } cases[] = {
      // A name in another case is taken too: no file system makes one file of two.
      {"the name in another case", "old", 5, "dr/", "tool.zip     [ 1] old\r\n", false,
       "tool.zip     [ 1] old\r\n", "tool.zip"},
      {"other bytes", "old", 5, "dr/", "TOOL.ZIP     [ 1] old\r\n", false,
       "TOOL.ZIP     [ 1] old\r\n"},
      {"same bytes, other date", "new", 6, "dr/", "TOOL.ZIP     [ 1] old\r\n", false,
       "TOOL.ZIP     [ 1] old\r\n"},
      // The whole copy of a move across file systems that was stopped before the
      // original could be removed: the move is finished, and its line, already
      // there, is not added twice.
      {"identical copy, its line last", "new", 5, "dr/", "OTHER.ZIP x\r\nTOOL.ZIP     [ 3] new\r\n",
       true, "OTHER.ZIP x\r\nTOOL.ZIP     [ 3] new\r\n"},
      {"identical copy, its line earlier", "new", 5, "dr/",
       "TOOL.ZIP     [ 3] new\r\nOTHER.ZIP x\r\n", true,
       "TOOL.ZIP     [ 3] new\r\nOTHER.ZIP x\r\n"},
      // The same upload culled from another area: its file and line stay.
      {"identical copy, another line", "new", 5, "dr/", "TOOL.ZIP     [ 1] old\r\n", false,
       "TOOL.ZIP     [ 1] old\r\n"},
      {"identical copy, not listed", "new", 5, "dr/", "OTHER.ZIP x\r\n", false, "OTHER.ZIP x\r\n"},
      {"identical copy, its line inside another", "new", 5, "dr/", "XTOOL.ZIP     [ 3] new\r\n",
       false, "XTOOL.ZIP     [ 3] new\r\n"},
      {"the same file named two ways", nullptr, 5, "./area/", "TOOL.ZIP     [ 1] old\r\n", false,
       "TOOL.ZIP     [ 1] old\r\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    testing_board::makedir(dir.path + "area");
    testing_board::makedir(dir.path + "dr");
    writefile(dir.path + "area/TOOL.ZIP", "new");
    testing_board::setage(dir.path + "area/TOOL.ZIP", 5);
    const std::string held = dir.path + "dr/" + c.held;
    if (c.bytes) {
      writefile(held, c.bytes);
      testing_board::setage(held, c.days);
    }
    // The listing lies in whichever directory plays deathrow, because followname looks its name up
    // there during the move.
    const std::string listing = c.bytes ? dir.path + "dr/FILES.BBS" : dir.path + "area/FILES.BBS";
    writefile(listing, c.listing);
    appendlisting appendto;
    // Nine is the length of "FILES.BBS"; cutting it off leaves the directory with its closing
    // slash.
    ASSERT_FALSE(
        openappend(heldopen(listing.substr(0, listing.size() - 9)), "FILES.BBS", appendto, true));
    capture out(dir.path);
    runwords words;
    bool moved =
        movefile(entry("TOOL.ZIP", "[ 3] new\n", dir.path + "area/"), heldopen(dir.path + "area/"),
                 heldopen(dir.path + c.newdir), appendto, words) == move_t::done;
    const std::string said = out.done();
    EXPECT_EQ(moved, c.moved) << c.name;
    // A refused move must leave the listing byte for byte as it was, including where a line had
    // been appended and was cut off again.
    EXPECT_EQ(readfile(listing), c.after) << c.name;
    if (c.moved) {
      EXPECT_EQ(said, "   moving file <TOOL.ZIP> - done\n") << c.name;
      EXPECT_FALSE(exists(dir.path + "area/TOOL.ZIP")) << c.name;
    } else {
      // The name told is the one deathrow holds: the twin tool.zip in the first row, the entry's
      // own name in the others.
      EXPECT_EQ(said, "   moving file <TOOL.ZIP> - deathrow already holds <" + std::string(c.held) +
                          ">!\n")
          << c.name;
      EXPECT_EQ(readfile(dir.path + "area/TOOL.ZIP"), "new") << c.name;
    }
    if (c.bytes) {
      EXPECT_EQ(readfile(held), c.bytes) << c.name;
    }
  }
}

TEST(Transfer, MoveAcrossFileSystems) {
  testing_board::scratch here(".");
  testing_board::scratch there("/dev/shm");
  // The move takes the copying path only if a rename between the two directories fails as crossing
  // devices, so one shared device would test nothing new.
  if (there.path.empty() ||
      testing_board::deviceof(here.path) == testing_board::deviceof(there.path)) {
    GTEST_SKIP() << "no second file system to move across";
  }
  writefile(here.path + "BIG.ZIP", std::string(100000, 'b'));
  // With an age of 77 days, a copy stamped with the time of copying would show up in the date
  // check below.
  testing_board::setage(here.path + "BIG.ZIP", 77);
  // Read now, because the original is gone after the move.
  const std::int64_t mtime = testing_board::mtimeof(here.path + "BIG.ZIP");
  appendlisting appendto;
  // There is no listing here yet, so openappend makes one, and the marker line comes before the
  // entry in the text expected at the end.
  ASSERT_FALSE(openappend(heldopen(there.path), "FILES.BBS", appendto, true));
  capture out(here.path);
  runwords words;
  bool moved = movefile(entry("BIG.ZIP", "[  ] big\n", here.path), heldopen(here.path),
                        heldopen(there.path), appendto, words) == move_t::done;
  EXPECT_EQ(out.done(), "   moving file <BIG.ZIP> - done\n");
  EXPECT_TRUE(moved);
  EXPECT_FALSE(exists(here.path + "BIG.ZIP"));
  EXPECT_EQ(readfile(there.path + "BIG.ZIP"), std::string(100000, 'b'));
  // The date matters beyond looks: identical() recognises the copy of a stopped move only if its
  // date matches the original's.
  EXPECT_EQ(testing_board::mtimeof(there.path + "BIG.ZIP"), mtime);
  EXPECT_FALSE(exists(there.path + "AREACULL.MV$"));
  EXPECT_EQ(readfile(there.path + "FILES.BBS"),
            std::string(platform::dostext(deathrowmarkerline())) + "BIG.ZIP      [  ] big\r\n");
}

TEST(Transfer, Kill) {
  testing_board::scratch dir;
  writefile(dir.path + "OLD.ZIP", "x");
  capture out(dir.path);
  runwords words;
  EXPECT_EQ(killfile(entry("OLD.ZIP", "[  ]\n", dir.path), heldopen(dir.path), words),
            move_t::done);
  // The wording is compared exactly, and a deletion ends in "-done." where a move ends in " -
  // done".
  EXPECT_EQ(out.done(), "   killing file <OLD.ZIP> -done.\n");
  EXPECT_FALSE(exists(dir.path + "OLD.ZIP"));
}

// What the board's user or software may put at a name between its look-up and its
// move or deletion: nothing is moved or deleted on the old answer.
TEST(Transfer, ActsOnlyOnTheFileLookedUp) {
  enum swap_t { removed, fresh, longer, link, pipe, directory };
  static const struct {
    const char* name;
    swap_t swap;
    move_t how;
    bool listed;  // the swapped name must still be there afterwards
  } cases[] = {
      {"removed", removed, move_t::gone, false},
      {"a fresh upload of the name", fresh, move_t::other, true},
      {"the same file grown", longer, move_t::other, true},
#ifndef _WIN32
      {"a link to another file", link, move_t::other, true},
      {"a pipe", pipe, move_t::other, true},
#endif
      {"a directory", directory, move_t::other, true},
  };
  for (const auto& c : cases) {
    // Each swap is tried with both calls, since movefile and killfile each run stillthere before
    // they act.
    for (const bool kill : {false, true}) {
      const std::string what = std::string(c.name) + (kill ? ", deleted" : ", moved");
      testing_board::scratch dir;
      testing_board::makedir(dir.path + "area");
      testing_board::makedir(dir.path + "dr");
      // killfile works on deathrow's directory and movefile on the area's, so the file starts out
      // where the call will look.
      const std::string area = dir.path + (kill ? "dr/" : "area/");
      writefile(area + "OLD.ZIP", "old bytes");
      testing_board::setage(area + "OLD.ZIP", 400);
      writefile(dir.path + "OUTSIDE", "not the board's");
      // Taken before the swap, so that the entry carries the facts of the file that is about to be
      // replaced.
      const entry_t e = entry("OLD.ZIP", "[  ] old\n", area);
      const std::string p = area + "OLD.ZIP";
      std::string said;
      switch (c.swap) {
        case removed:
          platform::removefile(p);
          break;
        case fresh:
          platform::removefile(p);
          // The new bytes are as many as the old, nine, so the length gives nothing away; the date
          // does, being now instead of 400 days ago.
          writefile(p, "new bytes");
          break;
        case longer:
          writefile(p, "old bytes and more");
          // The age is set back to 400 days, so the date agrees again and the length, 18 bytes
          // against 9, has to tell.
          testing_board::setage(p, 400);
          break;
        // Opening a pipe for plain reading can wait for a writer that does not come, so a check
        // that did so would hang here.
        case link:
        case pipe:
          platform::removefile(p);
          ASSERT_EQ(
              testing_board::runin(
                  dir.path,
                  (c.swap == link ? "ln -s " + testing_board::quote(dir.path + "OUTSIDE") + " "
                                  : std::string("mkfifo ")) +
                      testing_board::quote(p),
                  said),
              0)
              << what << said;
          break;
        case directory:
          platform::removefile(p);
          testing_board::makedir(p);
          break;
      }
      appendlisting appendto;
      ASSERT_FALSE(openappend(heldopen(dir.path + "dr/"), "FILES.BBS", appendto, true)) << what;
      capture out(dir.path);
      runwords words;
      const move_t how = kill ? killfile(e, heldopen(dir.path + "dr/"), words)
                              : movefile(e, heldopen(dir.path + "area/"),
                                         heldopen(dir.path + "dr/"), appendto, words);
      EXPECT_EQ(how, c.how) << what;
      EXPECT_EQ(out.done(),
                c.how == move_t::gone
                    ? "   missing <OLD.ZIP> - line skipped\n"
                    : "   <" + p + "> changed since it was looked up - left where it is\n")
          << what;
      platform::fileinfo info;
      // For the link this holds whether or not the look-up follows it, as OUTSIDE exists too.
      EXPECT_EQ(platform::statpath(p, info).value() == 0, c.listed) << what;
      // After a deletion case `p` is itself dr/OLD.ZIP, so these checks fit moves alone. The bare
      // marker line shows that the move was refused before appendline ran.
      if (!kill) {
        EXPECT_FALSE(exists(dir.path + "dr/OLD.ZIP")) << what;
        EXPECT_EQ(readfile(dir.path + "dr/FILES.BBS"), platform::dostext(deathrowmarkerline()))
            << what;
      }
      EXPECT_EQ(readfile(dir.path + "OUTSIDE"), "not the board's") << what;
    }
  }
}

}  // namespace
