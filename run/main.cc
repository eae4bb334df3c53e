// areacull: one unattended maintenance run over a board's file areas.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "areas/pass.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/adopt.h"
#include "run/args.h"
#include "run/refusal.h"
#include "run/rescue.h"
#include "run/runwords.h"
#include "run/summary.h"
#include "settings/settings.h"
#include "vfs/disk.h"

namespace {
constexpr char kUsage[] =
    "usage: areacull [--wait SECONDS] [--adopt | --rescue NAME AREA/ | --help | --version]\n"
    "Run it in the board's directory: it reads CONFIG.AC there, checks, ages and culls\n"
    "every file area and deathrow, rewrites their listings and writes the report.\n"
    "--adopt only puts the marker line above the first entry of every listing that has\n"
    "none, so that its entries are managed from the next run on.\n"
    "--rescue NAME AREA/ brings the file NAME back from deathrow into the area AREA/,\n"
    "with its listing lines.\n"
    "--wait SECONDS waits that long at most (3600 unless given) for another run in\n"
    "this directory to end; past it nothing is done and the status is 3.\n"
    "areacull-preview shows what a run would do and changes nothing.\n"
    "Exit status: 0 done, 1 done with failures, 2 wrong arguments, 3 stopped.\n";
constexpr char kBegin[] = "\n\nAreaCull Version %s: Begin Run.\n";
constexpr char kBeginAdopt[] = "\n\nAreaCull Version %s: Adopt - marker lines only.\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Run.\n";
constexpr char kEndAdopt[] = "\nAreaCull Version " AREACULL_VERSION ": End Adopt.\n";
constexpr char kBeginRescue[] = "\n\nAreaCull Version %s: Rescue from deathrow.\n";
constexpr char kEndRescue[] = "\nAreaCull Version " AREACULL_VERSION ": End Rescue.\n";
constexpr char kRescueArgs[] = "areacull: --rescue takes a file's name and an area\n";

// The run: every area's pass, deathrow's last, then the report, and the summary of
// what the passes did at the end, where the nightly mail shows it at a glance.
int run(const config_t& settings, vfs::filesystem& disk) {
  runwords words;
  summarywords summary(words);
  board_t board(disk, summary);
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  board.ahead = &ahead;
  areastats_t totals;
  const bool clean = runareas(settings, board, totals);
  reportwords reportsaid;
  const bool reported = report(settings, totals, reportsaid);
  platform::say(summarytext(summary.rows()));
  if (!reported) return 3;
  platform::say(kEnd);
  return clean ? 0 : 1;
}

// Adopting the board: the marker line put into the areas' listings; deathrow's and
// everything else left alone.
int adopt(const config_t& settings, vfs::filesystem& disk) {
  bool clean = true;
  lookahead ahead(disk, aheadof(settings), kLookaheadThreads, kLookaheadAreas);
  std::size_t n = 0;
  adoptwords words;
  for (const area_t& a : areasof(settings)) {
    if (a.deathrow) continue;
    ahead.reached(n++);
    clean = adoptarea(a, settings, disk, words) && clean;
  }
  platform::say(kEndAdopt);
  return clean ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  std::vector<std::string_view> given(argv + 1, argv + argc);
  std::int64_t waitseconds = kDefaultWait;
  if (int status = takewait(given, "areacull", kUsage, waitseconds); status >= 0) return status;
  // --rescue NAME AREA/, and nothing else with it.
  const bool rescuing = !given.empty() && given[0] == "--rescue";
  if (rescuing && given.size() != 3) {
    platform::complain(kRescueArgs);
    platform::complain(kUsage);
    return 2;
  }
  const int args = rescuing ? -1 : takeargs(given, "areacull", kUsage, "--adopt");
  if (args >= 0) return args;
  platform::say(fillin(rescuing            ? kBeginRescue
                       : args == kTakeMode ? kBeginAdopt
                                           : kBegin,
                       AREACULL_VERSION));
  config_t settings;
  configwords configsaid;
  if (int status = initialize(settings, waitseconds, configsaid); status != 0) return status;
  // A slip in CONFIG.AC that would harm the board stops the run before any pass.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    platform::say(refused);
    return 3;
  }
  // A word where a number belongs is read as no number: the run says what it takes,
  // and ends with status 1 at least, so that cron and systemd see the slip.
  const std::string notes = numbernotes(settings);
  platform::say(notes);
  platform::say(nestingnotes(settings));
  const int slipped = notes.empty() ? 0 : 1;
  diskfs disk;
  if (rescuing) {
    rescuewords words;
    const int status = rescue(settings, std::string(given[1]), asdirectory(given[2]), disk, words);
    platform::say(kEndRescue);
    return std::max(status, slipped);
  }
  return std::max(args == kTakeMode ? adopt(settings, disk) : run(settings, disk), slipped);
}
