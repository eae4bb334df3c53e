// areacull: one unattended maintenance run over a board's file areas.
#include "areas/areas.h"
#include "platform/platform.h"
#include "report/report.h"
#include "settings/settings.h"

namespace {
constexpr char kBegin[] = "\n\nAreaCull Version %s: Begin Run.\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Run.\n";
}  // namespace

int main() {
  platform::startup();
  platform::say(fillin(kBegin, AREACULL_VERSION));
  initialize();
  for (std::int64_t i = 0; i < cfgdata.numdirs; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    weedfiles(cfgdata.dirlst[at], cfgdata.lmtlst[at]);
  }
  // Deathrow goes last, so it finds every file this run moved into it.
  weedfiles(cfgdata.deathrowdir, cfgdata.deathrowlmt);
  report();
  platform::say(kEnd);
  return 0;
}
