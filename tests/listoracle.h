// The singly linked lists that entries were first kept in, filled by insertion:
// the plain statement of each order and its ties, kept to check the program's
// sorting against.
#pragma once

#include <memory>

#include "areas/read/entry.h"

struct listnode;
// The link to an entry; whoever holds it owns the entry.
using fptr_t = std::unique_ptr<listnode>;
struct listnode : entry_t {
  fptr_t next;
};

struct list_t {
  fptr_t start;
  list_t() = default;
  list_t(list_t&&) = default;
  list_t& operator=(list_t&&) = default;
  // Unlinks one entry at a time so that a long list cannot exhaust the stack.
  ~list_t();
};

// Empties `l`.
void initlist(list_t& l);
// Links `newnode` in front of the first entry it does not belong after under `s`.
void insnode(list_t& list, fptr_t newnode, order_t s);
// Unlinks and returns the first entry; null on an empty list.
fptr_t popnode(list_t& list);
