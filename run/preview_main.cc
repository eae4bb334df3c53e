// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include <string_view>
#include <vector>

#include "areas/pass.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/args.h"
#include "run/previewwords.h"
#include "run/refusal.h"
#include "run/summary.h"
#include "settings/check.h"
#include "settings/settings.h"
#include "vfs/disk.h"
#include "vfs/foreseen.h"

namespace {
constexpr char kUsage[] =
    "usage: areacull-preview [--wait SECONDS] [--summary | --help | --version]\n"
    "Run it in the board's directory: it shows the settings of CONFIG.AC as areacull reads\n"
    "them, warns of lines that look mistaken, and shows what the next areacull run would do\n"
    "in every area and deathrow: a summary of one line an area, then the details.\n"
    "--summary shows the summary alone. It changes nothing.\n"
    "--wait SECONDS waits that long at most (3600 unless given) for a run in this\n"
    "directory to end; past it nothing is shown and the status is 3.\n"
    "Exit status: 0 no warnings, 1 warnings, 2 wrong arguments, 3 a run would stop.\n";
constexpr char kBegin[] = "\n\nAreaCull Version %s: Preview - nothing is changed.\n";
constexpr char kTotals[] = "\n   *** REPORT TOTALS ***\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Preview.\n";
constexpr char kLost[] = "\n   (memory ran out: the details above are cut short)\n";

// The run's own passes, on the board as they would leave it, in the preview's
// words: the summary of what they did, then (`details`) what they said.
bool foresee(const config_t& settings, bool details) {
  foreseenfs foreseen;
  previewwords words(settings);
  summarywords summary(words);
  board_t board(foreseen, summary);
  // The disk under the foreseen board is warmed ahead of the passes, as a run's is.
  diskfs disk;
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  board.ahead = &ahead;
  areastats_t totals;
  platform::heldtext said;
  said.keep = details;
  platform::holdsay(&said);
  runareas(settings, board, totals);
  platform::holdsay(nullptr);
  platform::say(summarytext(summary.rows()));
  if (details) {
    platform::say(said.text);
    if (said.lost) platform::say(kLost);
    platform::say(kTotals);
    platform::say(withoutcodes(reporttext(settings, totals)));
    platform::say("\n");
  }
  return words.warned();
}
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  std::vector<std::string_view> given(argv + 1, argv + argc);
  std::int64_t waitseconds = kDefaultWait;
  if (int status = takewait(given, "areacull-preview", kUsage, waitseconds); status >= 0) {
    return status;
  }
  const int args = takeargs(given, "areacull-preview", kUsage, "--summary");
  if (args >= 0) return args;
  const bool details = args != kTakeMode;
  platform::say(fillin(kBegin, AREACULL_VERSION));
  config_t settings;
  std::vector<std::string> lines;
  configwords configsaid;
  if (int status = initialize(settings, waitseconds, configsaid, &lines); status != 0) {
    return status;
  }
  if (details) platform::say(configsummary(settings));
  // What would stop the run stops the preview, with the run's words.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    platform::say(refused);
    return 3;
  }
  const std::vector<std::string> warnings = configwarnings(settings, lines);
  for (const std::string& w : warnings) platform::say(w);
  platform::say(nestingnotes(settings));
  const bool warned = foresee(settings, details);
  platform::say(kEnd);
  return warnings.empty() && !warned ? 0 : 1;
}
