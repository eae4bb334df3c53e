#include "vfs/foreseen.h"

#include <gtest/gtest.h>

#include "tests/board.h"

namespace {

// A foreseen file system whose directories keep what the case says, whatever the
// disk under them keeps.
class toldfs : public foreseenfs {
 public:
  explicit toldfs(facts_t facts) : facts_(facts) {}

 protected:
  facts_t factsof(const platform::dirhandle&) const override { return facts_; }

 private:
  facts_t facts_;
};

TEST(Foreseen, FollowsEachFactOfItsFileSystem) {
  static const struct {
    const char* name;
    foreseenfs::facts_t facts;
    bool found;   // "old.zip" finds OLD.ZIP
    bool coarse;  // the file's dates are kept to two seconds
    bool linked;  // a second name can be given
  } cases[] = {
      {"case-sensitive, fine dates, links", {false, true, false}, false, false, true},
      {"folding case with fine dates", {false, true, true}, true, false, true},
      {"FAT", {true, false, true}, true, true, false},
  };
  for (const auto& c : cases) {
    testing_board::scratch dir;
    testing_board::writefile(dir.path + "OLD.ZIP", "old");
    toldfs fs(c.facts);
    vfs::dirhandle d;
    ASSERT_FALSE(fs.opendir(dir.path, d)) << c.name;
    vfs::file made;
    ASSERT_FALSE(vfs::openin(d, "NEW.ZIP", platform::openmode::create, made)) << c.name;
    platform::fileinfo info;
    EXPECT_EQ(!vfs::statat(d, "new.zip", info), c.found) << c.name;
    vfs::file f;
    ASSERT_FALSE(vfs::openin(d, "OLD.ZIP", platform::openmode::read, f)) << c.name;
    EXPECT_EQ(vfs::coarsedates(f), c.coarse) << c.name;
    EXPECT_EQ(!vfs::linkin(d, "OLD.ZIP", "SECOND.ZIP"), c.linked) << c.name;
    // Nothing reached the disk.
    EXPECT_FALSE(testing_board::exists(dir.path + "SECOND.ZIP")) << c.name;
    EXPECT_FALSE(testing_board::exists(dir.path + "NEW.ZIP")) << c.name;
  }
}

}  // namespace
