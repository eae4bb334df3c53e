// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include "areas/areas.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/args.h"
#include "run/refusal.h"
#include "settings/settings.h"

namespace {
constexpr char kUsage[] =
    "usage: areacull-preview [--help | --version]\n"
    "Run it in the board's directory: it shows the settings of CONFIG.AC as areacull reads\n"
    "them, warns of lines that look mistaken, and shows what the next areacull run would do\n"
    "in every area and deathrow. It changes nothing.\n"
    "Exit status: 0 no warnings, 1 warnings, 2 wrong arguments, 3 a run would stop.\n";
constexpr char kBegin[] = "\n\nAreaCull Version %s: Preview - nothing is changed.\n";
constexpr char kTotals[] = "\n   *** REPORT TOTALS ***\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Preview.\n";
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  if (int status = takeargs(argc, argv, "areacull-preview", kUsage); status >= 0) return status;
  platform::say(fillin(kBegin, AREACULL_VERSION));
  std::vector<std::string> lines;
  initialize(&lines);
  platform::say(configsummary(cfgdata));
  // What would stop the run stops the preview, with the run's words.
  if (const std::string refused = refusal(cfgdata); !refused.empty()) {
    platform::say(refused);
    return 3;
  }
  const std::vector<std::string> warnings = configwarnings(cfgdata, lines);
  for (const std::string& w : warnings) platform::say(w);
  bool warned = !warnings.empty();
  boardview_t view;
  for (std::int64_t i = 0; i < cfgdata.numdirs; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    warned = previewarea(cfgdata.dirlst[at], cfgdata.lmtlst[at], view) || warned;
  }
  warned = previewarea(cfgdata.deathrowdir, cfgdata.deathrowlmt, view) || warned;
  platform::say(kTotals);
  platform::say(withoutcodes(reporttext(cfgdata)));
  platform::say("\n");
  platform::say(kEnd);
  return warned ? 1 : 0;
}
