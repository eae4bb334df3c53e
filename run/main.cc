// areacull: one unattended maintenance run over a board's file areas.
#include "areas/pass.h"
#include "platform/platform.h"
#include "report/report.h"
#include "run/args.h"
#include "run/refusal.h"
#include "settings/settings.h"

namespace {
constexpr char kUsage[] =
    "usage: areacull [--help | --version]\n"
    "Run it in the board's directory: it reads CONFIG.AC there, checks, ages and culls\n"
    "every file area and deathrow, rewrites their listings and writes the report.\n"
    "areacull-preview shows what a run would do and changes nothing.\n"
    "Exit status: 0 done, 1 done with failures, 2 wrong arguments, 3 stopped.\n";
constexpr char kBegin[] = "\n\nAreaCull Version %s: Begin Run.\n";
constexpr char kEnd[] = "\nAreaCull Version " AREACULL_VERSION ": End Run.\n";
}  // namespace

int main(int argc, char** argv) {
  platform::startup();
  if (int status = takeargs(argc, argv, "areacull", kUsage); status >= 0) return status;
  platform::say(fillin(kBegin, AREACULL_VERSION));
  config_t settings;
  if (int status = initialize(settings); status != 0) return status;
  // A slip in CONFIG.AC that would harm the board stops the run before any pass.
  if (const std::string refused = refusal(settings); !refused.empty()) {
    platform::say(refused);
    return 3;
  }
  const std::unique_ptr<board_t> board = realboard(settings);
  fbinfo_t totals;
  bool clean = true;
  for (const area_t& a : areasof(settings)) clean = runarea(a, settings, *board, totals) && clean;
  if (!report(settings, totals)) return 3;
  platform::say(kEnd);
  return clean ? 0 : 1;
}
