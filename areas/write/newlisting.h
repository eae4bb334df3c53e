// The write phase: the new listing's bytes from the plan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "areas/decide/decide.h"

// Where a new listing goes as it is made: handed to `sink` a piece at a time, or
// without one kept whole in `buf`. The first error sticks, and ends the handing.
struct listingout {
  std::function<std::error_code(std::string_view)> sink;
  std::string buf;
  std::error_code error;
};
// Makes the new listing in the line ends `style` into `out`, and hands on the rest;
// the error of a piece that could not be handed.
std::error_code writenewlisting(listingout& out, const listing_t& l, const entries_t& es,
                                const std::vector<std::uint32_t>& order, const areastats_t& stats,
                                std::int64_t limitkb, bool deathrow, platform::lineend style);
// The new listing's bytes, in line ends `style`.
std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const areastats_t& stats,
                       std::int64_t limitkb, bool deathrow,
                       platform::lineend style = platform::lineend::crlf);
