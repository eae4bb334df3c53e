// The read phase: a listing's bytes split into its preserved head and the lines of
// its managed section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "areas/read/listing.h"
#include "platform/textfile.h"

// One whole line of the managed section as read, without its line end: the bytes
// as they stand in the listing, or where the line holds bytes that reading drops
// (a CR inside it, a stray Ctrl-Z), a copy without them.
// A record is where the line starts in listing_t::bytes: it ends where the next one
// starts, less its line end, so that a big listing's records take 4 bytes a line.
struct line_t {
  std::uint32_t at : 30 = 0;
  std::uint32_t recent : 1 = 0;   // the uploads marker stands here or above
  std::uint32_t cleaned : 1 = 0;  // a copy in listing_t::cleaned is the line
};
// The longest managed section a pass reads; a longer one is an error. A pass reads
// no listing of 64 MiB or more anyway.
inline constexpr std::size_t kMostText = (std::size_t{1} << 30) - 1;
// The longest line; a longer one is an error too.
inline constexpr std::size_t kMostLine = (std::size_t{1} << 30) - 1;

// The room a pass may take beyond twice its listing's size, for its records of lines
// and entries: a listing whose lines need more (millions of lines of a few bytes
// each, as no board writes) is not read, so that a pass takes at most about three
// times its listing's size whatever its bytes.
inline constexpr std::size_t kRecordSlack = std::size_t{16} << 20;
// Whether records of `bytes` as many as `size` bytes hold fit that room.
inline bool recordsfit(std::size_t records, std::size_t size, std::size_t bytes) {
  return records <= (2 * size + kRecordSlack) / bytes;
}

// Read: a listing's bytes as the pass sees them. Its lines view the bytes it was
// read from, which outlive it.
struct listing_t {
  std::string head;           // the preserved head, whole lines, CR bytes dropped
  bool marked = false;        // a marker line ended the head
  std::string_view bytes;     // the managed section as it stands in the listing
  std::vector<char> cleaned;  // copies of the lines that are not as they stand
  // Where each line with a copy has it in `cleaned`, in the lines' order: the line's
  // number, the copy's start and its length.
  struct copy_t {
    std::uint32_t line, at, len;
  };
  std::vector<copy_t> copies;
  std::size_t lastend = 0;    // where the last line ends in `bytes`, before its line end
  bool lf = true;             // LF ends lines; else CR alone does
  std::vector<line_t> lines;  // the managed section's lines, in order
  std::error_code error;      // the listing could not be read to its end
};

// Splits a listing into its preserved head and its managed lines; a deathrow
// listing (`whole`) is all managed. The lines view the text `in` reads.
void readlisting(platform::textreader& in, bool whole, listing_t& out);
// Line `i`'s text, without its line end.
std::string_view linetext(const listing_t& l, std::size_t i);
// The bytes between line `i` and the next one: its line end as it stands, LF or CR
// LF; empty when it ends otherwise (more CRs, a stray Ctrl-Z) or is the last.
std::string_view lineendafter(const listing_t& l, std::size_t i);
// readlisting of a listing's bytes as read (`readerror`: they could not all be).
void readtext(std::string_view bytes, std::error_code readerror, bool whole, listing_t& out);
