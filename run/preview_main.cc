// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include "areas/preview.h"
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
  config_t settings;
  std::vector<std::string> lines;
  if (int status = initialize(settings, &lines); status != 0) return status;
  platform::say(configsummary(settings));
  // What would stop the run stops the preview, with the run's words.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    platform::say(refused);
    return 3;
  }
  const std::vector<std::string> warnings = configwarnings(settings, lines);
  for (const std::string& w : warnings) platform::say(w);
  foreseenboard board(settings);
  fbinfo_t totals;
  for (const area_t& a : areasof(settings)) runarea(a, settings, board, totals);
  platform::say(kTotals);
  platform::say(withoutcodes(reporttext(settings, totals)));
  platform::say("\n");
  platform::say(kEnd);
  return warnings.empty() && !board.warned() ? 0 : 1;
}
