// Copying and comparing files by their data stretches, so that holes cost nothing.
#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

// How much of a stretch is moved at a time.
constexpr std::size_t kChunk = 65536;

}  // namespace

std::error_code copydata(const file& in, const file& out) {
  fileinfo info;
  if (std::error_code ec = statfile(in, info)) return ec;
  std::string buf(kChunk, '\0');
  std::int64_t written = 0;  // where the data written so far ends
  for (std::int64_t at = 0; at < info.length;) {
    std::int64_t start = 0, end = 0;
    if (std::error_code ec = datastretch(in, at, start, end)) return ec;
    if (start >= info.length) break;
    for (at = start; at < end;) {
      std::size_t got = 0;
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, end - at));
      if (std::error_code ec = readat(in, at, buf.data(), want, got)) return ec;
      if (got == 0) break;
      if (std::error_code ec = writeat(out, at, std::string_view(buf.data(), got))) return ec;
      at += static_cast<std::int64_t>(got);
      written = at;
    }
    at = std::max(at, end);
  }
  // A hole at the end is made by its last byte, a zero: some file systems (FAT through
  // FUSE) cannot set a length, and every one can write.
  if (written < info.length) return writeat(out, info.length - 1, std::string_view("\0", 1));
  return {};
}

std::error_code samedata(const file& a, const file& b, bool& same) {
  same = false;
  fileinfo ia, ib;
  if (std::error_code ec = statfile(a, ia)) return ec;
  if (std::error_code ec = statfile(b, ib)) return ec;
  if (ia.length != ib.length) return {};
  std::string x(kChunk, '\0'), y(kChunk, '\0');
  for (std::int64_t at = 0; at < ia.length;) {
    std::int64_t sa = 0, ea = 0, sb = 0, eb = 0;
    if (std::error_code ec = datastretch(a, at, sa, ea)) return ec;
    if (std::error_code ec = datastretch(b, at, sb, eb)) return ec;
    // Where neither holds data both read as zeros; the next stretch either holds is
    // read from both.
    const std::int64_t start = std::min(sa, sb);
    if (start >= ia.length) break;
    const std::int64_t end = sa == start ? ea : eb;
    for (at = start; at < end;) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, end - at));
      std::size_t gx = 0, gy = 0;
      if (std::error_code ec = readat(a, at, x.data(), want, gx)) return ec;
      if (std::error_code ec = readat(b, at, y.data(), want, gy)) return ec;
      if (gx != gy || std::memcmp(x.data(), y.data(), gx) != 0) return {};
      if (gx == 0) return {};
      at += static_cast<std::int64_t>(gx);
    }
  }
  same = true;
  return {};
}

}  // namespace platform
