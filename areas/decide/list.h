// The orders entries are kept in: their comparison, and the sort that gives
// insertion's order in n log n steps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "areas/read/entry.h"

// Above 0 when `n1` (being inserted) belongs after `n2` under `s`.
int ordercompare(const entry_t& n1, const entry_t& n2, order_t s);
// The same orders over entries kept in one array: `seq` (indices into `entries`)
// becomes what inserting its entries in turn with insnode would make of them, in
// n log n steps instead of n squared.
void sortindices(const entry_t* entries, std::vector<std::uint32_t>& seq, order_t s);
// Whether entries 0 to n-1 rise strictly by name: in that order, with no ties, the
// one order sorting by name can give them, whatever order they come in.
bool listedbyname(const entry_t* entries, std::size_t n);
// Inserts index `i` where insnode would insert its entry.
void insertinorder(const entry_t* entries, std::vector<std::uint32_t>& order, std::uint32_t i,
                   order_t s);
