// The run report: the run totals and averages written to the file named on line 6
// of the configuration, ready for display by the board software when it is ".ASC".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

// Writes the report; ends the process with status 3 when it cannot be written.
void report();
// The sum of every area's limit and deathrow's, in kilobytes.
std::int64_t asize();
// The report's text, with "\n" line ends, for the settings `c`.
std::string reporttext(const config_t& c);
// The text without the form feed and the board's display codes.
std::string withoutcodes(std::string_view text);
