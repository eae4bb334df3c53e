// The orders entries are kept in: their comparison, and the sort that gives
// each order with the ties insertion into an ordered list gives.
#include "areas/decide/list.h"

#include <algorithm>
#include <cstdint>

int ordercompare(const entry_t& n1, const entry_t& n2, order_t s) {
  switch (s) {
    case order_t::name:
      return namecmp(n1.name(), n2.name());
    case order_t::youngest:
      return n1.age > n2.age ? 1 : -1;
    case order_t::oldest:
      return n1.age < n2.age ? 1 : -1;
    case order_t::asculled:
      break;
  }
  return -1;
}

namespace {

// A listing written in name order is read in it. When the entries, taken in the
// order they were listed (by their numbers), rise strictly under `cmp`, that is the
// one sorted order, with no ties to break: `out` becomes those entries' numbers.
// `pos` holds 0 .. n-1; `cmp` compares positions in `seq`.
template <typename compare>
bool listedinorder(const std::vector<std::uint32_t>& seq, std::vector<std::uint32_t>& pos,
                   compare cmp) {
  std::uint32_t most = 0;
  for (std::uint32_t i : seq) most = std::max(most, i);
  if (seq.empty() || most >= 4 * seq.size()) return false;
  std::vector<std::uint32_t> at(std::size_t{most} + 1, UINT32_MAX);  // entry -> position
  for (std::size_t k = 0; k < seq.size(); ++k) at[seq[k]] = static_cast<std::uint32_t>(k);
  std::vector<std::uint32_t> listed;
  listed.reserve(seq.size());
  for (std::uint32_t p : at) {
    if (p == UINT32_MAX) continue;
    if (!listed.empty() && cmp(listed.back(), p) >= 0) return false;
    listed.push_back(p);
  }
  for (std::uint32_t& p : listed) p = seq[p];
  pos.swap(listed);
  return true;
}

}  // namespace

namespace {

// The positions in `seq` (reversed already) in name order, ties by position, into
// `order`; false when `seq` itself is the sorted sequence (a run of entries listed
// in name order), and `order` is left empty.
bool nameorder(const entry_t* entries, std::vector<std::uint32_t>& seq,
               std::vector<std::uint32_t>& order) {
  const std::size_t n = seq.size();
  std::uint32_t most = 0;
  for (std::uint32_t i : seq) most = std::max(most, i);
  // Every entry of a run, listed in name order (read back from a listing written
  // so): that is the one sorted order.
  if (std::size_t{most} + 1 == n && listedbyname(entries, n)) {
    for (std::size_t i = 0; i < n; ++i) seq[i] = static_cast<std::uint32_t>(i);
    return false;
  }
  // Folded names compared as unsigned bytes, a prefix first: namecmp's order. The
  // first eight bytes, packed high first, settle all but ties in them. They are
  // made in the entries' own order, which reads them in turn, where the sequence
  // is most of a run of entries.
  const bool dense = std::size_t{most} < 2 * n + 64;
  std::vector<std::uint64_t> keys(dense ? std::size_t{most} + 1 : n);
  auto keyof = [](std::string_view name) {
    std::uint64_t k = 0;
    const std::size_t m = std::min<std::size_t>(name.size(), 8);
    for (std::size_t j = 0; j < m; ++j) {
      k |= static_cast<std::uint64_t>(static_cast<unsigned char>(upcase(name[j]))) << (56 - 8 * j);
    }
    return k;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = keyof(entries[dense ? i : seq[i]].name());
  }
  order.resize(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  // The key of the entry at position `a` in `seq`.
  auto key = [&](std::uint32_t a) { return keys[dense ? seq[a] : a]; };
  // Below 0 when `a` comes before `b` by name alone.
  auto cmp = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t x = key(a), y = key(b);
    if (x != y) return x < y ? -1 : 1;
    return namecmp(entries[seq[a]].name(), entries[seq[b]].name());
  };
  if (listedinorder(seq, order, cmp)) {
    seq.swap(order);
    order.clear();
    return false;
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = cmp(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  return true;
}

// The positions in `seq` by credited age, oldest first unless `up`, ties by position.
std::vector<std::uint32_t> ageorder(const entry_t* entries, const std::vector<std::uint32_t>& seq,
                                    bool up) {
  const std::size_t n = seq.size();
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::int64_t low = INT64_MAX, high = INT64_MIN;
  for (std::uint32_t i : seq) {
    low = std::min(low, entries[i].age);
    high = std::max(high, entries[i].age);
  }
  if (n > 0 && n <= UINT32_MAX &&
      static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) <= UINT32_MAX) {
    // Ages within 2^32 of each other: each key and its position packed in one
    // number, the rank of the age above the position, sorted as plain numbers.
    std::vector<std::uint64_t> packed(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t age = entries[seq[i]].age;
      const std::uint64_t rank =
          up ? static_cast<std::uint64_t>(age) - static_cast<std::uint64_t>(low)
             : static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(age);
      packed[i] = rank << 32 | i;
    }
    std::sort(packed.begin(), packed.end());
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(packed[i]);
    return order;
  }
  std::vector<std::int64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = entries[seq[i]].age;
  std::sort(order.begin(), order.end(), [&keys, up](std::uint32_t a, std::uint32_t b) {
    if (keys[a] != keys[b]) return up ? keys[a] < keys[b] : keys[a] > keys[b];
    return a < b;
  });
  return order;
}

}  // namespace

void sortindices(const entry_t* entries, std::vector<std::uint32_t>& seq, order_t s) {
  // insnode puts a new entry before the entries it ties with, so the result is the
  // reversed sequence sorted stably by the key alone. The sort runs on copies of
  // the keys, with the position as the tie-break, away from the entries.
  std::reverse(seq.begin(), seq.end());
  if (s == order_t::asculled || seq.empty()) return;
  std::vector<std::uint32_t> order;
  if (s == order_t::name) {
    if (!nameorder(entries, seq, order)) return;
  } else {
    order = ageorder(entries, seq, s == order_t::youngest);
  }
  std::vector<std::uint32_t> sorted(seq.size());
  for (std::size_t i = 0; i < seq.size(); ++i) sorted[i] = seq[order[i]];
  seq.swap(sorted);
}

bool listedbyname(const entry_t* entries, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    if (namecmp(entries[i - 1].name(), entries[i].name()) >= 0) return false;
  }
  return true;
}

void insertinorder(const entry_t* entries, std::vector<std::uint32_t>& order, std::uint32_t i,
                   order_t s) {
  auto at = order.begin();
  while (at != order.end() && ordercompare(entries[i], entries[*at], s) > 0) ++at;
  order.insert(at, i);
}
