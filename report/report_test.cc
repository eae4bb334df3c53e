// The report's page: its box, its totals and averages, and the display extras.
#include "report/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "settings/settings.h"

namespace {

// The title's fixed text takes 48 columns, so AREACULL_VERSION has to be four characters long for
// that line to come to 52.
TEST(Report, BoxLinesAreFiftyTwoWide) {
  config_t c;
  c.report = "report.txt";
  std::istringstream lines(reporttext(c, areastats_t{}));
  std::string line;
  int boxed = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '=') {
      EXPECT_EQ(line.size(), 52u) << line;
      EXPECT_EQ(line.back(), '=') << line;
      ++boxed;
    }
  }
  // Two boxes of three lines each, at the head and the foot of the page. Without this count the
  // loop would also pass on a page with no box at all.
  EXPECT_EQ(boxed, 6);
}

TEST(Report, DisplayExtrasFollowTheUpperCasedName) {
  // The match is on ".ASC" with its dot, so "ascii" gets no extras.
  static const struct {
    const char* name;
    bool extras;
  } cases[] = {
      {"news.asc", true},
      {"NEWS.ASC", true},
      {"report.txt", false},
      {"ascii", false},
  };
  for (const auto& c : cases) {
    config_t settings;
    settings.report = c.name;
    std::string t = reporttext(settings, areastats_t{});
    EXPECT_EQ(settings.report, c.name) << "the settings are left alone";
    // Every report opens with a form feed, so this holds for plain names too.
    EXPECT_EQ(withoutcodes(t).find_first_of("\f\x01\x05"), std::string::npos) << c.name;
    EXPECT_EQ(t.find('\x05') != std::string::npos, c.extras) << c.name;
    const std::string prompt = "\nPress [Enter] To Continue:\x01";
    // The size is tested first: on a shorter text the unsigned subtraction would wrap and substr
    // would throw.
    EXPECT_EQ(t.size() >= prompt.size() && t.substr(t.size() - prompt.size()) == prompt, c.extras)
        << c.name;
  }
}

TEST(Report, TotalsAndAverages) {
  config_t settings;
  settings.report = "r";
  settings.numdirs = 3;
  // One limit for each of the numdirs areas, since the sum indexes by that count. A negative limit
  // is added as it stands: 100 - 5 + 0 + 50 gives the 145Kb below.
  settings.arealimits = {100, -5, 0};
  settings.deathrowlmt = 50;
  // The values go in by position, so reordering the fields of areastats_t changes what they mean
  // here. The averages follow from them: age 71 / 7 files is 10, 700Kb / 3 areas is 233.
  const std::string t = reporttext(settings, areastats_t{7, 10, 700, 71, 2, 1, 4});
  static const struct {
    const char* line;
  } cases[] = {
      {"       Number of File Areas   : 3\n"},
      {"       Number of Files Online : 7\n"},
      {"       Total Kb Used          : 700Kb\n"},
      {"       Total Kb Allocated     : 145Kb\n"},
      {"       Total Listed Downloads : 10 Times\n"},
      {"\n       Avg. Age of Files      : 10 Days\n"},
      {"       Avg. File Area Size    : 233 Kilobytes\n"},
      {"       Avg. File Size         : 100 Kilobytes\n"},
      {"       Avg. Files per Area    : 2 Files\n"},
      {"       Avg. Downloads / Area  : 3 Downloads\n"},
      {"       New Uploads Processed  : 2 Files\n"},
      {"       Files Sent to Deathrow : 4 Files\n"},
      {"       Deathrow Files Killed  : 1 Files\n"},
  };
  for (const auto& c : cases) EXPECT_NE(t.find(c.line), std::string::npos) << c.line;
}

}  // namespace
