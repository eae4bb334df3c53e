// The signs that CONFIG.AC does not say what its sysop meant, so badly that a run
// would harm the board: both programs refuse to go on when one shows.
#pragma once

#include <string>

#include "settings/settings.h"

// The refusal to print, or empty when the settings may be run: the sign of a line
// missing or extra on line 6, or deathrow on line 7 naming no directory, a directory
// that is not there, an area's directory, or a listing that is an area's.
std::string refusal(const config_t& c);
// The refusal of RULES.AC, or empty: a file that cannot be read as rules, a line that
// is no rule, an area that is no area of CONFIG.AC, deathrow named as an area. Where
// there is none, each rule's areas are matched to CONFIG.AC's (rule_t::at).
std::string rulesign(config_t& c);
// A line for each area whose directory deathrow's lies inside, or that lies inside
// deathrow's: allowed, for each has its own listing, but a sysop moving one moves
// the other.
std::string nestingnotes(const config_t& c);
