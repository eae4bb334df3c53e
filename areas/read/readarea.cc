// The read phase: a listing's text split into the preserved head and the lines of
// its managed section.
#include "areas/read/readarea.h"

#include <algorithm>
#include <cstring>

#include "vfs/vfs.h"

static_assert(sizeof(line_t) == 4);

namespace {

// Records the line `raw` at `at` of the managed section: as it stands where only
// its line end holds CR bytes, or else as a copy without the bytes reading drops.
void addline(listing_t& out, std::size_t at, std::string_view raw, bool recent) {
  std::size_t n = raw.size();
  if (out.lf) {
    while (n > 0 && raw[n - 1] == '\r') --n;
  }
  const std::string_view text = raw.substr(0, n);
  line_t p;
  p.recent = recent;
  p.at = static_cast<std::uint32_t>(at);
  if (text.find('\r') != std::string_view::npos ||
      text.find(platform::kCtrlZ) != std::string_view::npos) {
    p.cleaned = 1;
    listing_t::copy_t copy;
    copy.line = static_cast<std::uint32_t>(out.lines.size());
    copy.at = static_cast<std::uint32_t>(out.cleaned.size());
    for (char c : text) {
      if (c != '\r' && c != platform::kCtrlZ) out.cleaned.push_back(c);
    }
    copy.len = static_cast<std::uint32_t>(out.cleaned.size() - copy.at);
    out.copies.push_back(copy);
  }
  out.lines.push_back(p);
  out.lastend = at + raw.size();
}

}  // namespace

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
  out.error = in.error;
  out.bytes = in.data.substr(std::min(in.pos, in.data.size()));
  in.pos = in.data.size();
  // Lines are recorded in 32 bits: a text beyond that is no listing to rewrite.
  if (!out.error && out.bytes.size() > kMostText) {
    out.error = std::make_error_code(std::errc::file_too_large);
  }
  if (out.error) return;
  const std::string_view text = out.bytes;
  out.lf = !in.cronly;
  const char eol = out.lf ? '\n' : '\r';
  const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), eol)) + 1;
  if (!recordsfit(count, in.data.size(), sizeof(line_t))) {
    out.error = vfs::toomanylines();
    return;
  }
  out.lines.reserve(count);
  bool recent = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find(eol, at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    const std::string_view raw = text.substr(at, end - at);
    if (raw.size() > kMostLine) {
      out.error = std::make_error_code(std::errc::file_too_large);
      return;
    }
    addline(out, at, raw, recent);
    // The copies' records count in the same room as the lines' (three lines' each).
    if (out.lines.back().cleaned &&
        !recordsfit(count + 3 * out.copies.size(), in.data.size(), sizeof(line_t))) {
      out.error = vfs::toomanylines();
      return;
    }
    // A last piece without a line end that reading would drop whole is no line.
    if (nl == std::string_view::npos && linetext(out, out.lines.size() - 1).empty()) {
      if (out.lines.back().cleaned) out.copies.pop_back();
      out.lines.pop_back();
      out.lastend = at == 0 ? 0 : at - 1;
      break;
    }
    if (isuploads(linetext(out, out.lines.size() - 1))) {
      recent = true;
      out.lines.back().recent = 1;
    }
    at = end + 1;
  }
}

std::string_view linetext(const listing_t& l, std::size_t i) {
  const line_t& p = l.lines[i];
  if (p.cleaned) {
    const auto copy = std::lower_bound(
        l.copies.begin(), l.copies.end(), i,
        [](const listing_t::copy_t& c, std::size_t line) { return c.line < line; });
    return std::string_view(l.cleaned.data() + copy->at, copy->len);
  }
  // Up to the next line's start, less the line end: the LF or CR, and in a listing
  // that ends its lines with LF the CRs before it.
  std::size_t end = i + 1 < l.lines.size() ? std::size_t{l.lines[i + 1].at} - 1 : l.lastend;
  if (l.lf) {
    while (end > p.at && l.bytes[end - 1] == '\r') --end;
  }
  return l.bytes.substr(p.at, end - p.at);
}

std::string_view lineendafter(const listing_t& l, std::size_t i) {
  if (i + 1 >= l.lines.size() || !l.lf) return {};
  const line_t& p = l.lines[i];
  const line_t& q = l.lines[i + 1];
  if (p.cleaned || q.cleaned) return {};
  const std::size_t end = std::size_t{p.at} + linetext(l, i).size();
  const std::string_view gap = l.bytes.substr(end, q.at - end);
  return gap == "\n" || gap == "\r\n" ? gap : std::string_view();
}

void readtext(std::string_view bytes, std::error_code readerror, bool whole, listing_t& out) {
  platform::textreader in;
  platform::readfrom(in, bytes);
  in.error = readerror;
  readlisting(in, whole, out);
}
