// The settings as a preview shows them, and the signs that a line of CONFIG.AC did
// not say what its writer meant.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

// The settings as understood, one row each, under a heading.
std::string configsummary(const config_t& c);
// A warning line for each setting that did not read as its line expects, and for
// each sign of a missing or extra line, a missing directory, an area listed twice.
std::vector<std::string> configwarnings(const config_t& c, const std::vector<std::string>& lines);
