// Ageing the entries once they are looked up, and the statistics kept of them.
#pragma once

#include <cstdint>

#include "areas/lookup/lookup.h"
#include "settings/settings.h"

// Statistics of one area, or the run totals.
struct areastats_t {
  std::int64_t files = 0;  // entries kept
  std::int64_t dnld = 0;   // their downloads
  std::int64_t size = 0;   // their kilobytes
  std::int64_t age = 0;    // sum of their ages in days before download credit
  std::int64_t upld = 0;   // new uploads seen
  std::int64_t kills = 0;  // files deleted from deathrow
  std::int64_t moves = 0;  // files moved to deathrow
};

// Age: days old, credited age and size of each entry, and the area's statistics.
void ageentries(entries_t& es, const config_t& c, areastats_t& stats);
// Adds the entry to the statistics, or takes it off.
void addstats(areastats_t& stats, const entry_t& e);
void takestats(areastats_t& stats, const entry_t& e);
