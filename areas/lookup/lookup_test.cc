// Listed names found in their area: exactly, then with a-z folded; only plain files.
#include "areas/lookup/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board.h"

namespace {

// Windows does not tell names apart by case, so these cases run on POSIX only.
#ifndef _WIN32

// What the look-up makes of a (whole, managed) listing in a directory holding `files`: each entry
// as "listed>on disk", each dropped line as "-listed".
std::vector<std::string> lookedup(const std::vector<std::string>& files,
                                  const std::string& listing) {
  testing_board::scratch dir;
  // A name ending in '/' is a directory.
  for (const std::string& f : files) {
    if (f.back() == '/') {
      testing_board::makedir(dir.path + f);
    } else {
      testing_board::writefile(dir.path + f, "x");
    }
  }
  platform::textreader r;
  platform::readfrom(r, listing);
  listing_t l;
  readlisting(r, true, l);
  entries_t es;
  EXPECT_TRUE(makeroom(namedlines(l), es));
  config_t c;
  lookup(l, testing_board::heldopen(dir.path), c, es);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < es.count; ++i) {
    out.push_back(std::string(es.at[i].name()) + ">" + std::string(es.at[i].diskname()));
  }
  for (const dropped_t& d : es.dropped) out.push_back("-" + d.name);
  return out;
}

TEST(Lookup, NamesInAnotherCase) {
  // The directory is read once and looked up for every miss; the first name in byte
  // order among those that differ only in case wins, and the exact name first of all.
  static const struct {
    const char* name;
    std::vector<std::string> files;
    const char* listing;
    std::vector<std::string> want;
  } cases[] = {
      {"exact name first", {"FRED.ZIP", "fred.zip"}, "fred.zip x\n", {"fred.zip>fred.zip"}},
      {"first in byte order",
       {"fred.zip", "Fred.zip", "FRED.ZIP"},
       "fReD.zip x\n",
       {"fReD.zip>FRED.ZIP"}},
      {"every name in upper case of lower-case files",
       {"a.zip", "b.zip", "c.zip"},
       "A.ZIP x\nB.ZIP x\nC.ZIP x\nD.ZIP x\n",
       {"A.ZIP>a.zip", "B.ZIP>b.zip", "C.ZIP>c.zip", "-D.ZIP"}},
      {"a prefix is no match", {"FRED.ZIP.OLD", "FRE.ZIP"}, "FRED.ZIP x\n", {"-FRED.ZIP"}},
      {"a line twice in a listing in name order",
       {"A.ZIP", "B.ZIP"},
       "A.ZIP x\nA.ZIP y\nB.ZIP z\n",
       {"A.ZIP>A.ZIP", "B.ZIP>B.ZIP", "-A.ZIP"}},
      {"one file twice, in two cases, in name order",
       {"A.ZIP"},
       "A.ZIP x\na.zip y\n",
       {"A.ZIP>A.ZIP", "-a.zip"}},
      {"only a-z fold", {"\xe9T\xc9.ZIP"}, "\xc9T\xc9.ZIP x\n", {"-\xc9T\xc9.ZIP"}},
      {"a directory in another case does not count",
       {"sub/", "SUB.ZIP"},
       "Sub x\nsub.zip x\n",
       {"sub.zip>SUB.ZIP", "-Sub"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lookedup(c.files, c.listing), c.want) << c.name;

  // Past the first few misses the names are sorted and looked up: the same answers.
  std::vector<std::string> files = {"Fred.zip", "fred.zip", "FRED.ZIP"};
  std::string listing;
  std::vector<std::string> want;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(100 + i);
    files.push_back("f" + n + ".zip");
    listing += "F" + n + ".ZIP x\n";
    want.push_back("F" + n + ".ZIP>f" + n + ".zip");
  }
  listing += "fReD.zip x\nF1000.ZIP x\n";
  want.push_back("fReD.zip>FRED.ZIP");
  want.push_back("-F1000.ZIP");
  EXPECT_EQ(lookedup(files, listing), want) << "many misses";
}

#endif

}  // namespace
