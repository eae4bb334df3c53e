// The orders entries are sorted in, checked against insertion into an ordered list.
#include "areas/decide/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/listoracle.h"

namespace {

struct item {
  const char* name;
  std::int64_t age;
};

// How a sequence of entries is put in order.
enum class fill { insnode, sortindices, insertinorder };

// Inserts the items in order under `s` in the way `how` says; the result names each
// entry "name#i", i being its insertion position, so ties can be told apart.
std::vector<std::string> order(const std::vector<item>& items, order_t s,
                               fill how = fill::insnode) {
  textpool pool;
  std::vector<entry_t> entries(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    settext(entries[i], pool, items[i].name, std::to_string(i), {});
    entries[i].age = items[i].age;
  }
  std::vector<std::string> out;
  if (how == fill::insnode) {
    list_t l;
    initlist(l);
    for (const entry_t& e : entries) {
      fptr_t n(new listnode);
      static_cast<entry_t&>(*n) = e;
      insnode(l, std::move(n), s);
    }
    while (fptr_t e = popnode(l))
      out.push_back(std::string(e->name()) + "#" + std::string(e->desc()));
    return out;
  }
  std::vector<std::uint32_t> seq;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (how == fill::insertinorder) {
      insertinorder(entries.data(), seq, i, s);
    } else {
      seq.push_back(i);
    }
  }
  if (how == fill::sortindices) sortindices(entries.data(), seq, s);
  for (std::uint32_t i : seq) {
    out.push_back(std::string(entries[i].name()) + "#" + std::string(entries[i].desc()));
  }
  return out;
}

TEST(List, OrdersAndTies) {
  static const struct {
    const char* name;
    order_t key;
    std::vector<item> items;
    std::vector<std::string> want;
  } cases[] = {
      {"rage: oldest first, later of a tie first",
       order_t::oldest,
       {{"a", 5}, {"b", 3}, {"c", 5}},
       {"c#2", "a#0", "b#1"}},
      {"age: youngest first, later of a tie first",
       order_t::youngest,
       {{"a", 5}, {"b", 3}, {"c", 3}, {"d", -1}},
       {"d#3", "c#2", "b#1", "a#0"}},
      {"name: folded, later of a tie first",
       order_t::name,
       {{"b.zip", 0}, {"A.ZIP", 0}, {"a.zip", 0}},
       {"a.zip#2", "A.ZIP#1", "b.zip#0"}},
      {"name: a prefix sorts first",
       order_t::name,
       {{"AB", 0}, {"A", 0}, {"ABC", 0}},
       {"A#1", "AB#0", "ABC#2"}},
      {"name: fold both bytes of a pair", order_t::name, {{"aC", 0}, {"Ab", 0}}, {"Ab#1", "aC#0"}},
      {"name: underscore after letters, digits before",
       order_t::name,
       {{"_X", 0}, {"Z", 0}, {"9", 0}, {"a", 0}},
       {"9#2", "a#3", "Z#1", "_X#0"}},
      {"name: high bytes unsigned, after ASCII",
       order_t::name,
       {{"\xe9t\xe9", 0}, {"zz", 0}},
       {"zz#1", "\xe9t\xe9#0"}},
      {"nil: reverse of insertion",
       order_t::asculled,
       {{"1", 1}, {"2", 2}, {"3", 3}},
       {"3#2", "2#1", "1#0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(order(c.items, c.key), c.want) << c.name;
    EXPECT_EQ(order(c.items, c.key, fill::sortindices), c.want) << c.name << " (all at once)";
    EXPECT_EQ(order(c.items, c.key, fill::insertinorder), c.want) << c.name << " (by index)";
  }
}

TEST(List, AllAtOnceEqualsOneByOne) {
  // Few distinct keys, so that most entries tie with others.
  // Names past eight bytes and names alike in their first eight among them.
  static const char* const kNames[] = {"a",
                                       "A",
                                       "b",
                                       "B.ZIP",
                                       "b.zip",
                                       "c",
                                       "_",
                                       "\xff",
                                       "ABCDEFGH",
                                       "abcdefghi",
                                       "ABCDEFGHIJKLMNOP",
                                       "abcdefghijklmnopq",
                                       "ABCDEFGHIJKLMNOPQ",
                                       "ABCDEFGHIJKLMNOP\xff"};
  constexpr std::size_t kCount = sizeof kNames / sizeof kNames[0];
  std::uint32_t x = 12345;
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7fff; };
  for (order_t s : {order_t::name, order_t::youngest, order_t::oldest, order_t::asculled}) {
    for (int round = 0; round < 50; ++round) {
      std::vector<item> items(next() % 300);
      // Odd rounds take ages from the ends of the range as well.
      static const std::int64_t kWide[] = {INT64_MIN, -1, 0, 1, INT64_MAX};
      for (item& it : items) {
        const std::int64_t age =
            round % 2 == 1 ? kWide[next() % 5] : static_cast<std::int64_t>(next() % 7) - 3;
        it = {kNames[next() % kCount], age};
      }
      const std::vector<std::string> want = order(items, s);
      EXPECT_EQ(order(items, s, fill::sortindices), want) << static_cast<int>(s) << " " << round;
      EXPECT_EQ(order(items, s, fill::insertinorder), want) << static_cast<int>(s) << " " << round;
    }
  }
}

TEST(List, NameOrderOfAListingReadInIt) {
  // Entries listed in name order, handed over in another order (as the culling
  // order hands them), come back in name order; a tie or a slip falls back to sorting.
  static const struct {
    const char* name;
    std::vector<const char*> listed;
    std::vector<std::uint32_t> seq;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"none", {}, {}, {}},
      {"in order", {"A.ZIP", "b.zip", "C.ZIP", "D"}, {2, 0, 3, 1}, {0, 1, 2, 3}},
      {"some culled", {"A", "B", "C", "D", "E"}, {4, 1, 3}, {1, 3, 4}},
      {"one out of place", {"A", "C", "B"}, {0, 1, 2}, {0, 2, 1}},
      {"a tie keeps insnode's order", {"A", "a", "B"}, {0, 1, 2}, {1, 0, 2}},
      {"alike in eight bytes", {"ABCDEFGHI", "abcdefgh"}, {0, 1}, {1, 0}},
      {"alike in sixteen bytes", {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"}, {0, 1}, {1, 0}},
  };
  for (const auto& c : cases) {
    textpool pool;
    std::vector<entry_t> entries(c.listed.size());
    for (std::size_t i = 0; i < entries.size(); ++i) settext(entries[i], pool, c.listed[i], "", {});
    std::vector<std::uint32_t> seq = c.seq;
    sortindices(entries.data(), seq, order_t::name);
    EXPECT_EQ(seq, c.want) << c.name;
  }
}

TEST(List, PopFromEmpty) {
  list_t l;
  initlist(l);
  EXPECT_EQ(popnode(l), nullptr);
  EXPECT_EQ(l.start, nullptr);
}

TEST(List, LongListReleasesWithoutRecursion) {
  list_t l;
  for (int i = 0; i < 200000; ++i) insnode(l, fptr_t(new listnode), order_t::asculled);
  initlist(l);
  EXPECT_EQ(l.start, nullptr);
  for (int i = 0; i < 200000; ++i) insnode(l, fptr_t(new listnode), order_t::asculled);
}  // the destructor releases the rest

}  // namespace
