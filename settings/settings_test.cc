// CONFIG.AC's lines and what each setting makes of them.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Parses text in memory, without the open file and the lock that initialize needs. The record is
// new for each call, so a field that no line sets shows its default from config_t.
config_t load(const std::string& text) {
  platform::textreader r;
  platform::readfrom(r, text);
  config_t c;
  loadconfig(r, c);
  return c;
}

// The seven fixed lines with a given brace line and order line.
std::string fixed(const std::string& braces, const std::string& order) {
  return "7\n" + braces + "\n" + order + "\n1\n5\nreport.txt\nDR/ 100\n";
}

TEST(Config, FixedLines) {
  config_t c = load(fixed("[ ]", "NAME") + "A/ 10\nB/ 20\n");
  EXPECT_EQ(c.dfactor, 7);
  EXPECT_EQ(c.sortby, order_t::name);
  EXPECT_EQ(c.touchdate, 1);
  EXPECT_EQ(c.maxkill, 5);
  EXPECT_EQ(c.report, "report.txt");
  EXPECT_EQ(c.deathrowdir, "DR/");
  EXPECT_EQ(c.deathrowlmt, 100);
  ASSERT_EQ(c.numdirs, 2);
  EXPECT_EQ(c.areadirs[0], "A/");
  EXPECT_EQ(c.arealimits[0], 10);
  EXPECT_EQ(c.areadirs[1], "B/");
  EXPECT_EQ(c.arealimits[1], 20);
}

// The first word must be a single character other than `!`; blanks are then passed and the next
// character closes the field. `[]` is one word of two characters, so counters are off. A TAB is
// not passed like a blank: in `[\t]` it stands in the closing character's place and turns them off
// too.
TEST(Config, CounterBraces) {
  static const struct {
    const char* line;
    const char* lbrace;
    const char* ibrace;
    const char* rbrace;
  } cases[] = {
      {"[ ]", "[", "[ ]", "]"},
      {"[    ] any comment", "[", "[    ]", "]"},
      {"!", "", "", ""},
      {"[]", "", "", ""},
      {"", "", "", ""},
      {"(  )", "(", "(  )", ")"},
      {"[]   wide pair written as one word", "", "", ""},
      // Leading white space before the brace is skipped like before any value.
      {"  [  ]", "[", "[  ]", "]"},
      // More than nine blanks is kept as written.
      {"[            ]", "[", "[            ]", "]"},
      // No closing character before the end of the line: counters off.
      {"[", "", "", ""},
      {"[   ", "", "", ""},
      {"[\t]", "", "", ""},
      {"!!", "", "", ""},
  };
  for (const auto& c : cases) {
    config_t got = load(fixed(c.line, "NAME"));
    EXPECT_EQ(got.lbrace, c.lbrace) << c.line;
    EXPECT_EQ(got.ibrace, c.ibrace) << c.line;
    EXPECT_EQ(got.rbrace, c.rbrace) << c.line;
  }
}

TEST(Config, OrderKeyword) {
  static const struct {
    const char* line;
    order_t want;
  } cases[] = {
      {"NAME", order_t::name},           {"name", order_t::name},     {"AGE", order_t::youngest},
      {"aGe oldest", order_t::youngest}, {"RAGE", order_t::oldest},   {"rAgE", order_t::oldest},
      {"rage", order_t::oldest},         {"DATE", order_t::asculled}, {"", order_t::asculled},
      {"RAGED", order_t::asculled},      {"  RAGE", order_t::oldest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load(fixed("[ ]", c.line)).sortby, c.want) << c.line;
  }
}

// Numbers beyond 64 bits stop at the nearer end of the range instead of wrapping. `words 5` and
// `-` start with no number, so dfactor keeps its default of 0; the slips noted for them are not
// looked at here.
TEST(Config, NumbersWithTrailingWordsAndBadNumbers) {
  static const struct {
    const char* line1;
    std::int64_t want;
  } cases[] = {
      {"5 trailing words", 5},
      {"  -3", -3},
      {"+4", 4},
      {"words 5", 0},
      {"-", 0},
      {"99999999999999999999999999999", kMax},
      {"-99999999999999999999999999999", kMin},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
  };
  for (const auto& c : cases) {
    config_t got = load(std::string(c.line1) + "\n[ ]\nNAME\n0\n0\nr\nD/ 1\n");
    EXPECT_EQ(got.dfactor, c.want) << c.line1;
  }
}

TEST(Config, AreaLines) {
  static const struct {
    const char* name;
    std::string areas;
    std::int64_t numdirs;
    const char* firstdir;
    std::int64_t firstlimit;
  } cases[] = {
      {"directory without a number", "A/\n", 1, "A/", 0},
      {"blank line is the current directory", "\nB/ 5\n", 2, "", 0},
      {"limit with a comment", "A/ 300 utilities\n", 1, "A/", 300},
      {"no area lines", "", 0, "", 0},
      {"last line without line end", "A/ 7", 1, "A/", 7},
  };
  for (const auto& c : cases) {
    config_t got = load(fixed("[ ]", "NAME") + c.areas);
    EXPECT_EQ(got.numdirs, c.numdirs) << c.name;
    ASSERT_EQ(static_cast<std::int64_t>(got.areadirs.size()), c.numdirs) << c.name;
    // Without area lines both vectors are empty, and there is no first element to read.
    if (c.numdirs > 0) {
      EXPECT_EQ(got.areadirs[0], c.firstdir) << c.name;
      EXPECT_EQ(got.arealimits[0], c.firstlimit) << c.name;
    }
  }
}

TEST(Config, AtMostFiveHundredAreas) {
  std::string areas;
  // A0 to A500, each with its index as its limit. loadconfig tests the count before it reads on,
  // so A500, the 501st, is not taken.
  for (int i = 0; i < 501; ++i) areas += "A" + std::to_string(i) + "/ " + std::to_string(i) + "\n";
  config_t c = load(fixed("[ ]", "NAME") + areas);
  ASSERT_EQ(c.numdirs, 500);
  EXPECT_EQ(c.areadirs[499], "A499/");
  EXPECT_EQ(c.arealimits[499], 499);
}

TEST(Config, LongLineReadsAsTwo) {
  // 300 characters on line 6: the report name is its first 255, and the rest
  // becomes line 7, so deathrow and every area shift by one line.
  std::string longname(300, 'r');
  config_t c = load("7\n[ ]\nNAME\n1\n5\n" + longname + "\nDR/ 100\nA/ 10\n");
  EXPECT_EQ(c.report, std::string(255, 'r'));
  // 300 less 255 leaves 45 characters, which asdirectory ends with a separator. No number follows
  // them, so deathrow's limit is 0.
  EXPECT_EQ(c.deathrowdir, std::string(45, 'r') + platform::kSeparator);
  EXPECT_EQ(c.deathrowlmt, 0);
  ASSERT_EQ(c.numdirs, 2);
  EXPECT_EQ(c.areadirs[0], "DR/");
  EXPECT_EQ(c.arealimits[0], 100);
  EXPECT_EQ(c.areadirs[1], "A/");
}

TEST(Config, DirectoriesGetTheirSeparator) {
  const std::string sep(1, platform::kSeparator);
  static const struct {
    const char* line;
    std::string dir;
  } cases[] = {
      {"UTILS 40", "UTILS" + sep},
      {"UTILS/ 40", "UTILS/"},
      {"../far/GAMES 40", "../far/GAMES" + sep},
      {"", ""},
#ifdef _WIN32
      {"UTILS\\ 40", "UTILS\\"},
#endif
  };
  for (const auto& c : cases) {
    const config_t got =
        load(std::string("7\n[ ]\nNAME\n1\n5\nr.txt\n") + c.line + "\n" + c.line + "\n");
    EXPECT_EQ(got.deathrowdir, c.dir) << c.line;
    ASSERT_EQ(got.numdirs, 1) << c.line;
    EXPECT_EQ(got.areadirs[0], c.dir) << c.line;
  }
}

TEST(Config, ByteOrderMarkIsSkipped) {
  const config_t c = load(
      "\xEF\xBB\xBF"
      "7\r\n[ ]\r\nNAME\r\n1\r\n5\r\nr.txt\r\nDR/ 9\r\n");
  EXPECT_EQ(c.dfactor, 7);
  EXPECT_EQ(c.deathrowlmt, 9);
}

TEST(Config, FewerThanSevenLinesKeepTheRestEmpty) {
  config_t c = load("3\n[ ]\nAGE\n");
  EXPECT_EQ(c.dfactor, 3);
  EXPECT_EQ(c.sortby, order_t::youngest);
  EXPECT_EQ(c.touchdate, 0);
  EXPECT_EQ(c.maxkill, 0);
  EXPECT_EQ(c.report, "");
  EXPECT_EQ(c.deathrowdir, "");
  EXPECT_EQ(c.numdirs, 0);
}

TEST(Config, CrOnlyLines) {
  config_t c = load("7\r[ ]\rRAGE\r1\r5\rnews.asc\rDR/ 100\rA/ 1\rB/ 2\r");
  EXPECT_EQ(c.dfactor, 7);
  EXPECT_EQ(c.sortby, order_t::oldest);
  EXPECT_EQ(c.report, "news.asc");
  EXPECT_EQ(c.deathrowlmt, 100);
  // The CR at the very end closes B/'s line and opens no empty third area.
  ASSERT_EQ(c.numdirs, 2);
  EXPECT_EQ(c.areadirs[1], "B/");
}

TEST(Config, DosTextAndCtrlZ) {
  // The text is cut at the Ctrl-Z, so B/ does not become a second area. The literal is split there
  // because B is a hex digit and would be read into the escape.
  config_t c = load(
      "7\r\n[ ]\r\nRAGE\r\n1\r\n5\r\nnews.asc\r\nDR/ 100\r\nA/ 1\r\n\x1a"
      "B/ 2\r\n");
  EXPECT_EQ(c.sortby, order_t::oldest);
  EXPECT_EQ(c.report, "news.asc");
  ASSERT_EQ(c.numdirs, 1);
  EXPECT_EQ(c.areadirs[0], "A/");
}

}  // namespace
