// The summary's lines: the fill bar, the marks, names shown and shortened, and
// lines that stay within 79 columns whatever the figures.
#include "run/summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/message.h"

namespace {

// The lines of `text` that begin with three blanks and `start`.
std::vector<std::string> linesof(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 can match only at the start, so this is a prefix test. getline drops
    // the newline, and it is put back so that a result compares equal to a whole expected line.
    if (line.rfind("   " + start, 0) == 0) out.push_back(line + "\n");
  }
  return out;
}

// A counted area whose new listing is in place.
arearow_t counted(const char* dir, std::int64_t limit, std::int64_t now, std::int64_t out,
                  std::int64_t outkb) {
  arearow_t r;
  r.dir = dir;
  r.limitkb = limit;
  // With all three set, a row shows its KB AFTER and gets no E; the tests clear some of them
  // afterwards to get the dash or the mark.
  r.counted = r.written = r.placed = true;
  r.nowkb = now;
  r.out = out;
  r.outkb = outkb;
  // The same sum that cellsofrow falls back on for an unwritten row, so clearing `written` later
  // leaves the fill bar as it was.
  r.afterkb = now - outkb;
  return r;
}

// Each case is a table of one row, compared blank for blank. For 150 KB against a limit of 100
// with 60 leaving, the scale is 150: the limit falls at 6.67, rounded to cell 7, and the 90 KB
// that stay fill 6 cells, which gives [######-]---.
TEST(Summary, OneAreaLine) {
  // `counted` stays false, so the figures show as dashes and no bar is drawn. `placed` is false
  // too, but a missing listing gets M alone, not E.
  arearow_t missing;
  missing.dir = "M/";
  missing.limitkb = 10;
  missing.missing = true;
  arearow_t unmarked = counted("U/", 10, 0, 0, 0);
  unmarked.unmarked = true;
  // No new listing was made, so KB AFTER is a dash, while the bar still draws 30 - 4 = 26 KB as
  // staying: 8.67 of ten cells, rounded to 9. As 26 is over the limit of 10, the ! follows.
  arearow_t early = counted("E/", 10, 30, 1, 4);
  early.written = early.placed = false;
  // 120 - 20 leaves exactly the limit of 100, and the ! stands only for more than the limit, so
  // none is expected.
  arearow_t deathrow = counted("D/", 100, 120, 2, 20);
  deathrow.deathrow = true;
  deathrow.failedout = true;
  arearow_t notplaced = counted("P/", 100, 50, 0, 0);
  notplaced.placed = false;
  // Some cases pin where fillbar overrides its rounding: 99 of 100 rounds to ten cells but is held
  // at nine, and 999 left of 1000 gives up one cell so that the single kilobyte leaving still
  // shows.
  static const struct {
    const char* name;
    arearow_t row;
    const char* line;  // the area's line of the summary
  } cases[] = {
      {"within its limit", counted("A/", 100, 50, 0, 0),
       "   A/         50    100  [#####.....]     0       0        50\n"},
      {"exactly at its limit", counted("A/", 100, 100, 0, 0),
       "   A/        100    100  [##########]     0       0       100\n"},
      {"just under it: never drawn full", counted("A/", 100, 99, 0, 0),
       "   A/         99    100  [#########.]     0       0        99\n"},
      {"over it, culled under it", counted("A/", 100, 150, 3, 60),
       "   A/        150    100  [######-]---     3      60        90\n"},
      {"over it, maxkill stops the cull", counted("A/", 100, 150, 1, 20),
       "   A/        150    100  [#######]##-!    1      20       130\n"},
      {"just under it, and some leaves", counted("A/", 100, 99, 1, 4),
       "   A/         99    100  [########-.]     1       4        95\n"},
      {"one kilobyte leaves a full area", counted("A/", 1000, 1000, 1, 1),
       "   A/       1000   1000  [#########-]     1       1       999\n"},
      {"all of it leaves", counted("A/", 10, 30, 2, 30),
       "   A/         30     10  [---]-------     2      30         0\n"},
      {"empty", counted("A/", 10, 0, 0, 0),
       "   A/          0     10  [..........]     0       0         0\n"},
      {"no limit", counted("A/", 0, 70, 0, 0),
       "   A/         70  no limit                   0       0        70\n"},
      {"no listing", missing, "   M/          -     10                   -       -         -  M\n"},
      {"no marker line", unmarked,
       "   U/          0     10  [..........]     0       0         0  U\n"},
      {"ends early after a move", early,
       "   E/         30     10  [###]######-!    1       4         -  E\n"},
      {"listing not replaced", notplaced,
       "   P/         50    100  [#####.....]     0       0        50  E\n"},
      {"deathrow, a deletion fails", deathrow,
       "   D/        120    100  [########]--     2      20       100  DF\n"},
      {"a control byte in the name", counted("A\x1b[7m/", 10, 5, 0, 0),
       "   A^[[7m/       5     10  [#####.....]     0       0         5\n"},
  };
  for (const auto& c : cases) {
    const std::string text = summarytext({c.row});
    // Two characters pick out the area's row alone: the heads begin with "AR", the totals with
    // "to", and neither matches "A/" or the "A^" of the escaped name.
    const std::vector<std::string> rows = linesof(text, shown(c.row.dir).substr(0, 2));
    ASSERT_EQ(rows.size(), 1u) << c.name << "\n" << text;
    EXPECT_EQ(rows[0], c.line) << c.name << "\n" << text;
  }
}

// Checks how rows share column widths and how they add up: 52 + 99 + 0 + 68 = 219 KB now. One area
// without a limit makes the total "no limit", and the totals' marks leave out deathrow's D but
// keep the U.
TEST(Summary, WholeTable) {
  arearow_t deathrow = counted("DEATHROW/", 60, 68, 1, 30);
  deathrow.deathrow = true;
  arearow_t texts = counted("TEXTS/", 0, 0, 0, 0);
  texts.unmarked = true;
  const std::string text = summarytext(
      {counted("UTILS/", 40, 52, 2, 28), counted("GAMES/", 100, 99, 0, 0), texts, deathrow});
  EXPECT_EQ(text,
            "\n   *** SUMMARY ***\n"
            "   AREA       KB NOW     LIMIT  FILL           OUT  KB OUT  KB AFTER  FLAGS\n"
            "   UTILS/         52        40  [#####---]--     2      28        24\n"
            "   GAMES/         99       100  [#########.]     0       0        99\n"
            "   TEXTS/          0  no limit                   0       0         0  U\n"
            "   DEATHROW/      68        60  [######---]-     1      30        38  D\n"
            "   total         219  no limit                   3      58       161  U\n"
            "   FILL: # stays  - leaves tonight  . room  ] the limit  ! stays over it\n"
            "   FLAGS: D deathrow (its OUT are deleted)  M no listing  U no marker line\n"
            "          E the listing stays as it was  F a move or deletion fails\n");
}

// Columns a line takes, a UTF-8 sequence counted as one.
std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so skipping them counts each sequence
  // once.
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

// Two blanks between columns would leave the names 79 - 71 = 8 columns, under the 12 they are to
// keep. With one blank they get 15, so the gap closes and the figures stay exact.
TEST(Summary, WideFiguresCloseUpBeforeTheyShrink) {
  // A board of some hundred gigabytes: exact figures, one blank apart.
  arearow_t deathrow = counted("DEATHROW/", 0, 150000000, 3, 2000000);
  deathrow.deathrow = true;
  const std::string text =
      summarytext({counted("/srv/bbs/files/cdrom/", 0, 512000000, 40, 1500000), deathrow});
  // The 15 columns for the name are 6 from its start, the three dots and 6 from its end.
  EXPECT_NE(
      text.find("   AREA               KB NOW    LIMIT FILL          OUT  KB OUT  KB AFTER FLAGS\n"
                "   /srv/b...cdrom/ 512000000 no limit                40 1500000 510500000\n"),
      std::string::npos)
      << text;
}

TEST(Summary, StaysWithin79Columns) {
  // The largest value a figure can hold; two such rows also push the sums in the totals past the
  // range.
  constexpr std::int64_t kHuge = INT64_MAX;
  const std::string longname = "/srv/bbs/files/" + std::string(80, 'x') + "/games/";
  static const struct {
    const char* name;
    std::vector<arearow_t> rows;
    const char* shortened;  // how the first row's name is shown, if shortened
  } cases[] = {
      {"a long name", {counted(longname.c_str(), 10, 5, 0, 0)}, "   /srv/b.../games/  "},
      {"a long UTF-8 name",
       {counted(("/bbs/" + std::string(40, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" +
                 std::string(40, 'b'))
                    .c_str(),
                10, 5, 0, 0)},
       nullptr},
      {"figures at the end of their range",
       {counted("AREA/", kHuge, kHuge, kHuge, kHuge), counted("B/", kHuge, kHuge, kHuge, 1)},
       nullptr},
      {"a long name and huge figures",
       {counted(longname.c_str(), kHuge - 1, kHuge - 1, 123456789, kHuge / 3)},
       "   /srv...ames/ "},
  };
  for (const auto& c : cases) {
    const std::string text = summarytext(c.rows);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) EXPECT_LE(columns(line), 79u) << c.name << "\n" << text;
    // No UTF-8 sequence is cut in two.
    EXPECT_EQ(text.find("\xc3."), std::string::npos) << c.name;
    if (c.shortened) {
      // The blanks that end an expected name pin the gap as well: two where the figures are small,
      // one where the columns had to close up and the name is down to 12 columns.
      EXPECT_NE(text.find(c.shortened), std::string::npos) << c.name << "\n" << text;
    }
  }
}

}  // namespace
