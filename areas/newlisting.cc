// The write phase: the new listing's bytes from the plan.
#include "areas/newlisting.h"

std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const fbinfo_t& stats,
                       std::int64_t limitkb, bool deathrow) {
  platform::textwriter out;
  platform::writetomemory(out);
  platform::put(out, l.head);
  // The program's header stands on its own: below a head that ends in text, an empty
  // line first, which the head then keeps from run to run.
  const std::string& h = l.head;
  if (!h.empty() && h != "\n" && (h.size() < 2 || h.compare(h.size() - 2, 2, "\n\n") != 0)) {
    platform::put(out, "\n");
  }
  writeheader(out, stats.files, stats.size, limitkb, avg(stats.age, stats.files), stats.dnld);
  // Room for every line as written, each line end a CR more, so that the buffer is
  // made once.
  std::size_t room = out.buf.size() + 64;
  for (std::uint32_t i : order) {
    const fl_t& e = es.at[i];
    room += 16 + e.name.size() + e.desc.size() + e.more.size() + platform::lineends(e.more);
  }
  out.buf.reserve(room);
  for (std::uint32_t i : order) writeentry(out, es.at[i]);
  if (!deathrow) writeuploads(out);
  return std::move(out.buf);
}
