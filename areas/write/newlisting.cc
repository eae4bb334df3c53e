// The write phase: the new listing's bytes from the plan, made a piece at a time.
#include "areas/write/newlisting.h"

namespace {

// How much is made before it is handed on.
constexpr std::size_t kPiece = 1 << 16;

void handon(listingout& out) {
  if (!out.sink) return;
  if (!out.error && !out.buf.empty()) out.error = out.sink(out.buf);
  out.buf.clear();
}

}  // namespace

std::error_code writenewlisting(listingout& out, const listing_t& l, const entries_t& es,
                                const std::vector<std::uint32_t>& order, const areastats_t& stats,
                                std::int64_t limitkb, bool deathrow, platform::lineend style) {
  const std::string_view eol = platform::endbytes(style);
  appendtext(out.buf, l.head, eol);
  // The program's header stands on its own: below a head that ends in text, an empty
  // line first, which the head then keeps from run to run.
  const std::string& h = l.head;
  if (!h.empty() && h != "\n" && (h.size() < 2 || h.compare(h.size() - 2, 2, "\n\n") != 0)) {
    out.buf.append(eol);
  }
  appendtext(out.buf,
             headerlines(stats.files, stats.size, limitkb, avg(stats.age, stats.files), stats.dnld,
                         deathrow),
             eol);
  for (std::uint32_t i : order) {
    const entry_t& e = es.at[i];
    appendentry(out.buf, e.name(), e.quoted, e.desc(), e.more(), eol);
    if (out.buf.size() >= kPiece) handon(out);
  }
  if (!deathrow) appendtext(out.buf, uploadsline(), eol);
  handon(out);
  return out.error;
}

std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const areastats_t& stats,
                       std::int64_t limitkb, bool deathrow, platform::lineend style) {
  listingout out;
  writenewlisting(out, l, es, order, stats, limitkb, deathrow, style);
  return std::move(out.buf);
}
