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
    out.lines.push_back(line_t{at, end - at, recent});
    at = end;
  }
  out.error = in.error;
}

std::string_view linetext(const listing_t& l, const line_t& p) {
  return std::string_view(l.text).substr(p.at, p.len);
}

carried_t carrylines(const listing_t& l, std::size_t from, bool deathrow) {
  carried_t rest;
  bool recent = from > 0 && from <= l.lines.size() && l.lines[from - 1].recent;
  for (std::size_t i = from; i < l.lines.size(); ++i) {
    const std::string_view p = linetext(l, l.lines[i]);
    if (!deathrow && !recent && isuploads(p)) {
      // The new listing writes its own uploads marker, and the empty line above it.
      recent = true;
      const std::size_t n = rest.entries.size();
      if (n == 1 || (n >= 2 && rest.entries.compare(n - 2, 2, "\n\n") == 0)) {
        rest.entries.pop_back();
      }
      continue;
    }
    (recent ? rest.uploads : rest.entries) += p;
    if ((recent ? rest.uploads : rest.entries).back() != '\n') {
      (recent ? rest.uploads : rest.entries).push_back('\n');
    }
  }
  return rest;
}
