// The run report: totals and averages in a fixed page, with the board's display codes.
#include "report/report.h"

#include "areas/read/entry.h"
#include "areas/read/listing.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "settings/settings.h"

namespace {

constexpr char kRule[] = "====================================================\n";
constexpr char kTitle[] = "=    AreaCull %s - File Area Maintenance Report  =\n";
constexpr char kWrittenOn[] = "=  Written on The Owl's Roost BBS, (555) 555-0142  =\n";
constexpr char kPrompt[] = "\nPress [Enter] To Continue:";
constexpr char kDisplayName[] = ".ASC";
constexpr char kFormFeed = '\f';
constexpr char kClearScreen = 0x05;
constexpr char kWaitKey = 0x01;

std::string line(const char* label, std::int64_t value, const char* unit) {
  return std::string(label) + std::to_string(value) + unit + "\n";
}

// A report named so gets the board's display codes.
bool fordisplay(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = upcase(c);
  return upper.find(kDisplayName) != std::string::npos;
}

// Every area's limit and deathrow's, added up.
std::int64_t allocated(const config_t& c) {
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < c.numdirs; ++i) {
    sum = satadd(sum, c.arealimits[static_cast<std::size_t>(i)]);
  }
  return satadd(sum, c.deathrowlmt);
}

}  // namespace

std::string reporttext(const config_t& c, const areastats_t& fb) {
  const std::int64_t areas = c.numdirs;
  const std::string title = fillin(kTitle, AREACULL_VERSION);
  std::string t = std::string(1, kFormFeed) + "\n" + kRule + title + kRule + "\n";
  t += line("       Number of File Areas   : ", areas, "");
  t += line("       Number of Files Online : ", fb.files, "");
  t += line("       Total Kb Used          : ", fb.size, "Kb");
  t += line("       Total Kb Allocated     : ", allocated(c), "Kb");
  t += line("       Total Listed Downloads : ", fb.dnld, " Times");
  t += line("\n       Avg. Age of Files      : ", avg(fb.age, fb.files), " Days");
  t += line("       Avg. File Area Size    : ", avg(fb.size, areas), " Kilobytes");
  t += line("       Avg. File Size         : ", avg(fb.size, fb.files), " Kilobytes");
  t += line("       Avg. Files per Area    : ", avg(fb.files, areas), " Files");
  t += line("       Avg. Downloads / Area  : ", avg(fb.dnld, areas), " Downloads");
  t += line("       New Uploads Processed  : ", fb.upld, " Files");
  t += line("       Files Sent to Deathrow : ", fb.moves, " Files");
  t += line("       Deathrow Files Killed  : ", fb.kills, " Files");
  // The display extras follow the name as it reads once upper-cased.
  const bool display = fordisplay(c.report);
  if (display) t.push_back(kClearScreen);
  t += std::string("\n") + kRule + kWrittenOn + kRule;
  if (display) {
    t += kPrompt;
    t.push_back(kWaitKey);
  }
  return t;
}

std::string withoutcodes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != kFormFeed && c != kClearScreen && c != kWaitKey) out.push_back(c);
  }
  return out;
}

bool report(const config_t& c, const areastats_t& totals, reportteller& tell) {
  tell.opening(c.report);
  // Written beside its name and renamed over it, so that nothing standing at the
  // name (a link, say) is ever written through.
  const std::size_t cut = platform::namestart(c.report);
  const std::string name = c.report.substr(cut);
  // Its directory is held while the report is written and renamed.
  platform::dirhandle dir;
  platform::opendirectory(c.report.substr(0, cut), dir);
  platform::fileinfo was;
  const bool there = !platform::statat(dir, name, was);
  platform::removein(dir, kTempName);
  platform::file f;
  if (std::error_code ec = platform::openin(dir, kTempName, platform::openmode::create, f)) {
    tell.failed(reportfail_t::opened, c.report, ec.message());
    return false;
  }
  tell.writing();
  platform::textwriter w;
  platform::writeto(w, f);
  platform::put(w, reporttext(c, totals));
  std::error_code ec = platform::flush(w);
  // An earlier report keeps its permission bits and owner; a new one gets the
  // bits any new file gets.
  bool owned = true;
  if (!ec) {
    ec = there && was.regular ? platform::keepowner(f, was, owned)
                              : platform::setmode(f, platform::newfilemode());
  }
  if (!ec) ec = platform::syncfile(f);
  const std::error_code closed = platform::closefile(f);
  if (!ec) ec = closed;
  if (!ec) ec = platform::renamein(dir, kTempName, dir, name, true);
  if (ec) {
    platform::removein(dir, kTempName);
    tell.failed(reportfail_t::written, c.report, ec.message());
    return false;
  }
  platform::syncdir(dir);
  tell.done();
  if (there && !was.regular) tell.replaced(c.report);
  return true;
}
