// The rules applied to one area's entries.
#include "areas/decide/ruling.h"

#include <algorithm>

#include "platform/fold.h"

namespace {

bool appliesto(const rule_t& r, std::size_t area) {
  return r.at.empty() || std::find(r.at.begin(), r.at.end(), area) != r.at.end();
}

// Marks entry `i` as `verdict` says, by rule `k`: keep wins over leave.
void mark(ruling_t& out, std::size_t i, ruled_t verdict, std::size_t k) {
  if (out.verdict[i] == ruled_t::keep) return;
  if (out.verdict[i] == ruled_t::leave && verdict == ruled_t::leave) return;
  out.verdict[i] = verdict;
  out.by[i] = static_cast<std::int32_t>(k);
  out.any = true;
}

// The entries `newest` leaves: all but the `n` with the newest dates.
void ranknewest(const entries_t& es, std::vector<std::uint32_t>& matched, std::int64_t n,
                ruling_t& out, std::size_t k) {
  std::sort(matched.begin(), matched.end(), [&](std::uint32_t a, std::uint32_t b) {
    const entry_t& x = es.at[a];
    const entry_t& y = es.at[b];
    if (x.mtime != y.mtime) return x.mtime > y.mtime;
    const int byname = namecmp(x.name(), y.name());
    return byname != 0 ? byname > 0 : a > b;
  });
  for (std::size_t j = 0; j < matched.size(); ++j) {
    if (static_cast<std::int64_t>(j) >= n) mark(out, matched[j], ruled_t::leave, k);
  }
}

}  // namespace

ruling_t rulings(const entries_t& es, const std::vector<rule_t>& rules, std::size_t area) {
  ruling_t out;
  out.verdict.assign(es.count, ruled_t::none);
  out.by.assign(es.count, -1);
  std::vector<std::uint32_t> matched;
  // Keeps first, so that no later rule takes a kept file.
  for (bool keeps : {true, false}) {
    for (std::size_t k = 0; k < rules.size(); ++k) {
      const rule_t& r = rules[k];
      if ((r.what == rule_t::kind::keep) != keeps || !appliesto(r, area)) continue;
      matched.clear();
      for (std::size_t i = 0; i < es.count; ++i) {
        if (matchespattern(r.pattern, es.at[i].name()))
          matched.push_back(static_cast<std::uint32_t>(i));
      }
      switch (r.what) {
        case rule_t::kind::keep:
          for (std::uint32_t i : matched) mark(out, i, ruled_t::keep, k);
          break;
        case rule_t::kind::days:
          for (std::uint32_t i : matched) {
            if (es.at[i].daysold > r.n) mark(out, i, ruled_t::leave, k);
          }
          break;
        case rule_t::kind::newest:
          ranknewest(es, matched, r.n, out, k);
          break;
      }
    }
  }
  return out;
}
