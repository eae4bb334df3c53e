// The write phase: the new listing's bytes from the plan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areas/decide.h"

// The new listing's bytes, CR LF ends.
std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const fbinfo_t& stats,
                       std::int64_t limitkb, bool deathrow);
