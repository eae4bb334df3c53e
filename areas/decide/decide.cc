// The decide phase: the area's list in its reading order, the entries culled from
// its front while the area is over its limit, and what the transfers' outcomes make
// of the plan.
#include "areas/decide/decide.h"

#include <algorithm>

#include "areas/decide/list.h"

namespace {

// The cull where rules speak: theirs first, then the limit's, all in cull order.
void decideruled(const entries_t& es, std::int64_t limitkb, std::int64_t maxkill,
                 const ruling_t& ruling, plan_t& plan) {
  sortindices(es.at.get(), plan.kept, plan.listorder);
  std::vector<bool> leaves(plan.kept.size(), false);
  std::int64_t counted = 0;
  const auto take = [&](std::size_t k) {
    leaves[k] = true;
    takestats(plan.stats, es.at[plan.kept[k]]);
    ++counted;
  };
  for (std::size_t k = 0; k < plan.kept.size() && counted < maxkill; ++k) {
    if (ruling.verdict[plan.kept[k]] == ruled_t::leave) take(k);
  }
  for (std::size_t k = 0; k < plan.kept.size(); ++k) {
    if (limitkb <= 0 || plan.stats.size <= limitkb || counted >= maxkill) break;
    if (leaves[k]) continue;
    if (ruling.verdict[plan.kept[k]] == ruled_t::keep) {
      plan.passedover.push_back(plan.kept[k]);
      plan.passedoverby.push_back(ruling.by[plan.kept[k]]);
      continue;
    }
    take(k);
  }
  std::vector<std::uint32_t> stay;
  for (std::size_t k = 0; k < plan.kept.size(); ++k) {
    const std::uint32_t i = plan.kept[k];
    if (!leaves[k]) {
      stay.push_back(i);
      continue;
    }
    plan.leaving.push_back(i);
    plan.leavingby.push_back(ruling.verdict[i] == ruled_t::leave ? ruling.by[i] : -1);
  }
  plan.kept = std::move(stay);
}

}  // namespace

void decide(const entries_t& es, const areastats_t& stats, std::int64_t limitkb,
            std::int64_t maxkill, bool deathrow, plan_t& plan, std::int64_t arrivedkb,
            const ruling_t* ruling) {
  // Oldest credited age first, so the cull takes those; deathrow in its listing
  // order, arrivals appended at its end, so its cull takes what came first.
  plan = plan_t{};
  plan.listorder = order_t::oldest;
  plan.queue = deathrow;
  plan.stats = stats;
  plan.kept.resize(es.count);
  for (std::size_t i = 0; i < es.count; ++i) plan.kept[i] = static_cast<std::uint32_t>(i);
  if (!deathrow && ruling != nullptr && ruling->any) {
    decideruled(es, limitkb, maxkill, *ruling, plan);
    return;
  }
  // An area within its limit culls nothing: its list is sorted only as it is written.
  if (limitkb <= 0 || plan.stats.size <= limitkb) {
    plan.sorted = plan.queue;
    return;
  }
  if (!plan.queue) sortindices(es.at.get(), plan.kept, plan.listorder);
  // Deathrow makes room for what arrived tonight whatever its count, so that a
  // deathrow within its limit stays within it; past that, maxkill files as an area.
  std::size_t culled = 0;
  std::int64_t freed = 0, counted = 0;
  while (plan.stats.size > limitkb && culled < plan.kept.size()) {
    const bool arrivals = plan.queue && freed < arrivedkb;
    if (!arrivals && counted >= maxkill) break;
    if (!arrivals) ++counted;
    const entry_t& e = es.at[plan.kept[culled]];
    freed = satadd(freed, e.kilobytes());
    takestats(plan.stats, e);
    ++culled;
  }
  // The culled leave in the order they were culled: an area's oldest credited age
  // first, so that deathrow's queue holds a night's arrivals oldest first too; deathrow
  // deletes its queue's front first.
  plan.leaving.assign(plan.kept.begin(), plan.kept.begin() + static_cast<std::ptrdiff_t>(culled));
  plan.leavingby.assign(culled, -1);
  plan.kept.erase(plan.kept.begin(), plan.kept.begin() + static_cast<std::ptrdiff_t>(culled));
}

void settle(const entries_t& es, const std::vector<left_t>& how, bool deathrow, plan_t& plan) {
  for (std::size_t k = 0; k < plan.leaving.size() && k < how.size(); ++k) {
    const std::uint32_t i = plan.leaving[k];
    if (how[k] == left_t::gone) continue;
    if (how[k] == left_t::left) {
      std::int64_t& count = deathrow ? plan.stats.kills : plan.stats.moves;
      count = satadd(count, 1);
      continue;
    }
    // The file stayed where it was, so its line stays in its listing, in its place.
    addstats(plan.stats, es.at[i]);
    if (plan.queue) {
      plan.kept.insert(std::lower_bound(plan.kept.begin(), plan.kept.end(), i), i);
    } else {
      insertinorder(es.at.get(), plan.kept, i, plan.listorder);
    }
  }
}

bool resorts(const plan_t& plan, const config_t& c) {
  return !plan.queue && c.sortby != plan.listorder && c.sortby != order_t::asculled;
}

std::vector<std::uint32_t> writeorder(const entries_t& es, plan_t& plan, const config_t& c) {
  // The list itself becomes the order: a big area holds it once.
  std::vector<std::uint32_t> order = std::move(plan.kept);
  plan.kept.clear();
  if (!plan.sorted) {
    // Every entry, in listing order: a listing read in name order and written so needs
    // no sorting at all.
    if (resorts(plan, c) && c.sortby == order_t::name && order.size() == es.count &&
        listedbyname(es.at.get(), es.count)) {
      return order;
    }
    sortindices(es.at.get(), order, plan.listorder);
  }
  if (resorts(plan, c)) sortindices(es.at.get(), order, c.sortby);
  return order;
}

void addtotals(areastats_t& fb, const areastats_t& area, bool deathrow) {
  fb.kills = satadd(fb.kills, area.kills);
  if (deathrow) return;
  fb.size = satadd(fb.size, area.size);
  fb.files = satadd(fb.files, area.files);
  fb.age = satadd(fb.age, area.age);
  fb.dnld = satadd(fb.dnld, area.dnld);
  fb.moves = satadd(fb.moves, area.moves);
  fb.upld = satadd(fb.upld, area.upld);
}
