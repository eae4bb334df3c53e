/*
 * Keeps entries in order, either in a linked list that owns its nodes or as indices into an array.
 * snode places entries in both forms, and a new entry goes before those it ties with.
 */
#include <algorithm>

#include "areas/areas.h"

// Unlinks one node at a time, so that a long list is not released recursively through next.
list_t::~list_t() {
  while (start) start = std::move(start->next);
}

void initlist(list_t& l) {
  while (l.start) l.start = std::move(l.start->next);
}

int namecmp(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(upcase(a[i]));
    unsigned char y = static_cast<unsigned char>(upcase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Equal ages give -1 whichever comes first, so only a result above 0 is dependable: n1 belongs
// strictly after n2.
int snode(const fl_t& n1, const fl_t& n2, sort_t s) {
  switch (s) {
    case sort_t::name:
      return namecmp(n1.name, n2.name);
    case sort_t::age:
      return n1.age > n2.age ? 1 : -1;
    case sort_t::rage:
      return n1.age < n2.age ? 1 : -1;
    case sort_t::nil:
      break;
  }
  return -1;
}

void insnode(list_t& list, fptr_t newnode, sort_t s) {
  fptr_t* link = &list.start;
  while (*link && snode(*newnode, **link, s) > 0) link = &(*link)->next;
  // The tail moves into the new node first; overwriting the link before that would lose it.
  newnode->next = std::move(*link);
  *link = std::move(newnode);
}

fptr_t popnode(list_t& list) {
  fptr_t first = std::move(list.start);
  if (first) list.start = std::move(first->next);
  return first;
}

void sortindices(const fl_t* entries, std::vector<std::uint32_t>& seq, sort_t s) {
  // insnode puts a new entry before the entries it ties with, so the result is the
  // reversed sequence sorted stably by the key alone.
  std::reverse(seq.begin(), seq.end());
  if (s == sort_t::nil) return;
  // Swapped arguments make equal ages compare false both ways, as stable_sort requires; snode(a,
  // b) < 0 would be true both ways.
  std::stable_sort(seq.begin(), seq.end(), [entries, s](std::uint32_t a, std::uint32_t b) {
    return snode(entries[b], entries[a], s) > 0;
  });
}

void insindex(const fl_t* entries, std::vector<std::uint32_t>& order, std::uint32_t i,
              sort_t s) {
  auto at = order.begin();
  while (at != order.end() && snode(entries[i], entries[*at], s) > 0) ++at;
  order.insert(at, i);
}
