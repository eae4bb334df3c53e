// The run report: the run totals and averages written to the file named on line 6
// of the configuration, ready for display by the board software when it is ".ASC".
#pragma once

#include <cstdint>
#include <string>

// Writes the report; ends the process with status 3 when it cannot be written.
void report();
// The sum of every area's limit and deathrow's, in kilobytes.
std::int64_t asize();
// The report's text, with "\n" line ends; upper-cases cfgdata.report in place.
std::string reporttext();
