// The settings record of a run and the loader of the configuration file CONFIG.AC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fold.h"
#include "platform/scan.h"
#include "platform/textfile.h"
#include "settings/configwords.h"
#include "settings/rules.h"

// The orders a listing is written in (CONFIG.AC's line 3): by name (NAME), youngest
// first (AGE), oldest first (RAGE), or, for any other word, as the area is culled.
enum class order_t { name = 0, youngest = 1, oldest = 2, asculled = 3 };

// CONFIG.AC's lines, numbered from 1: seven in fixed places, then one per area.
// The settings file, in the board's directory.
inline constexpr char kConfigName[] = "CONFIG.AC";

enum configline : std::size_t {
  kDfactorLine = 1,
  kBracesLine,
  kOrderLine,
  kTouchdateLine,
  kMaxkillLine,
  kReportLine,
  kDeathrowLine,
  kFirstAreaLine,
};

// The most ordinary areas a configuration holds.
inline constexpr std::int64_t kMaxAreas = 500;

// A line of CONFIG.AC where a number belongs that holds none as it stands.
struct numberslip_t {
  std::size_t line = 0;  // numbered from 1
  std::string text;      // what stands where the number belongs
  bool glued = false;    // digits with more glued to them (6MB, 3.5, 7,): refused
  bool limit = false;    // a limit in kilobytes, for which no number means none
};

struct config_t {
  std::string lbrace;              // opening character of a download counter; empty: counters off
  std::string rbrace;              // its closing character
  std::string ibrace;              // the empty counter field, braces and blanks
  std::int64_t dfactor = 0;        // days of youth credited per download
  order_t sortby = order_t::name;  // order listings are written in
  std::int64_t touchdate = 0;      // 1: new uploads are stamped with the current time
  std::int64_t maxkill = 0;        // most files culled from one area in a run
  std::string report;              // the report file's name
  std::int64_t numdirs = 0;        // ordinary areas, 0 to kMaxAreas
  std::int64_t deathrowlmt = 0;    // deathrow's limit in kilobytes; <= 0: none
  std::string deathrowdir;         // deathrow's directory, with its separator
  std::vector<std::string> areadirs;     // areas' directories, in file order
  std::vector<std::int64_t> arealimits;  // their limits in kilobytes; <= 0: none
  std::vector<numberslip_t> slips;       // number lines that held no plain number
  bool rulesfile = false;                // RULES.AC is there
  std::vector<rule_t> rules;             // its rules, in file order
  ruleslip_t ruleslip;                   // why it cannot be taken, when it cannot
};

// One configured area as a run goes through it.
struct area_t {
  std::string dir;           // with its separator; empty: the current directory
  std::int64_t limitkb = 0;  // 0 or less: no limit
  bool deathrow = false;     // deathrow's own pass: whole listing managed, culls deleted
  std::size_t at = 0;        // its place among CONFIG.AC's areas; deathrow's: theirs
};
// The configured areas in the order a run takes them: CONFIG.AC's, then deathrow
// last, so that it finds every file the others move into it.
std::vector<area_t> areasof(const config_t& c);

// Loads `c` from CONFIG.AC in the current directory, printing its progress, and
// keeps the lines it read in `lines` when given. CONFIG.AC stays open, locked, until
// the process ends, so that two runs in one directory take turns; a run waits at
// most `waitseconds` for the lock. Returns the exit status to stop with, 3, when the
// file cannot be opened or read or the wait runs out; 0 otherwise.
inline constexpr std::int64_t kDefaultWait = 3600;
int initialize(config_t& c, std::int64_t waitseconds, configteller& tell,
               std::vector<std::string>* lines = nullptr);
// The sign of a missing or extra line shown by line 6, or empty: a report name that
// is empty, made of digits only, ends with a directory separator, or names a
// directory.
std::string shiftsign(const config_t& c);
// The refusal of a number with more glued to it, which would be read half (`6MB` as
// 6 Kb), or empty.
std::string numbersign(const config_t& c);
// What the run takes each word standing where a number belongs for, a line each.
std::string numbernotes(const config_t& c);

// Reads RULES.AC, when it is there, into `c`: its rules, or why they cannot be
// taken (a link or no plain file, unreadable, too large, a line that is no rule).
void loadrules(config_t& c);

// Fills `c` from configuration text; lines the text lacks leave their fields as
// they are. The lines read go into `lines` when given.
void loadconfig(platform::textreader& r, config_t& c, std::vector<std::string>* lines = nullptr);

// A directory as paths are joined to it: with its separator at the end, added when
// it lacks one. Empty stays empty, the current directory.
std::string asdirectory(std::string_view word);
