// Deathrow's rules: how its listing ends, when a move must fail, case twins.
#include "areas/deathrow.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/board.h"

namespace {

using testing_board::writefile;

// Each listing goes through withappended first, and the block is then looked for at the end of
// what that returns. The longer-line case shows why a plain suffix match is not enough: "BA.ZIP x"
// ends with the block's bytes, but the block must start at the start of a line.
TEST(Deathrow, HowTheListingEnds) {
  static const struct {
    const char* name;
    std::string bytes;
    std::string appended;
    std::string block;
    // With nothing appended the bytes come back unchanged, closing Ctrl-Z included. With an
    // append, "B.ZIP y\x1a" loses its Ctrl-Z and gets a line end, so the new line starts on its
    // own.
    std::string withappended;
    bool endswith;  // the view already ends with the block
  } cases[] = {
      {"empty", "", "", "A.ZIP x\r\n", "", false},
      {"block last", "B.ZIP y\r\nA.ZIP x\r\n", "", "A.ZIP x\r\n", "B.ZIP y\r\nA.ZIP x\r\n", true},
      {"block is the whole listing", "A.ZIP x\r\n", "", "A.ZIP x\r\n", "A.ZIP x\r\n", true},
      {"block only the end of a longer line", "BA.ZIP x\r\n", "", "A.ZIP x\r\n", "BA.ZIP x\r\n",
       false},
      {"block behind Ctrl-Z", "A.ZIP x\r\n\x1a\x1a", "", "A.ZIP x\r\n", "A.ZIP x\r\n\x1a\x1a",
       true},
      {"appended after a mended end", "B.ZIP y\x1a", "A.ZIP x\r\n", "A.ZIP x\r\n",
       "B.ZIP y\r\nA.ZIP x\r\n", true},
      {"block earlier, not last", "A.ZIP x\r\nB.ZIP y\r\n", "", "A.ZIP x\r\n",
       "A.ZIP x\r\nB.ZIP y\r\n", false},
  };
  for (const auto& c : cases) {
    const std::string view = withappended(c.bytes, c.appended);
    EXPECT_EQ(view, c.withappended) << c.name;
    // The view may still end in Ctrl-Z bytes, so it is cut at textend before the comparison;
    // otherwise the Ctrl-Z case could not match.
    EXPECT_EQ(endswithblock(std::string_view(view).substr(0, platform::textend(view)), c.block),
              c.endswith)
        << c.name;
  }
}

TEST(Deathrow, WhetherAMoveFails) {
  testing_board::scratch dir;
  testing_board::makedir(dir.path + "A");
  testing_board::makedir(dir.path + "B");
  testing_board::makedir(dir.path + "DR");
  for (const char* f : {"A/X.ZIP", "A/Y.ZIP", "B/Y.ZIP", "B/Z.ZIP", "DR/Z.ZIP"}) {
    // Equal bytes and equal age make the copies in different directories count as identical.
    writefile(dir.path + f, "same");
    testing_board::setage(dir.path + f, 3);
  }
  // W.ZIP differs in content between the two directories, so its name in deathrow is taken by
  // another file.
  writefile(dir.path + "DR/W.ZIP", "other");
  writefile(dir.path + "A/W.ZIP", "mine");
  // The view holds a move that the disk does not show: Y.ZIP still lies in A, and DR has no such
  // file.
  boardview_t view;
  // A/Y.ZIP would have moved into deathrow already.
  view.arrived.push_back({dir.path + "DR/", "Y.ZIP", dir.path + "A/Y.ZIP"});
  static const struct {
    const char* name;
    const char* from;
    const char* file;
    bool fails;
  } cases[] = {
      {"the name is free", "A/X.ZIP", "X.ZIP", false},
      {"taken by another file", "A/W.ZIP", "W.ZIP", true},
      {"taken by an identical copy", "B/Z.ZIP", "Z.ZIP", false},
      {"taken by an earlier move of an identical file", "B/Y.ZIP", "Y.ZIP", false},
      {"the same file", "DR/Z.ZIP", "Z.ZIP", true},
  };
  for (const auto& c : cases) {
    // DR/Z.ZIP onto itself must fail although its contents match, unlike the identical copy from
    // B.
    EXPECT_EQ(movefails(view, dir.path + c.from, dir.path + "DR/", c.file), c.fails) << c.name;
  }
  // For an arrival, whereis gives the path where the file lies now, not the one it is headed for.
  std::string path;
  EXPECT_FALSE(whereis(view, dir.path + "A/", "Y.ZIP", path)) << "a file that has left";
  EXPECT_TRUE(whereis(view, dir.path + "DR/", "Y.ZIP", path));
  EXPECT_EQ(path, dir.path + "A/Y.ZIP");
}

}  // namespace
