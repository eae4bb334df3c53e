/*
 * Checks the pattern matcher and the line parser of the rules with tables of cases. One table
 * pairs patterns with names; the other feeds rule text to the parser and compares its result, the
 * kind of slip and the slip's line. Each text case starts with an empty rule list and a new slip,
 * so it sees nothing of the case before. A single rule is then checked field by field.
 */
#include "settings/rules.h"

#include <gtest/gtest.h>

namespace {

// A pattern must cover the whole name: in xxAyyBzzB the second `*` of `*A*B` runs over yyBzz to
// reach the last B, while xxAyyBzz ends in z and fails. `*` may match nothing, `?` may not.
TEST(Rules, MatchPatterns) {
  static const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"NODELIST.*", "nodelist.a52", true},
      {"NODELIST.*", "NODELIST", false},
      {"*", "", true},
      {"*.ZIP", "A.B.ZIP", true},
      {"NODEDIFF.A??", "NODEDIFF.A52", true},
      {"NODEDIFF.A??", "NODEDIFF.A5", false},
      {"?", "", false},
      {"*A*B", "xxAyyBzzB", true},
      {"*A*B", "xxAyyBzz", false},
      {"My Song*", "my song.mp3", true},
      {"AREA.NFO", "AREA.NFO2", false},
      {"**", "x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchespattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(Rules, ReadLines) {
  static const struct {
    const char* name;
    std::string bytes;
    std::size_t rules;  // read, when no slip
    ruleslip_t::why why;
    std::size_t line;  // of the slip
  } cases[] = {
      {"every kind, comments, three line ends",
       "; rules\r\nNODELIST.* newest 4 FILES/\nNODEDIFF.* DAYS 30 ; a month\rAREA.NFO keep\r\n"
       "  ; indented comment\n\t\n",
       3, ruleslip_t::why::none, 0},
      {"a semicolon inside a word is no comment", "A;B keep\n", 1, ruleslip_t::why::none, 0},
      {"an unknown word", "\nX.ZIP kep\n", 0, ruleslip_t::why::word, 2},
      {"no rule at all", "X.ZIP\n", 0, ruleslip_t::why::word, 1},
      {"a count of 0", "X.* newest 0\n", 0, ruleslip_t::why::number, 1},
      {"a count glued to more", "X.* days 30d\n", 0, ruleslip_t::why::number, 1},
      {"a negative count", "X.* days -3\n", 0, ruleslip_t::why::number, 1},
      {"a huge count", "X.* days 99999999999999999999\n", 0, ruleslip_t::why::number, 1},
      {"no count", "X.* newest\n", 0, ruleslip_t::why::number, 1},
      {"a path in the pattern", "FILES/X.* keep\n", 0, ruleslip_t::why::path, 1},
  };
  for (const auto& c : cases) {
    std::vector<rule_t> rules;
    ruleslip_t slip;
    const bool read = parserules(c.bytes, rules, slip);
    EXPECT_EQ(read, c.why == ruleslip_t::why::none) << c.name;
    EXPECT_EQ(slip.what, c.why) << c.name;
    EXPECT_EQ(slip.line, c.line) << c.name;
    if (read) {
      EXPECT_EQ(rules.size(), c.rules) << c.name;
    }
  }
  std::vector<rule_t> rules;
  ruleslip_t slip;
  ASSERT_TRUE(parserules("NODELIST.*\tNewest  4  FILES/ ./ECHO ; the newest four\n", rules, slip));
  ASSERT_EQ(rules.size(), 1u);
  // The TAB and each run of blanks come out as one blank; the case of the letters stays.
  EXPECT_EQ(rules[0].text, "NODELIST.* Newest 4 FILES/ ./ECHO");
  EXPECT_EQ(rules[0].what, rule_t::kind::newest);
  EXPECT_EQ(rules[0].n, 4);
  EXPECT_EQ(rules[0].areas, (std::vector<std::string>{"FILES/", "./ECHO"}));
}

}  // namespace
