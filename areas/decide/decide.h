// The decide phase: which entries leave an area and in what order, and what the
// transfers' outcomes make of that.
#pragma once

#include <cstdint>
#include <vector>

#include "areas/decide/ruling.h"
#include "areas/lookup/ageing.h"

// Decide: which entries leave, in the order they are handed over.
struct plan_t {
  // The area's list, front first; in listing order where nothing is culled
  // (`sorted` false), until writeorder sorts it as it is written.
  std::vector<std::uint32_t> kept;
  bool sorted = true;
  std::vector<std::uint32_t> leaving;      // culled, in the order of their transfers
  std::vector<std::int32_t> leavingby;     // for each, the rule that culls it; -1: the limit
  std::vector<std::uint32_t> passedover;   // kept by a rule where the limit would take it
  std::vector<std::int32_t> passedoverby;  // for each, the rule that keeps it
  areastats_t stats;                       // of the kept entries, then the transfers
  order_t listorder = order_t::oldest;     // the list order while reading and culling
  // Deathrow is a queue: its entries in listing order, the files that arrived first
  // first, never re-sorted, so that its cull deletes what has waited longest.
  bool queue = false;
};
// Deathrow (`deathrow`) deletes while over its limit, its queue's front first, until it
// has deleted `arrivedkb` kilobytes, what arrived this run, and then at most `maxkill`
// files more; an area culls at most `maxkill`.
// With `ruling` (an ordinary area's, from RULES.AC) the rules' culls come first, in
// cull order, as far as maxkill allows; the limit's cull takes what is left of it and
// passes over what a rule keeps.
void decide(const entries_t& es, const areastats_t& stats, std::int64_t limitkb,
            std::int64_t maxkill, bool deathrow, plan_t& plan, std::int64_t arrivedkb = 0,
            const ruling_t* ruling = nullptr);
// What became of a culled entry: its file left (moved, or deleted from deathrow),
// stayed where it was, or was gone by the time it was to leave.
enum class left_t { left, stayed, gone };
// Takes the outcomes of the transfers (one per leaving entry): one that stayed keeps
// its line; one that left counts as moved or, in deathrow, killed; a gone one's line
// goes, as a missing file's does.
void settle(const entries_t& es, const std::vector<left_t>& how, bool deathrow, plan_t& plan);
// Whether the list is re-sorted into the configured order before it is written.
bool resorts(const plan_t& plan, const config_t& c);
// The order the new listing lists the kept entries in, made of the plan's list,
// which is left empty.
std::vector<std::uint32_t> writeorder(const entries_t& es, plan_t& plan, const config_t& c);

// An ordinary area's statistics go into the run totals; deathrow adds its deletions.
void addtotals(areastats_t& fb, const areastats_t& area, bool deathrow);
