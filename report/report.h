// The run report: the run totals and averages written to the file named on line 6
// of the configuration, ready for display by the board software when it is ".ASC".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "areas/lookup/ageing.h"
#include "report/reportwords.h"
#include "settings/settings.h"

// Writes the report of the run's `totals` to the file the settings name, saying
// so; false, having said why, when it cannot be written.
bool report(const config_t& c, const areastats_t& totals, reportteller& tell);
// The report's text, with "\n" line ends.
std::string reporttext(const config_t& c, const areastats_t& totals);
// The text without the form feed and the board's display codes.
std::string withoutcodes(std::string_view text);
