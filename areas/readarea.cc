// The read phase: a listing's text split into the preserved head and the lines of
// its managed section, and the lines left over past the entry bound.
#include "areas/areas.h"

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
  std::size_t count = 1;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    ++count;
  }
  out.lines.reserve(count);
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

carried_t carrylines(const listing_t& l, std::size_t from, bool deathrow) {
  carried_t rest;
  // Two rounds over the lines: the first sizes the two parts, the second fills them.
  for (int round = 0; round < 2; ++round) {
    std::size_t size[2] = {0, 0};
    bool recent = from > 0 && from <= l.lines.size() && l.lines[from - 1].recent;
    for (std::size_t i = from; i < l.lines.size(); ++i) {
      const std::string_view p = linetext(l, l.lines[i]);
      if (!deathrow && !recent && isuploads(p)) {
        // The new listing writes its own uploads marker, and the empty line above it.
        recent = true;
        const std::size_t n = rest.entries.size();
        if (round == 1 && (n == 1 || (n >= 2 && rest.entries.compare(n - 2, 2, "\n\n") == 0))) {
          rest.entries.pop_back();
        }
        continue;
      }
      if (round == 0) {
        size[recent] += p.size() + 1;
        continue;
      }
      std::string& part = recent ? rest.uploads : rest.entries;
      part += p;
      if (part.back() != '\n') part.push_back('\n');
    }
    if (round == 0) {
      rest.entries.reserve(size[0]);
      rest.uploads.reserve(size[1]);
    }
  }
  return rest;
}
