// The preview's facts of a listing: found in the held directory, then told.
#include "run/previewfacts.h"

#include <algorithm>
#include <vector>

#include "run/adopt.h"

namespace {

// The plain files in `d` that no entry names, the program's own files aside:
// counts them and adds up their kilobytes.
void unlisted(const vfs::dirhandle& d, const entries_t& es, std::int64_t& count, std::int64_t& kb) {
  std::vector<std::string> names;
  vfs::listdir(d, names);
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < es.count; ++i) listed.emplace_back(es.at[i].diskname());
  std::sort(listed.begin(), listed.end());
  count = kb = 0;
  platform::fileinfo info;
  for (const std::string& n : names) {
    if (isreserved(n) || std::binary_search(listed.begin(), listed.end(), n)) continue;
    if (vfs::statat(d, n, info) || !info.regular) continue;
    ++count;
    kb = satadd(kb, std::max<std::int64_t>(1, info.length / 1024));
  }
}

}  // namespace

void previewfacts::opening(const std::string& path) {
  listpath_ = path;
  passingteller::opening(path);
}

void previewfacts::lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                            const vfs::dirhandle& d) {
  listingfacts_t facts;
  // A listing not adopted yet names its files as --adopt would bring them under
  // management: those are not files no line names.
  adoptfound_t found;
  if (!a.deathrow && !l.marked) {
    facts.unmarked = true;
    if (adoptat(l.head, d, c_, facts.adoptline, facts.adoptname, facts.lookerror, &found)) {
      facts.counters = counternotes(found.listing, found.entries, c_, listpath_);
    } else {
      facts.adoptline = 0;
    }
  } else if (!a.deathrow) {
    facts.counters = counternotes(l, es, c_, listpath_);
  }
  unlisted(d, a.deathrow || l.marked ? es : found.entries, facts.strays, facts.straykb);
  facts_.foreseen(facts);
  passingteller::lookedup(a, l, es, d);
}
