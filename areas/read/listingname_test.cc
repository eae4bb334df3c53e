// The listing found under the name it has on disk, in a small area and in a big one.
#include "areas/read/listingname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Windows does not tell names apart by case, so these cases run on POSIX only.
#ifndef _WIN32

TEST(ListingName, InASmallAreaAndABigOne) {
  // A big area's listing is found by asking for each spelling, a small one's by
  // reading the directory: the same names either way.
  static const struct {
    const char* name;
    std::vector<std::string> files;  // "name/" a directory, "name>to" a second link
    std::string want;
    std::vector<std::string> alike;
  } cases[] = {
      {"alone", {"FILES.BBS"}, "FILES.BBS", {"FILES.BBS"}},
      {"in lower case", {"files.bbs"}, "files.bbs", {"files.bbs"}},
      {"none", {"OTHER.BBS"}, "FILES.BBS", {}},
      {"a twin in lower case", {"FILES.BBS", "files.bbs"}, "", {"FILES.BBS", "files.bbs"}},
      {"a directory for a twin", {"FILES.BBS", "Files.Bbs/"}, "", {"FILES.BBS", "Files.Bbs"}},
      {"one file under two names",
       {"FILES.BBS", "files.bbs>FILES.BBS"},
       "",
       {"FILES.BBS", "files.bbs"}},
  };
  for (const bool big : {false, true}) {
    const std::string body(big ? (1 << 20) + 1 : 10, 'x');
    for (const auto& c : cases) {
      testing_board::scratch dir;
      for (const std::string& f : c.files) {
        const std::size_t to = f.find('>');
        if (f.back() == '/') {
          testing_board::makedir(dir.path + f);
        } else if (to != std::string::npos) {
          ASSERT_EQ(
              ::link((dir.path + f.substr(to + 1)).c_str(), (dir.path + f.substr(0, to)).c_str()),
              0);
        } else {
          testing_board::writefile(dir.path + f, body);
        }
      }
      std::vector<std::string> alike;
      std::error_code error;
      const std::string got = listingname(testing_board::heldopen(dir.path), alike, error);
      const std::string label = std::string(c.name) + (big ? ", big" : ", small");
      EXPECT_EQ(got, c.want) << label;
      EXPECT_EQ(alike, c.alike) << label;
      EXPECT_FALSE(error) << label;
    }
  }
}

#endif

}  // namespace
