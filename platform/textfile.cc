// DOS text files read and written: CR bytes, Ctrl-Z, and CR LF line ends.
#include "platform/textfile.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

// What may follow the Ctrl-Z that ends a text.
bool trailing(char c) {
  return c == kCtrlZ || c == '\0' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// The length of the run of bytes at `p` that are neither CR, LF nor Ctrl-Z, at most
// `limit`: the line end found with memchr, then the rare bytes looked for in front.
std::size_t ordinary(const char* p, std::size_t limit) {
  const void* nl = std::memchr(p, '\n', limit);
  std::size_t n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : limit;
  if (const void* cr = std::memchr(p, '\r', n))
    n = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
  if (const void* z = std::memchr(p, kCtrlZ, n))
    n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
  return n;
}

void settext(textreader& r, std::string_view bytes) {
  r.data = bytes.substr(0, textend(bytes));
  r.pos = 0;
  r.cronly = cronly(r.data);
}

}  // namespace

std::size_t textend(std::string_view bytes) {
  std::size_t end = bytes.size();
  for (std::size_t i = bytes.size(); i > 0 && trailing(bytes[i - 1]); --i) {
    if (bytes[i - 1] == kCtrlZ) end = i - 1;
  }
  return end;
}

lineend lineendof(std::string_view text) {
  // Every LF, found a run at a time, either ends a CR LF pair or stands alone; a CR
  // that no pair accounts for stands alone.
  std::size_t pairs = 0;
  bool lonelf = false;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    if (at > 0 && text[at - 1] == '\r') {
      ++pairs;
    } else {
      lonelf = true;
    }
  }
  const auto crs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  const bool lonecr = crs > pairs;
  if (lonelf && !lonecr && pairs == 0) return lineend::lf;
  if (lonecr && !lonelf && pairs == 0) return lineend::cr;
  return lineend::crlf;
}

lineend fileends(std::string_view bytes) { return lineendof(bytes.substr(0, textend(bytes))); }

std::string_view endbytes(lineend style) {
  switch (style) {
    case lineend::lf:
      return "\n";
    case lineend::cr:
      return "\r";
    case lineend::crlf:
      break;
  }
  return "\r\n";
}

std::string inlineends(std::string crlftext, lineend style) {
  if (style == lineend::crlf) return crlftext;
  std::size_t to = 0;
  for (std::size_t i = 0; i < crlftext.size(); ++i) {
    if (crlftext[i] == '\r' && i + 1 < crlftext.size() && crlftext[i + 1] == '\n') {
      crlftext[to++] = style == lineend::lf ? '\n' : '\r';
      ++i;
    } else {
      crlftext[to++] = crlftext[i];
    }
  }
  crlftext.resize(to);
  return crlftext;
}

bool cronly(std::string_view text) {
  return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

std::error_code readwhole(std::int64_t length, const readat_t& readat, std::string& bytes) {
  bytes.clear();
  // Read straight into the string, with room for the file as it is now and a byte
  // more, so that a file that does not grow meanwhile takes one read and the end.
  // A huge size is no promise, so the room made in advance has a bound.
  constexpr std::int64_t kMostAhead = std::int64_t{64} << 20;
  std::size_t want = 65536;
  if (length > 0) want = static_cast<std::size_t>(std::min(length, kMostAhead)) + 1;
  bytes.reserve(want);
  for (;;) {
    const std::size_t have = bytes.size();
    if (bytes.capacity() == have) bytes.reserve(2 * have);
    const std::size_t room = bytes.capacity() - have;
    bytes.resize(have + room);
    std::size_t got = 0;
    std::error_code ec = readat(static_cast<std::int64_t>(have), bytes.data() + have, room, got);
    bytes.resize(have + got);
    if (ec || got == 0) return ec;
  }
}

std::error_code readall(const file& f, std::string& bytes) {
  fileinfo info;
  return readwhole(
      statfile(f, info) ? 0 : info.length,
      [&f](std::int64_t at, char* buf, std::size_t n, std::size_t& got) {
        return readat(f, at, buf, n, got);
      },
      bytes);
}

std::error_code readall(const std::string& path, std::string& bytes) {
  bytes.clear();
  file f;
  if (std::error_code ec = openfile(path, openmode::readplain, f)) return ec;
  return readall(f, bytes);
}

std::error_code readall(const dirhandle& d, const std::string& name, std::string& bytes) {
  bytes.clear();
  file f;
  if (std::error_code ec = openin(d, name, openmode::readplain, f)) return ec;
  return readall(f, bytes);
}

void readfrom(textreader& r, const file& f) {
  r.error = readall(f, r.owned);
  settext(r, r.owned);
}

void readfrom(textreader& r, std::string_view text) {
  r.owned.clear();
  r.error.clear();
  settext(r, text);
}

void endatctrlz(textreader& r) {
  const std::size_t at = r.data.find(kCtrlZ);
  if (at != std::string_view::npos) r.data = r.data.substr(0, at);
  r.cronly = cronly(r.data);
}

bool readpiece(textreader& r, std::string& line, std::size_t room) {
  line.clear();
  const char eol = r.cronly ? '\r' : '\n';
  while (line.size() < room && r.pos < r.data.size()) {
    // Take the run of ordinary characters at once, up to the room left.
    const char* p = r.data.data() + r.pos;
    const std::size_t limit = std::min(r.data.size() - r.pos, room - line.size());
    const std::size_t n = ordinary(p, limit);
    line.append(p, n);
    r.pos += n;
    if (n == limit) continue;
    const char c = r.data[r.pos++];
    if (c == eol) {
      line.push_back('\n');
      break;
    }
  }
  return !line.empty();
}

bool readline(textreader& r, std::string& line) { return readpiece(r, line, std::string::npos); }

void readrest(textreader& r, std::string& text) {
  const std::string_view d = r.data;
  text.reserve(text.size() + d.size() - r.pos);
  // Runs between the bytes that are dropped or turned into a line end, each found
  // once: a CR, and a stray Ctrl-Z.
  std::size_t cr = d.find('\r', r.pos);
  std::size_t z = d.find(kCtrlZ, r.pos);
  while (r.pos < d.size()) {
    if (cr < r.pos) cr = d.find('\r', r.pos);
    if (z < r.pos) z = d.find(kCtrlZ, r.pos);
    const std::size_t stop = std::min({cr, z, d.size()});
    text.append(d, r.pos, stop - r.pos);
    r.pos = stop;
    if (stop == d.size()) break;
    if (d[r.pos++] == '\r' && r.cronly) text.push_back('\n');
  }
}

void writeto(textwriter& w, const file& f) {
  w.target = &f;
  w.buf.clear();
  w.error.clear();
}

void writetomemory(textwriter& w) {
  w.target = nullptr;
  w.buf.clear();
  w.error.clear();
}

namespace {

void appenddos(std::string& out, std::string_view text) {
  for (;;) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      out.append(text);
      break;
    }
    out.append(text.substr(0, nl));
    out.append("\r\n");
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

std::string dostext(std::string_view text) {
  std::string out;
  appenddos(out, text);
  return out;
}

void put(textwriter& w, std::string_view text) {
  appenddos(w.buf, text);
  if (w.target && w.buf.size() >= kFlushAt) flush(w);
}

void putraw(textwriter& w, std::string_view bytes) {
  w.buf.append(bytes);
  if (w.target && w.buf.size() >= kFlushAt) flush(w);
}

std::error_code flush(textwriter& w) {
  if (!w.target) return w.error;
  if (!w.error && !w.buf.empty()) w.error = writebytes(*w.target, w.buf);
  w.buf.clear();
  return w.error;
}

}  // namespace platform
