// What RULES.AC's rules say of an area's entries: which are kept whatever the
// limit, and which leave tonight whatever the limit.
#pragma once

#include <cstdint>
#include <vector>

#include "areas/lookup/lookup.h"
#include "settings/rules.h"

enum class ruled_t : std::uint8_t { none, keep, leave };
struct ruling_t {
  std::vector<ruled_t> verdict;  // for each entry
  std::vector<std::int32_t> by;  // for each entry, the rule that decided it; -1: none
  bool any = false;              // a rule keeps or culls an entry
};

// The rules' verdicts on the aged entries `es` of the area at place `area` among
// CONFIG.AC's: a file a `keep` rule matches is kept; otherwise it leaves when a
// `newest` rule ranks it below its count (newest file date first, on equal dates the
// name later in name order) or a `days` rule finds it older (days old, no download
// credit).
ruling_t rulings(const entries_t& es, const std::vector<rule_t>& rules, std::size_t area);
