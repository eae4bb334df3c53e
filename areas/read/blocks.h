// The lines a move appends to a listing for its entry, and how to tell what a
// move stopped half-way left there.
#pragma once

#include <string>
#include <string_view>

#include "areas/read/listing.h"

// Whether `text` (a listing's bytes up to where its text ends) already ends, at the
// start of a line, with exactly `block`: what a move stopped half-way left behind.
bool endswithblock(std::string_view text, std::string_view block);
// The bytes a move appends for `e` to the listing it goes into, in that listing's
// line ends `style`.
std::string entryblock(const entry_t& e, platform::lineend style);
// Whether `text` holds, starting a line, exactly `block`: the lines a move appends,
// continuation lines and line ends included.
bool holdsblock(std::string_view text, std::string_view block);
