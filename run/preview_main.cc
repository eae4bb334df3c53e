// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include "areas/areas.h"
#include "platform/platform.h"
#include "report/report.h"
#include "settings/settings.h"

namespace {
constexpr char kBegin[] = "\n\nAreaCull Version %s: Preview - nothing is changed.\n";
constexpr char kTotals[] = "\n   *** REPORT TOTALS ***\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Preview.\n";
}  // namespace

int main() {
  platform::startup();
  platform::say(fillin(kBegin, AREACULL_VERSION));
  initialize();
  boardview_t view;
  for (std::int64_t i = 0; i < cfgdata.numdirs; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    previewarea(cfgdata.dirlst[at], cfgdata.lmtlst[at], view);
  }
  previewarea(cfgdata.deathrowdir, cfgdata.deathrowlmt, view);
  platform::say(kTotals);
  platform::say(withoutcodes(reporttext(cfgdata)));
  platform::say("\n");
  platform::say(kEnd);
  return 0;
}
