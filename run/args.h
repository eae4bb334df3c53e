// The command line of both programs: they take no arguments but for help, the
// version, their one mode (and areacull --rescue NAME AREA/) and how long to wait for
// another run, so that a word typed by mistake never starts a run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "settings/settings.h"

// What the command line asks for, or what is wrong with it.
enum class asked_t {
  go,          // no argument: the program's work
  mode,        // its one mode (--adopt, --summary)
  rescue,      // --rescue NAME AREA/
  help,        // --help, -h
  version,     // --version, -V
  unknown,     // an argument it does not take
  toomany,     // more than one argument
  rescueargs,  // --rescue without a name and an area, or with more
  nowait       // --wait without a whole number of seconds
};
struct cmdline_t {
  asked_t asked = asked_t::go;
  std::string_view unknown;              // the argument not taken
  std::vector<std::string_view> rescue;  // NAME and AREA/
  std::int64_t waitseconds = kDefaultWait;
};

// Reads the arguments after the program's name: `mode` is the one mode it takes,
// `rescues` whether it takes --rescue NAME AREA/ too.
cmdline_t readargs(int argc, const char* const* argv, std::string_view mode, bool rescues);
