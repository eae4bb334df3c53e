// The settings as a preview shows them, and the signs that a line of CONFIG.AC did
// not say what its sysop meant.
#include "settings/check.h"

#include <algorithm>

#include "platform/message.h"
#include "platform/platform.h"

namespace {

// Turns the parsed settings into text for a preview and looks for lines of CONFIG.AC that were
// understood otherwise than they read. configsummary works from the config_t alone, while
// configwarnings holds it against the raw lines, because a parsed value does not tell how its line
// was written. Both arguments must therefore come from the same reading of the file. Both
// functions return their text and print nothing. Lines count from 1, so line `n` is `lines[n -
// 1]`.
constexpr char kHeading[] = "\n   *** CONFIGURATION ***\n";
constexpr char kRow[] = "   %s %s\n";
constexpr char kNoNumber[] = "   warning: line %s of CONFIG.AC holds no number: <%s>\n";
constexpr char kNoLimit[] = "   warning: line %s of CONFIG.AC: <%s> is no limit in kilobytes\n";
constexpr char kNoOrder[] =
    "   warning: line 3 of CONFIG.AC is no order (NAME, AGE or RAGE): <%s>; listings are "
    "not re-sorted\n";
constexpr char kCountersOff[] =
    "   warning: line 2 of CONFIG.AC turned the download counters off: <%s>\n";
constexpr char kFewLines[] = "   warning: CONFIG.AC has %s of its seven fixed lines\n";
constexpr char kEmptyArea[] =
    "   warning: line %s of CONFIG.AC is empty: an area in the current directory\n";
constexpr char kNoDir[] = "   warning: <%s> (line %s of CONFIG.AC) is no directory\n";
constexpr char kTwice[] = "   warning: area <%s> is listed again on line %s of CONFIG.AC\n";

// The value a line starts with.
std::string firstword(std::string_view line) {
  std::size_t pos = 0;
  return std::string(scanword(line, pos));
}

// A number where line `n` wants one.
void wantnumber(const std::vector<std::string>& lines, std::size_t n,
                std::vector<std::string>& out) {
  // A line the file lacks gets no warning of its own here; configwarnings tells of a short file
  // once, with kFewLines.
  if (lines.size() < n) return;
  std::size_t pos = 0;
  std::int64_t v = 0;
  if (!scanint(lines[n - 1], pos, v)) {
    // The line may still carry its newline, which would split the warning in two. Without one,
    // find gives npos and substr keeps the whole line.
    out.push_back(
        fillin(kNoNumber, std::to_string(n), lines[n - 1].substr(0, lines[n - 1].find('\n'))));
  }
}

// A limit, or nothing, behind a directory on line `n`.
void wantlimit(const std::vector<std::string>& lines, std::size_t n,
               std::vector<std::string>& out) {
  // Indexes unchecked, so the caller must make sure that line `n` exists.
  const std::string_view line = lines[n - 1];
  std::size_t pos = 0;
  scanword(line, pos);  // the directory
  // `at` is a copy, so that reading the word leaves `pos` before it and scanint below reads the
  // same text. For `UPLOADS lots`, `rest` is `lots`, scanint finds no number and the warning
  // quotes `lots`.
  std::size_t at = pos;
  const std::string_view rest = scanword(line, at);
  std::int64_t v = 0;
  // `none` is the documents' word for no limit: no slip.
  if (!rest.empty() && !samefolded(rest, "none") && !scanint(line, pos, v)) {
    out.push_back(fillin(kNoLimit, std::to_string(n), rest));
  }
}

// Zero and negative limits both mean none: 5000 gives `5000Kb`, 0 gives `no limit`.
std::string limit(std::int64_t kb) { return kb > 0 ? std::to_string(kb) + "Kb" : "no limit"; }

bool isdirectory(const std::string& dir) {
  platform::fileinfo info;
  // statpath's result tests false on success, hence the `!`; an empty name stands for the current
  // directory.
  return !platform::statpath(dir.empty() ? "." : dir, info) && info.directory;
}

}  // namespace

std::string configsummary(const config_t& c) {
  static const char* const kOrders[] = {"NAME", "AGE", "RAGE", "none"};
  std::string s = kHeading;
  s += fillin(kRow, "counters ", c.ibrace.empty() ? "off" : c.ibrace);
  s += fillin(kRow, "dfactor  ", std::to_string(c.dfactor) + " days per download");
  // The enumerator's number picks the word, so kOrders must keep order_t's order and have a string
  // for each of its values.
  s += fillin(kRow, "order    ", kOrders[static_cast<int>(c.sortby)]);
  s += fillin(kRow, "touchdate",
              std::to_string(c.touchdate) +
                  (c.touchdate == 1 ? " (new uploads get today's date)" : " (dates kept)"));
  s += fillin(kRow, "maxkill  ", std::to_string(c.maxkill) + " files per area and run");
  s += fillin(kRow, "report   ", c.report);
  s += fillin(kRow, "deathrow ", c.deathrowdir + "  " + limit(c.deathrowlmt));
  for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
    // `arealimits` runs parallel to `areadirs`: entry `i` of both belongs to one area.
    s += fillin(kRow, "area     ", c.areadirs[i] + "  " + limit(c.arealimits[i]));
  }
  // RULES.AC's rules, where it is there: each as written, with its line.
  for (const rule_t& r : c.rules) {
    s += fillin(kRow, "rule     ", r.text + "  (line " + std::to_string(r.line) + " of RULES.AC)");
  }
  return s;
}

std::vector<std::string> configwarnings(const config_t& c, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  if (lines.size() < kDeathrowLine) out.push_back(fillin(kFewLines, std::to_string(lines.size())));
  wantnumber(lines, kDfactorLine, out);
  // A first word of `!` is the deliberate way to turn the counters off, so only another word that
  // left `ibrace` empty is warned of.
  if (lines.size() >= kBracesLine && c.ibrace.empty() && firstword(lines[kBracesLine - 1]) != "!") {
    out.push_back(fillin(kCountersOff, firstword(lines[kBracesLine - 1])));
  }
  if (lines.size() >= kOrderLine && c.sortby == order_t::asculled)
    out.push_back(fillin(kNoOrder, firstword(lines[kOrderLine - 1])));
  wantnumber(lines, kTouchdateLine, out);
  wantnumber(lines, kMaxkillLine, out);
  // Line 6 and deathrow's directory are not warned of: a slip there is refused.
  if (lines.size() >= kDeathrowLine) wantlimit(lines, kDeathrowLine, out);
  // Area `i` is taken to stand on line kFirstAreaLine + i. The second bound keeps wantlimit's
  // index within `lines`.
  for (std::size_t i = 0; i < c.areadirs.size() && kFirstAreaLine + i <= lines.size(); ++i) {
    const std::string line = std::to_string(kFirstAreaLine + i);
    const std::string& dir = c.areadirs[i];
    wantlimit(lines, kFirstAreaLine + i, out);
    if (dir.empty()) out.push_back(fillin(kEmptyArea, line));
    if (!dir.empty() && !isdirectory(dir)) out.push_back(fillin(kNoDir, dir, line));
    // Searches only the areas before this one, so the first mention is never warned of: with A, B,
    // A, A the third and the fourth are.
    if (std::find(c.areadirs.begin(), c.areadirs.begin() + static_cast<std::ptrdiff_t>(i), dir) !=
        c.areadirs.begin() + static_cast<std::ptrdiff_t>(i)) {
      out.push_back(fillin(kTwice, dir, line));
    }
  }
  return out;
}
