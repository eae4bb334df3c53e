// areacull: one unattended maintenance run over a board's file areas.
#include <algorithm>
#include <string>

#include "areas/behind.h"
#include "areas/pass.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/adopt.h"
#include "run/args.h"
#include "run/commandwords.h"
#include "run/refusal.h"
#include "run/rescue.h"
#include "run/runwords.h"
#include "run/summary.h"
#include "settings/settings.h"
#include "vfs/disk.h"

namespace {

// The run: every area's pass, deathrow's last, then the report, and the summary of
// what the passes did at the end, where the nightly mail shows it at a glance.
int run(const config_t& settings, vfs::filesystem& disk, commandwords& said) {
  runwords words;
  summarywords summary(words);
  board_t board(disk, summary);
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  board.ahead = &ahead;
  behind_t placing(summary, kPlacingThreads);
  board.behind = &placing;
  areastats_t totals;
  const bool clean = runareas(settings, board, totals);
  reportwords reportsaid;
  const bool reported = report(settings, totals, reportsaid);
  said.summary(summary.rows());
  if (!reported) return 3;
  said.end(work_t::run);
  return clean ? 0 : 1;
}

// Adopting the board: the marker line put into the areas' listings; deathrow's and
// everything else left alone.
int adopt(const config_t& settings, vfs::filesystem& disk, commandwords& said) {
  bool clean = true;
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  std::size_t n = 0;
  adoptwords words;
  for (const area_t& a : areasof(settings)) {
    if (a.deathrow) continue;
    ahead.reached(n++);
    clean = adoptarea(a, settings, disk, words) && clean;
  }
  said.end(work_t::adopt);
  return clean ? 0 : 1;
}

// Bringing one file back from deathrow.
int rescue(const config_t& settings, const cmdline_t& args, vfs::filesystem& disk,
           commandwords& said) {
  rescuewords words;
  const int status =
      rescue(settings, std::string(args.rescue[0]), asdirectory(args.rescue[1]), disk, words);
  said.end(work_t::rescue);
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  commandwords said(program_t::areacull);
  const cmdline_t args = readargs(argc, argv, "--adopt", true);
  if (int status = said.answered(args); status >= 0) return status;
  const work_t work = args.asked == asked_t::rescue ? work_t::rescue
                      : args.asked == asked_t::mode ? work_t::adopt
                                                    : work_t::run;
  said.begin(work);
  config_t settings;
  configwords configsaid;
  if (int status = initialize(settings, args.waitseconds, configsaid); status != 0) return status;
  // A slip in CONFIG.AC that would harm the board stops the run before any pass.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    said.said(refused);
    return 3;
  }
  if (const std::string refused = rulesign(settings); !refused.empty()) {
    said.said(refused);
    return 3;
  }
  // A word where a number belongs is read as no number: the run says what it takes,
  // and ends with status 1 at least, so that cron and systemd see the slip.
  const std::string notes = numbernotes(settings);
  said.said(notes);
  said.said(nestingnotes(settings));
  const int slipped = notes.empty() ? 0 : 1;
  diskfs disk;
  const int status = work == work_t::rescue  ? rescue(settings, args, disk, said)
                     : work == work_t::adopt ? adopt(settings, disk, said)
                                             : run(settings, disk, said);
  return std::max(status, slipped);
}
