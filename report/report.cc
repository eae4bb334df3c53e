#include "report/report.h"

#include "areas/areas.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "settings/settings.h"

namespace {

constexpr char kHeading[] = "\n   *** REPORT ***";
constexpr char kOpening[] = "\n   opening <";
constexpr char kOpeningEnd[] = "> - ";
constexpr char kOpenError[] = "error opening report file!\n";
constexpr char kWriteError[] = "error writing report file!\n";
constexpr char kWriting[] = "done\n   writing report - ";
constexpr char kDone[] = "done\n";

constexpr char kRule[] = "====================================================\n";
constexpr char kTitle[] = "=    AreaCull %s - File Area Maintenance Report  =\n";
constexpr char kWrittenOn[] = "=  Written on The Owl's Roost BBS, (555) 555-0142  =\n";
constexpr char kPrompt[] = "\nPress [Enter] To Continue:";
constexpr char kDisplayName[] = ".ASC";
constexpr char kClearScreen = 0x05;
constexpr char kWaitKey = 0x01;

std::string line(const char* label, std::int64_t value, const char* unit) {
  return std::string(label) + std::to_string(value) + unit + "\n";
}

}  // namespace

std::int64_t asize() {
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < cfgdata.numdirs; ++i) {
    sum = satadd(sum, cfgdata.lmtlst[static_cast<std::size_t>(i)]);
  }
  return satadd(sum, cfgdata.deathrowlmt);
}

std::string reporttext() {
  const fbinfo_t& fb = cfgdata.fb;
  const std::int64_t areas = cfgdata.numdirs;
  const std::string title = fillin(kTitle, AREACULL_VERSION);
  std::string t = std::string("\f\n") + kRule + title + kRule + "\n";
  t += line("       Number of File Areas   : ", areas, "");
  t += line("       Number of Files Online : ", fb.files, "");
  t += line("       Total Kb Used          : ", fb.size, "Kb");
  t += line("       Total Kb Allocated     : ", asize(), "Kb");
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
  for (char& c : cfgdata.report) c = upcase(c);
  const bool display = cfgdata.report.find(kDisplayName) != std::string::npos;
  if (display) t.push_back(kClearScreen);
  t += std::string("\n") + kRule + kWrittenOn + kRule;
  if (display) {
    t += kPrompt;
    t.push_back(kWaitKey);
  }
  return t;
}

void report() {
  platform::say(kHeading);
  platform::say(kOpening + cfgdata.report + kOpeningEnd);
  platform::file f;
  if (platform::openfile(cfgdata.report, platform::openmode::create, f)) {
    platform::say(kOpenError);
    platform::exitnow(3);
  }
  platform::say(kWriting);
  platform::textwriter w;
  platform::writeto(w, f);
  platform::put(w, reporttext());
  std::error_code ec = platform::flush(w);
  std::error_code closed = platform::closefile(f);
  if (ec || closed) {
    platform::say(kWriteError);
    platform::exitnow(3);
  }
  platform::say(kDone);
}
