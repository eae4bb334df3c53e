// The write phase: the new listing's bytes from the plan.
#include "areas/areas.h"

std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const fbinfo_t& stats,
                       std::int64_t size, const carried_t& carried, bool deathrow) {
  platform::textwriter out;
  platform::writetomemory(out);
  platform::put(out, l.head);
  writeheader(out, stats.files, stats.size, size, avg(stats.age, stats.files), stats.dnld);
  out.buf.reserve(out.buf.size() + 96 * order.size() + carried.entries.size() +
                  carried.uploads.size());
  for (std::uint32_t i : order) writeentry(out, es.at[i]);
  platform::put(out, carried.entries);
  if (!deathrow) writeuploads(out);
  platform::put(out, carried.uploads);
  return std::move(out.buf);
}
