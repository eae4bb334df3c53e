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
  // reversed sequence sorted stably by the key alone.
  std::reverse(nodes.begin(), nodes.end());
  switch (s) {
    case sort_t::name:
      std::stable_sort(nodes.begin(), nodes.end(), [](const fptr_t& a, const fptr_t& b) {
        return namecmp(a->name, b->name) < 0;
      });
      break;
    case sort_t::age:
      std::stable_sort(nodes.begin(), nodes.end(),
                       [](const fptr_t& a, const fptr_t& b) { return a->age < b->age; });
      break;
    case sort_t::rage:
      std::stable_sort(nodes.begin(), nodes.end(),
                       [](const fptr_t& a, const fptr_t& b) { return a->age > b->age; });
      break;
    case sort_t::nil:
      break;
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    (*it)->next = std::move(list.start);
    list.start = std::move(*it);
  }
  nodes.clear();
}
