// The ordered lists of entries, filled by insertion.
#include "tests/listoracle.h"

#include "areas/decide/list.h"

// Keeps owning linked lists in order by a linear walk at insertion.
list_t::~list_t() {
  while (start) start = std::move(start->next);
}

void initlist(list_t& l) {
  while (l.start) l.start = std::move(l.start->next);
}

void insnode(list_t& list, fptr_t newnode, order_t s) {
  // Pointing at the owning link makes the head no special case; on a tie the new entry goes first.
  fptr_t* link = &list.start;
  while (*link && ordercompare(*newnode, **link, s) > 0) link = &(*link)->next;
  newnode->next = std::move(*link);
  *link = std::move(newnode);
}

fptr_t popnode(list_t& list) {
  fptr_t first = std::move(list.start);
  if (first) list.start = std::move(first->next);
  return first;
}
