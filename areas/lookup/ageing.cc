// The entries aged, and the statistics of an area added up.
#include "areas/lookup/ageing.h"

#include "areas/lookup/filedate.h"

// Ages entries from their file times and downloads, summing them into totals that single entries
// can then join or leave.
void addstats(areastats_t& stats, const entry_t& e) {
  stats.files = satadd(stats.files, 1);
  stats.dnld = satadd(stats.dnld, e.dnld);
  stats.size = satadd(stats.size, e.kilobytes());
  stats.age = satadd(stats.age, e.daysold);
}

// Undoes addstats only while the entry's downloads, size and daysold are unchanged; upld stays.
void takestats(areastats_t& stats, const entry_t& e) {
  stats.files = satsub(stats.files, 1);
  stats.dnld = satsub(stats.dnld, e.dnld);
  stats.size = satsub(stats.size, e.kilobytes());
  stats.age = satsub(stats.age, e.daysold);
}

void ageentries(entries_t& es, const config_t& c, areastats_t& stats) {
  stats = areastats_t{};
  for (std::size_t i = 0; i < es.count; ++i) {
    entry_t& e = es.at[i];
    if (e.recent) stats.upld = satadd(stats.upld, 1);
    e.daysold = fileage(e.mtime);
    // With dfactor 5, 30 days and 4 downloads give 10.
    e.age = satsub(e.daysold, satmul(e.dnld, c.dfactor));
    addstats(stats, e);
  }
}
