// areacull-preview: shows what the next areacull run in this directory would do,
// area by area, and changes nothing on the board.
#include <string_view>
#include <vector>

#include "areas/pass.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/args.h"
#include "run/commandwords.h"
#include "run/previewwords.h"
#include "run/refusal.h"
#include "run/summary.h"
#include "settings/check.h"
#include "settings/settings.h"
#include "vfs/disk.h"
#include "vfs/foreseen.h"

namespace {

// The run's own passes, on the board as they would leave it, in the preview's
// words: the summary of what they did, then (`details`) what they said.
bool foresee(const config_t& settings, bool details, commandwords& said) {
  foreseenfs foreseen;
  previewwords words;
  previewfacts facts(words, words, settings);
  summarywords summary(facts);
  board_t board(foreseen, summary);
  // The disk under the foreseen board is warmed ahead of the passes, as a run's is.
  diskfs disk;
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  board.ahead = &ahead;
  areastats_t totals;
  platform::heldtext held;
  held.keep = details;
  platform::holdsay(&held);
  runareas(settings, board, totals);
  platform::holdsay(nullptr);
  said.summary(summary.rows());
  if (details) said.details(held, reporttext(settings, totals));
  return words.warned();
}
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  commandwords said(program_t::preview);
  const cmdline_t args = readargs(argc, argv, "--summary", false);
  if (int status = said.answered(args); status >= 0) return status;
  const bool details = args.asked != asked_t::mode;
  said.begin(work_t::preview);
  config_t settings;
  std::vector<std::string> lines;
  configwords configsaid;
  if (int status = initialize(settings, args.waitseconds, configsaid, &lines); status != 0) {
    return status;
  }
  if (details) said.said(configsummary(settings));
  // What would stop the run stops the preview, with the run's words.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    said.said(refused);
    return 3;
  }
  if (const std::string refused = rulesign(settings); !refused.empty()) {
    said.said(refused);
    return 3;
  }
  const std::vector<std::string> warnings = configwarnings(settings, lines);
  for (const std::string& w : warnings) said.said(w);
  said.said(nestingnotes(settings));
  const bool warned = foresee(settings, details, said);
  said.end(work_t::preview);
  return warnings.empty() && !warned ? 0 : 1;
}
