// The write phase: the new listing's bytes from the plan.
#include "areas/cull.h"

std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const fbinfo_t& stats,
                       std::int64_t size, const carried_t& carried, bool deathrow) {
  platform::textwriter out;
  platform::writetomemory(out);
  platform::put(out, l.head);
  writeheader(out, stats.files, stats.size, size, avg(stats.age, stats.files), stats.dnld);
  // Room for every line as written, each line end a CR more, so that the buffer is
  // made once.
  std::size_t room = out.buf.size() + 64;
  for (std::uint32_t i : order) {
    const fl_t& e = es.at[i];
    room += 16 + e.name.size() + e.desc.size() + e.more.size() + platform::lineends(e.more);
  }
  for (const std::string* part : {&carried.entries, &carried.uploads}) {
    room += part->size() + platform::lineends(*part);
  }
  out.buf.reserve(room);
  for (std::uint32_t i : order) writeentry(out, es.at[i]);
  platform::put(out, carried.entries);
  if (!deathrow) writeuploads(out);
  platform::put(out, carried.uploads);
  return std::move(out.buf);
}
