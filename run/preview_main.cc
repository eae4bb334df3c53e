// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include "areas/pass.h"
#include "platform/disk.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/args.h"
#include "run/previewwords.h"
#include "run/refusal.h"
#include "settings/check.h"
#include "settings/settings.h"
#include "vfs/foreseen.h"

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
  // The run's own passes, on the board as they would leave it, in the preview's words.
  foreseenfs foreseen;
  previewwords words(settings);
  board_t board(foreseen, words);
  // The disk under the foreseen board is warmed ahead of the passes, as a run's is.
  diskfs disk;
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  board.ahead = &ahead;
  fbinfo_t totals;
  runareas(settings, board, totals);
  platform::say(kTotals);
  platform::say(withoutcodes(reporttext(settings, totals)));
  platform::say("\n");
  platform::say(kEnd);
  return warnings.empty() && !words.warned() ? 0 : 1;
}
