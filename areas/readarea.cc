// The read phase: a listing's text split into the preserved head and the lines of
// its managed section.
#include "areas/readarea.h"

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

void readtext(std::string_view bytes, std::error_code readerror, bool whole, listing_t& out) {
  platform::textreader in;
  platform::readfrom(in, bytes);
  in.error = readerror;
  readlisting(in, whole, out);
}
