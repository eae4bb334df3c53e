/*
 * Checks the two looks at a listing on which a replacement depends: what FILES.BBS holds after a
 * failure, and whether it still has the bytes read earlier. Each case writes its files into a
 * scratch directory, calls afterfailure or listingnow directly and compares the answer together
 * with what the call left behind. No replacement is run; the state after one is laid out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "areas/areas.h"
#include "tests/board.h"

namespace {

using testing_board::readfile;
using testing_board::writefile;

TEST(Replace, WhatIsLeftAfterAFailure) {
  static const struct {
    const char* name;
    const char* bbs;  // FILES.BBS before the look; null: absent
    // Null: absent. It is used only when its bytes equal the old listing, so "older" brings
    // nothing back.
    const char* bak;
    afterfail_t want;
    const char* after;  // FILES.BBS afterwards
  } cases[] = {
      {"the old listing is there", "old", "older", afterfail_t::old, "old"},
      {"the new listing is there", "new", "old", afterfail_t::fresh, "new"},
      {"gone, the backup holds the old one", nullptr, "old", afterfail_t::restored, "old"},
      {"something else, the backup holds the old one", "torn", "old", afterfail_t::restored, "old"},
      {"gone, no backup", nullptr, nullptr, afterfail_t::neither, "<missing>"},
      {"gone, the backup is older", nullptr, "older", afterfail_t::neither, "<missing>"},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    if (c.bbs) writefile(dir.path + "FILES.BBS", c.bbs);
    if (c.bak) writefile(dir.path + "FILES.BAK", c.bak);
    EXPECT_EQ(afterfailure(dir.path, "old", "new"), c.want) << c.name;
    EXPECT_EQ(readfile(dir.path + "FILES.BBS"), c.after) << c.name;
    // A restore stages its copy of the backup under this name, then renames it to FILES.BBS.
    EXPECT_FALSE(testing_board::exists(dir.path + "AREACULL.$$$")) << c.name;
  }
}

TEST(Replace, ListingChangedSinceRead) {
  static const struct {
    const char* name;
    const char* now;
    listingstate_t want;
    const char* extra;
  } cases[] = {
      {"unchanged", "A\r\nB\r\n", listingstate_t::same, ""},
      {"an upload appended", "A\r\nB\r\nNEW.ZIP n\r\n", listingstate_t::appended, "NEW.ZIP n\r\n"},
      {"rewritten", "A\r\nC\r\n", listingstate_t::changed, ""},
      {"shortened", "A\r\n", listingstate_t::changed, ""},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    writefile(dir.path + "FILES.BBS", c.now);
    std::string extra;
    // The bytes seen are 6 long. In the appended case the first 6 match and the other 11 become
    // `extra`; the shortened one matches for 3 bytes but ends too early, which counts as changed.
    EXPECT_EQ(listingnow(dir.path + "FILES.BBS", "A\r\nB\r\n", extra), c.want) << c.name;
    EXPECT_EQ(extra, c.extra) << c.name;
  }
}

}  // namespace
