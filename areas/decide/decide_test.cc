// The cull plan, the outcomes of the transfers, and the order listings are written in.
#include "areas/decide/decide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct item {
  const char* name;
  std::int64_t days;  // days old
  std::int64_t dnld;
  std::int64_t kb;
};

entries_t entriesof(const std::vector<item>& items, std::int64_t dfactor, areastats_t& stats) {
  entries_t es;
  es.room = items.size();
  es.at.reset(new entry_t[es.room]);
  stats = areastats_t{};
  for (const item& it : items) {
    entry_t& e = es.at[es.count++];
    settext(e, es.pool, it.name, "", {});
    e.daysold = it.days;
    e.dnld = it.dnld;
    e.age = it.days - it.dnld * dfactor;
    e.bytes = it.kb * 1024;
    addstats(stats, e);
  }
  return es;
}

std::vector<std::string> names(const entries_t& es, const std::vector<std::uint32_t>& order) {
  std::vector<std::string> out;
  for (std::uint32_t i : order) out.emplace_back(es.at[i].name());
  return out;
}

TEST(Decide, CullPlan) {
  static const struct {
    const char* name;
    std::vector<item> items;
    std::int64_t size;
    std::int64_t maxkill;
    bool deathrow;
    std::vector<std::string> leaving;  // in the order of their transfers
    std::vector<std::string> kept;
    std::int64_t keptkb;
    std::int64_t arrivedkb = 0;  // moved into deathrow this run
  } cases[] = {
      {"under the limit", {{"A", 9, 0, 2}, {"B", 1, 0, 2}}, 10, 5, false, {}, {"A", "B"}, 4},
      {"exactly at the limit", {{"A", 9, 0, 5}, {"B", 1, 0, 5}}, 10, 5, false, {}, {"A", "B"}, 10},
      {"no limit", {{"A", 9, 0, 50}}, 0, 5, false, {}, {"A"}, 50},
      // A night's culls reach deathrow in the order they were culled: its queue holds
      // them oldest first.
      {"oldest first, handed over in that order",
       {{"A", 30, 0, 4}, {"B", 20, 0, 4}, {"C", 10, 0, 4}},
       5,
       5,
       false,
       {"A", "B"},
       {"C"},
       4},
      {"downloads make a file younger",
       {{"A", 30, 15, 4}, {"B", 20, 0, 4}},
       5,
       5,
       false,
       {"B"},
       {"A"},
       4},
      {"a tie culls the later listed first",
       {{"A", 7, 0, 4}, {"B", 7, 0, 4}},
       5,
       5,
       false,
       {"B"},
       {"A"},
       4},
      {"maxkill stops the cull",
       {{"A", 30, 0, 4}, {"B", 20, 0, 4}, {"C", 10, 0, 4}},
       1,
       1,
       false,
       {"A"},
       {"B", "C"},
       8},
      {"maxkill zero", {{"A", 30, 0, 4}}, 1, 0, false, {}, {"A"}, 4},
      // Deathrow is a queue: what arrived first (listed first) goes first, whatever
      // its age.
      {"deathrow culls what arrived first",
       {{"A", 1, 0, 4}, {"B", 90, 0, 4}, {"C", 50, 0, 4}},
       5,
       5,
       true,
       {"A", "B"},
       {"C"},
       4},
      // Deathrow makes room for tonight's arrivals whatever maxkill says, then takes
      // maxkill files more: within its limit the night before, within it after.
      {"deathrow deletes as much as arrived, then maxkill more",
       {{"A", 1, 0, 4}, {"B", 1, 0, 4}, {"C", 1, 0, 4}, {"D", 1, 0, 4}, {"E", 1, 0, 4}},
       5,
       1,
       true,
       {"A", "B", "C"},
       {"D", "E"},
       8,
       8},
      {"deathrow's arrivals free their room alone when that is enough",
       {{"A", 1, 0, 4}, {"B", 1, 0, 4}, {"C", 1, 0, 4}},
       8,
       0,
       true,
       {"A"},
       {"B", "C"},
       8,
       8},
      {"a wrong limit and no arrivals: maxkill files at most",
       {{"A", 1, 0, 4}, {"B", 1, 0, 4}, {"C", 1, 0, 4}},
       1,
       1,
       true,
       {"A"},
       {"B", "C"},
       8},
      {"an area takes no arrivals' room",
       {{"A", 30, 0, 4}, {"B", 20, 0, 4}, {"C", 10, 0, 4}},
       1,
       1,
       false,
       {"A"},
       {"B", "C"},
       8,
       100},
  };
  for (const auto& c : cases) {
    areastats_t stats;
    const entries_t es = entriesof(c.items, 1, stats);
    plan_t plan;
    decide(es, stats, c.size, c.maxkill, c.deathrow, plan, c.arrivedkb);
    EXPECT_EQ(names(es, plan.leaving), c.leaving) << c.name;
    EXPECT_EQ(names(es, plan.kept), c.kept) << c.name;
    EXPECT_EQ(plan.stats.size, c.keptkb) << c.name;
    EXPECT_EQ(plan.stats.files, static_cast<std::int64_t>(c.kept.size())) << c.name;
  }
}

TEST(Decide, OrderWhenNothingIsCulled) {
  // Within its limit an area's list is sorted only as it is written: the same order
  // as sorted first by credited age.
  static const struct {
    const char* name;
    std::vector<item> items;
    order_t sortby;
    std::vector<std::string> written;
  } cases[] = {
      {"oldest first",
       {{"B", 20, 0, 4}, {"A", 30, 0, 4}, {"C", 10, 0, 4}},
       order_t::oldest,
       {"A", "B", "C"}},
      {"youngest first",
       {{"B", 20, 0, 4}, {"A", 30, 0, 4}, {"C", 10, 0, 4}},
       order_t::youngest,
       {"C", "B", "A"}},
      {"nil: the reading order",
       {{"B", 20, 0, 4}, {"A", 30, 0, 4}, {"C", 10, 0, 4}},
       order_t::asculled,
       {"A", "B", "C"}},
      {"by name",
       {{"B", 20, 0, 4}, {"A", 30, 0, 4}, {"C", 10, 0, 4}},
       order_t::name,
       {"A", "B", "C"}},
      {"by name, listed so",
       {{"A", 20, 0, 4}, {"B", 30, 0, 4}, {"C", 10, 0, 4}},
       order_t::name,
       {"A", "B", "C"}},
      // Two names alike but for case tie: the younger first, as sorting the list
      // oldest first, then by name, puts them.
      {"by name, a tie",
       {{"a", 10, 0, 4}, {"A", 30, 0, 4}, {"B", 20, 0, 4}},
       order_t::name,
       {"a", "A", "B"}},
  };
  for (const auto& c : cases) {
    areastats_t stats;
    const entries_t es = entriesof(c.items, 1, stats);
    plan_t plan;
    decide(es, stats, 100, 5, false, plan);
    config_t cfg;
    cfg.sortby = c.sortby;
    EXPECT_EQ(names(es, writeorder(es, plan, cfg)), c.written) << c.name;
  }
}

TEST(Decide, OutcomesAndOrder) {
  // In deathrow, a failed deletion keeps its line where it stood, and no configured
  // order re-sorts its listing.
  constexpr left_t L = left_t::left, S = left_t::stayed, G = left_t::gone;
  static const struct {
    const char* name;
    bool deathrow;
    std::vector<left_t> done;  // for the leaving: A, then B; in deathrow B, then A
    order_t sortby;
    std::vector<std::string> written;
    std::int64_t files;
    std::int64_t gone;  // moved, or in deathrow deleted
  } cases[] = {
      {"both moved", false, {L, L}, order_t::name, {"C"}, 1, 2},
      {"a failed move keeps its line in its place",
       false,
       {L, S},
       order_t::oldest,
       {"B", "C"},
       2,
       1},
      {"both failed, re-sorted by name", false, {S, S}, order_t::name, {"A", "B", "C"}, 3, 0},
      {"youngest first", false, {S, S}, order_t::youngest, {"C", "B", "A"}, 3, 0},
      {"nil keeps the reading order", false, {S, S}, order_t::asculled, {"A", "B", "C"}, 3, 0},
      {"both deleted", true, {L, L}, order_t::name, {"C"}, 1, 2},
      {"a failed deletion stays in its place", true, {S, L}, order_t::name, {"B", "C"}, 2, 1},
      {"a file gone before its move loses its line", false, {L, G}, order_t::name, {"C"}, 1, 1},
      {"a file gone before its deletion loses its line",
       true,
       {S, G},
       order_t::name,
       {"B", "C"},
       2,
       0},
      {"deathrow never re-sorted", true, {S, S}, order_t::oldest, {"B", "A", "C"}, 3, 0},
  };
  for (const auto& c : cases) {
    areastats_t stats;
    const entries_t es = entriesof({{"B", 20, 0, 4}, {"A", 30, 0, 4}, {"C", 10, 0, 4}}, 1, stats);
    plan_t plan;
    decide(es, stats, 5, 5, c.deathrow, plan);
    const std::vector<std::string> leaving =
        c.deathrow ? std::vector<std::string>{"B", "A"} : std::vector<std::string>{"A", "B"};
    ASSERT_EQ(names(es, plan.leaving), leaving) << c.name;
    settle(es, c.done, c.deathrow, plan);
    config_t cfg;
    cfg.sortby = c.sortby;
    EXPECT_EQ(names(es, writeorder(es, plan, cfg)), c.written) << c.name;
    EXPECT_EQ(plan.stats.files, c.files) << c.name;
    EXPECT_EQ(plan.stats.size, 4 * c.files) << c.name;
    EXPECT_EQ(c.deathrow ? plan.stats.kills : plan.stats.moves, c.gone) << c.name;
  }
}

}  // namespace
