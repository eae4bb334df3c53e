// The read phase: a listing's text split into the preserved head and the lines of
// its managed section, and the lines left over past the entry bound.
#include "areas/listing.h"

void readlisting(platform::textreader& in, bool whole, listing_t& out) {
  out = listing_t{};
  std::string line;
  // The preserved head, copied line by line; a listing without a marker line is
  // all head, and its last line gets a line end.
  if (!whole) {
    while (platform::readline(in, line)) {
      if ((out.marked = ismarker(line))) break;
      out.head += line;
    }
    if (!out.head.empty() && out.head.back() != '\n') out.head.push_back('\n');
  }
  platform::readrest(in, out.text);
  out.error = in.error;
  // Lines are recorded in 32 bits: a text beyond that is no listing to rewrite.
  if (!out.error && out.text.size() > kMostText) {
    out.error = std::make_error_code(std::errc::file_too_large);
  }
  if (out.error) return;
  const std::string_view text(out.text);
  out.lines.reserve(platform::lineends(text) + 1);
  bool recent = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    if (isuploads(text.substr(at, end - at))) recent = true;
    out.lines.push_back(
        line_t{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at), recent});
    at = end;
  }
}

std::string_view linetext(const listing_t& l, const line_t& p) {
  return std::string_view(l.text).substr(p.at, p.len);
}

namespace {

// Appends the lines [from, to) of `l` to `out`, each with a line end.
void appendrange(const listing_t& l, std::size_t from, std::size_t to, std::string& out) {
  if (from >= to) return;
  out.reserve(out.size() + l.lines[to - 1].at + l.lines[to - 1].len - l.lines[from].at + to - from);
  for (std::size_t i = from; i < to; ++i) {
    out += linetext(l, l.lines[i]);
    if (out.back() != '\n') out.push_back('\n');
  }
}

}  // namespace

carried_t carrylines(const listing_t& l, std::size_t from, bool deathrow) {
  carried_t rest;
  const std::size_t n = l.lines.size();
  if (from >= n) return rest;
  // Lines below the uploads marker are carried behind the new one; the marker itself
  // is not carried, as the new listing writes its own (and the empty line above it).
  if (from > 0 && l.lines[from - 1].recent) {
    appendrange(l, from, n, rest.uploads);
    return rest;
  }
  std::size_t marker = n;
  for (std::size_t i = from; !deathrow && i < n && marker == n; ++i) {
    if (isuploads(linetext(l, l.lines[i]))) marker = i;
  }
  appendrange(l, from, marker, rest.entries);
  if (marker == n) return rest;
  const std::size_t k = rest.entries.size();
  if (k == 1 || (k >= 2 && rest.entries.compare(k - 2, 2, "\n\n") == 0)) rest.entries.pop_back();
  appendrange(l, marker + 1, n, rest.uploads);
  return rest;
}
