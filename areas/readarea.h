// The read phase: a listing's bytes split into its preserved head and the lines of
// its managed section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "areas/listing.h"
#include "platform/textfile.h"

// One whole line of the managed section as read.
struct line_t {
  std::uint32_t at = 0;  // where it starts in listing_t::text
  std::uint32_t len = 0;
  bool recent = false;  // the uploads marker stands here or above
};
// The longest managed section a pass reads; a longer one is an error.
inline constexpr std::size_t kMostText = UINT32_MAX;

// Read: a listing's bytes as the pass sees them.
struct listing_t {
  std::string head;           // the preserved head, whole lines
  bool marked = false;        // a marker line ended the head
  std::string text;           // the managed section, CR bytes dropped
  std::vector<line_t> lines;  // the managed section's lines, in order
  std::error_code error;      // the listing could not be read to its end
};

// Splits a listing into its preserved head and its managed lines; a deathrow
// listing (`whole`) is all managed.
void readlisting(platform::textreader& in, bool whole, listing_t& out);
std::string_view linetext(const listing_t& l, const line_t& p);
// readlisting of a listing's bytes as read (`readerror`: they could not all be).
void readtext(std::string_view bytes, std::error_code readerror, bool whole, listing_t& out);
