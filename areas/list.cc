#include <algorithm>

#include "areas/areas.h"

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
  newnode->next = std::move(*link);
  *link = std::move(newnode);
}

fptr_t popnode(list_t& list) {
  fptr_t first = std::move(list.start);
  if (first) list.start = std::move(first->next);
  return first;
}

void fillist(list_t& list, std::vector<fptr_t>& nodes, sort_t s) {
  // insnode puts a new entry before the entries it ties with, so the result is the
  // reversed sequence sorted stably by the key alone. The sort runs on copies of
  // the keys with the position as the tie-break, away from the scattered entries.
  std::reverse(nodes.begin(), nodes.end());
  const std::size_t n = nodes.size();
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  if (s == sort_t::name) {
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = nodes[i]->name;
      for (char& c : keys[i]) c = upcase(c);
    }
    // Folded names compared as unsigned bytes, a prefix first: namecmp's order.
    std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
      const int c = keys[a].compare(keys[b]);
      return c != 0 ? c < 0 : a < b;
    });
  } else if (s == sort_t::age || s == sort_t::rage) {
    std::vector<std::int64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = nodes[i]->age;
    const bool up = s == sort_t::age;
    std::sort(order.begin(), order.end(), [&keys, up](std::uint32_t a, std::uint32_t b) {
      if (keys[a] != keys[b]) return up ? keys[a] < keys[b] : keys[a] > keys[b];
      return a < b;
    });
  }
  for (std::size_t i = n; i-- > 0;) {
    fptr_t& e = nodes[order[i]];
    e->next = std::move(list.start);
    list.start = std::move(e);
  }
  nodes.clear();
}
