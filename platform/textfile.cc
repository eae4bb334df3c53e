#include "platform/textfile.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

// Refills the buffer; false at the end of the data.
bool fill(textreader& r) {
  if (r.ended) return false;
  r.pos = 0;
  r.len = 0;
  if (r.source == nullptr) {
    std::size_t n = std::min(r.memory.size(), sizeof r.buf);
    std::memcpy(r.buf, r.memory.data(), n);
    r.memory.remove_prefix(n);
    r.len = n;
  } else {
    std::error_code ec = readbytes(*r.source, r.buf, sizeof r.buf, r.len);
    if (ec) {
      r.error = ec;
      r.len = 0;
    }
  }
  if (r.len == 0) {
    r.ended = true;
    return false;
  }
  return true;
}

}  // namespace

void readfrom(textreader& r, const file& f) {
  r.source = &f;
  r.memory = {};
  r.pos = r.len = 0;
  r.ended = false;
  r.error.clear();
}

void readfrom(textreader& r, std::string_view text) {
  r.source = nullptr;
  r.memory = text;
  r.pos = r.len = 0;
  r.ended = false;
  r.error.clear();
}

bool readpiece(textreader& r, std::string& line, std::size_t room) {
  line.clear();
  while (line.size() < room) {
    if (r.pos == r.len && !fill(r)) break;
    // Take the run of ordinary characters at once, up to the room left.
    const char* p = r.buf + r.pos;
    const std::size_t limit = std::min(r.len - r.pos, room - line.size());
    std::size_t n = 0;
    while (n < limit && p[n] != '\r' && p[n] != '\n' && p[n] != kCtrlZ) ++n;
    line.append(p, n);
    r.pos += n;
    if (n == limit) continue;
    const char c = r.buf[r.pos++];
    if (c == '\r') continue;
    if (c == kCtrlZ) {
      r.ended = true;
      r.pos = r.len;
      break;
    }
    line.push_back('\n');
    break;
  }
  return !line.empty();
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
