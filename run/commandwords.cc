// The words each program says around its passes.
#include "run/commandwords.h"

#include "platform/message.h"
#include "report/report.h"

namespace {
// answered prints this text as it stands, without fillin. The 3600 is plain text here and in the
// preview's usage and does not follow kDefaultWait, so a change of that constant means changing
// both texts. The status numbers have to agree with what main and answered return.
constexpr char kRunUsage[] =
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
constexpr char kPreviewUsage[] =
    "usage: areacull-preview [--wait SECONDS] [--summary | --help | --version]\n"
    "Run it in the board's directory: it shows the settings of CONFIG.AC as areacull reads\n"
    "them, warns of lines that look mistaken, and shows what the next areacull run would do\n"
    "in every area and deathrow: a summary of one line an area, then the details.\n"
    "--summary shows the summary alone. It changes nothing.\n"
    "--wait SECONDS waits that long at most (3600 unless given) for a run in this\n"
    "directory to end; past it nothing is shown and the status is 3.\n"
    "Exit status: 0 no warnings, 1 warnings, 2 wrong arguments, 3 a run would stop.\n";
constexpr char kVersion[] = "%s " AREACULL_VERSION "\n";
// answered fills whichever complaint it picked with the program's name first and the argument
// second, so the name must hold the first slot; the three below have no slot for an argument.
constexpr char kUnknown[] = "%s: unknown argument <%s>\n";
constexpr char kOneOnly[] = "%s: one argument at most\n";
constexpr char kWaitSeconds[] = "%s: --wait takes a whole number of seconds\n";
constexpr char kRescueArgs[] = "%s: --rescue takes a file's name and an area\n";

constexpr char kBeginRun[] = "\n\nAreaCull Version " AREACULL_VERSION ": Begin Run.\n";
constexpr char kBeginAdopt[] =
    "\n\nAreaCull Version " AREACULL_VERSION ": Adopt - marker lines only.\n";
constexpr char kBeginRescue[] =
    "\n\nAreaCull Version " AREACULL_VERSION ": Rescue from deathrow.\n";
constexpr char kBeginPreview[] =
    "\n\nAreaCull Version " AREACULL_VERSION ": Preview - nothing is changed.\n";
constexpr char kEndRun[] = "\nAreaCull Version " AREACULL_VERSION ": End Run.\n";
constexpr char kEndAdopt[] = "\nAreaCull Version " AREACULL_VERSION ": End Adopt.\n";
constexpr char kEndRescue[] = "\nAreaCull Version " AREACULL_VERSION ": End Rescue.\n";
constexpr char kEndPreview[] = "\nAreaCull Version " AREACULL_VERSION ": End Preview.\n";

constexpr char kLost[] = "\n   (memory ran out: the details above are cut short)\n";
constexpr char kTotals[] = "\n   *** REPORT TOTALS ***\n";
}  // namespace

// -1 lets main go on, 0 follows help or the version, 2 follows a mistake. Both mains end at once
// on 0 or more, before a banner is printed or the settings are read.
int commandwords::answered(const cmdline_t& args) {
  const bool run = program_ == program_t::areacull;
  const char* name = run ? "areacull" : "areacull-preview";
  const char* usage = run ? kRunUsage : kPreviewUsage;
  // Stays null only on the paths that return inside the switch. A new asked_t value has to return
  // or set it there, or fillin below would be handed a null pattern.
  const char* wrong = nullptr;
  switch (args.asked) {
    case asked_t::go:
    case asked_t::mode:
    case asked_t::rescue:
      return -1;
    case asked_t::help:
      // Help that was asked for is ordinary output with status 0; the same text after a mistake
      // goes through complain instead.
      platform::say(usage);
      return 0;
    case asked_t::version:
      platform::say(fillin(kVersion, name));
      return 0;
    case asked_t::unknown:
      wrong = kUnknown;
      break;
    case asked_t::toomany:
      wrong = kOneOnly;
      break;
    case asked_t::rescueargs:
      wrong = kRescueArgs;
      break;
    case asked_t::nowait:
      wrong = kWaitSeconds;
      break;
  }
  platform::complain(fillin(wrong, name, args.unknown));
  platform::complain(usage);
  return 2;
}

void commandwords::begin(work_t work) {
  switch (work) {
    case work_t::run:
      platform::say(kBeginRun);
      break;
    case work_t::adopt:
      platform::say(kBeginAdopt);
      break;
    case work_t::rescue:
      platform::say(kBeginRescue);
      break;
    case work_t::preview:
      platform::say(kBeginPreview);
      break;
  }
}

// A begin may go without its end: a refusal, or a run whose report failed, returns 3 before this
// is reached.
void commandwords::end(work_t work) {
  switch (work) {
    case work_t::run:
      platform::say(kEndRun);
      break;
    case work_t::adopt:
      platform::say(kEndAdopt);
      break;
    case work_t::rescue:
      platform::say(kEndRescue);
      break;
    case work_t::preview:
      platform::say(kEndPreview);
      break;
  }
}

// The text does not pass through fillin, so a %s inside a name or pattern is not taken for a slot
// here. It may be empty: main hands over its notes without testing them.
void commandwords::said(const std::string& text) { platform::say(text); }

void commandwords::summary(const std::vector<arearow_t>& rows) { platform::say(summarytext(rows)); }

// The caller must have ended the holding with holdsay(nullptr) first, as foresee does; otherwise
// these lines would be held as well instead of printed.
void commandwords::details(const platform::heldtext& held, const std::string& reporttext) {
  platform::say(held.text);
  // Only the held text can be cut short, so the note stands right behind it; the totals come from
  // reporttext, which is built apart from it.
  if (held.lost) platform::say(kLost);
  platform::say(kTotals);
  platform::say(withoutcodes(reporttext));
  platform::say("\n");
}
