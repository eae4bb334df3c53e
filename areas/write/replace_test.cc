// A new listing put in place, what is left after a failure, and uploads meanwhile.
#include "areas/write/replace.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/board.h"

namespace {

using testing_board::readfile;
using testing_board::writefile;

// Each case lays out FILES.BBS and FILES.BAK as a failed replacement might leave them, with "old"
// as the bytes the pass read and "new" as the listing it made. The outcome and the bytes on disk
// are both checked, since afterfailure may itself put the old listing back.
TEST(Replace, WhatIsLeftAfterAFailure) {
  static const struct {
    const char* name;
    const char* bbs;  // FILES.BBS before the look; null: absent
    const char* bak;
    place_t want;
    // "<missing>" is what readfile gives for an absent file.
    const char* after;  // FILES.BBS afterwards
  } cases[] = {
      {"the old listing is there", "old", "older", place_t::old, "old"},
      {"the new listing is there", "new", "old", place_t::fresh, "new"},
      {"another of the new one's length", "wen", "old", place_t::other, "wen"},
      {"gone, the backup holds the old one", nullptr, "old", place_t::restored, "old"},
      {"another listing put there meanwhile stays", "theirs", "old", place_t::other, "theirs"},
      {"gone, no backup", nullptr, nullptr, place_t::neither, "<missing>"},
      {"gone, the backup is older", nullptr, "older", place_t::neither, "<missing>"},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    if (c.bbs) writefile(dir.path + "FILES.BBS", c.bbs);
    if (c.bak) writefile(dir.path + "FILES.BAK", c.bak);
    const vfs::dirhandle held = testing_board::heldopen(dir.path);
    madelisting_t made;
    // Three bytes never fill a word of eight, so "new" is told by its length and the unfinished
    // word alone; "wen" has the same length and must fail on the hash.
    made.add("ne");
    made.add("w");
    EXPECT_EQ(afterfailure(held, "FILES.BBS", "old", made), c.want) << c.name;
    EXPECT_EQ(readfile(dir.path + "FILES.BBS"), c.after) << c.name;
    // Bringing the old listing back goes through a temporary copy that is renamed, so no outcome
    // may leave one behind.
    EXPECT_FALSE(testing_board::exists(dir.path + "AREACULL.$$$")) << c.name;
  }
}

// listingnow is called without `read`, so the bytes alone decide here; a rewrite of the same bytes
// is not covered.
TEST(Replace, ListingChangedSinceRead) {
  // A listing longer than what is compared at a time, too.
  const std::string big = std::string(100000, 'x') + "\r\n";
  std::string bigchanged = big;
  // Pieces of 16384 bytes are compared, so offset 70000 lies in the fifth (65536 to 81919), behind
  // four that match.
  bigchanged[70000] = 'y';
  const struct {
    const char* name;
    std::string seen;
    std::string now;
    listingstate_t want;
    // Empty for a changed listing too: "read cut mid-line" first gathers " [1]\r\n", which is
    // dropped once `seen` turns out to end without a line end.
    std::string extra;
  } cases[] = {
      {"unchanged", "A\r\nB\r\n", "A\r\nB\r\n", listingstate_t::same, ""},
      {"an upload appended", "A\r\nB\r\n", "A\r\nB\r\nNEW.ZIP n\r\n", listingstate_t::appended,
       "NEW.ZIP n\r\n"},
      {"rewritten", "A\r\nB\r\n", "A\r\nC\r\n", listingstate_t::changed, ""},
      {"shortened", "A\r\nB\r\n", "A\r\n", listingstate_t::changed, ""},
      {"long, unchanged", big, big, listingstate_t::same, ""},
      {"long, appended", big, big + "NEW.ZIP n\r\n", listingstate_t::appended, "NEW.ZIP n\r\n"},
      {"long, changed far in", big, bigchanged + "NEW.ZIP n\r\n", listingstate_t::changed, ""},
      {"long, shortened", big, big.substr(0, 80000), listingstate_t::changed, ""},
      {"long, appended a lot", "A\r\n", "A\r\n" + big, listingstate_t::appended, big},
      // Read while the board software rewrote it in place: the rest is no upload.
      {"read cut mid-line", "A\r\nB", "A\r\nB [1]\r\n", listingstate_t::changed, ""},
      {"read cut above the uploads marker", " --- AreaCull\r\nA\r\n",
       " --- AreaCull\r\nA\r\nB\r\n\r\n *** Today's Uploads ***\r\nNEW.ZIP n\r\n",
       listingstate_t::changed, ""},
      {"read cut above the marker line", "HEAD\r\n", "HEAD\r\n --- AreaCull\r\nA\r\n",
       listingstate_t::changed, ""},
      {"an upload behind a Ctrl-Z", "A\r\n\x1a", "A\r\n\x1aNEW.ZIP n\r\n", listingstate_t::appended,
       "NEW.ZIP n\r\n"},
      {"an upload in LF alone", "A\n", "A\nNEW.ZIP n\n", listingstate_t::appended, "NEW.ZIP n\n"},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    writefile(dir.path + "FILES.BBS", c.now);
    std::string extra;
    const vfs::dirhandle held = testing_board::heldopen(dir.path);
    EXPECT_EQ(listingnow(held, "FILES.BBS", c.seen, extra), c.want) << c.name;
    EXPECT_EQ(extra, c.extra) << c.name;
  }
}

}  // namespace

// A new listing told again by its length and hash: the same bytes in any pieces, and
// no other bytes of that length.
TEST(MadeListing, TellsTheSameBytesInAnyPieces) {
  // 52 bytes: six whole words and four bytes left over, so the unfinished word counts in the sum.
  const std::string text = "F1.ZIP [ ] one\r\nF2.ZIP [ ] two, with a longer line\r\n";
  static const struct {
    const char* name;
    // Offsets into the text, never falling, as `cut - at` is unsigned; a repeated one adds an
    // empty piece.
    std::vector<std::size_t> cuts;  // where the pieces end
    // As long as the text, or the length would reject it before the hash is compared.
    std::string other;              // bytes that must not be told as it
  } cases[] = {
      {"whole", {}, "F1.ZIP [ ] one\r\nF2.ZIP [ ] two, with a longer linE\r\n"},
      {"a byte at a time at first", {1, 2, 3, 4, 5, 6, 7, 8, 9}, std::string(text.size(), 'x')},
      {"pieces across words", {3, 11, 12, 29, 40}, "G1.ZIP [ ] one\r\nF2.ZIP [ ] two, with a longer line\r\n"},
      {"an empty piece", {0, 0, 16, 16}, text.substr(8) + text.substr(0, 8)},
  };
  for (const auto& c : cases) {
    madelisting_t made;
    std::size_t at = 0;
    for (std::size_t cut : c.cuts) {
      // With cuts 3, 11, 12, the first piece waits in `word`, five bytes of the second complete it
      // and three wait again, then one joins them.
      made.add(std::string_view(text).substr(at, cut - at));
      at = cut;
    }
    made.add(std::string_view(text).substr(at));
    EXPECT_TRUE(made.is(text)) << c.name;
    EXPECT_FALSE(made.is(c.other)) << c.name;
    EXPECT_FALSE(made.is(text + "x")) << c.name;
  }
}
