// Directories told apart by the file system's identity.
#include "areas/samedirectory.h"

#include "platform/platform.h"

namespace {
// Deeper than this, a directory is taken to lie inside none it was compared with.
constexpr int kMostDepth = 256;

bool sameidentity(const platform::fileinfo& a, const platform::fileinfo& b) {
  return a.volume == b.volume && a.index == b.index;
}
}  // namespace

// Stats both paths and compares volume and index numbers, so a missing path or a plain file gives
// false even when both spellings are equal.
bool samedirectory(const std::string& a, const std::string& b) {
  platform::fileinfo ia, ib;
  if (platform::statfollow(a.empty() ? "." : a, ia) || !ia.directory ||
      platform::statfollow(b.empty() ? "." : b, ib) || !ib.directory) {
    return false;
  }
  if ((ia.volume | ia.index) == 0 || (ib.volume | ib.index) == 0) return a == b;
  return ia.volume == ib.volume && ia.index == ib.index;
}

bool liesinside(const std::string& inner, const std::string& outer) {
  platform::fileinfo out, at;
  if (platform::statfollow(outer.empty() ? "." : outer, out) || !out.directory ||
      (out.volume | out.index) == 0 || platform::statfollow(inner.empty() ? "." : inner, at) ||
      !at.directory || sameidentity(at, out)) {
    return false;
  }
  std::string up = inner;  // with its separator, or empty
  for (int depth = 0; depth < kMostDepth; ++depth) {
    up += "../";
    platform::fileinfo above;
    if (platform::statfollow(up, above) || !above.directory) return false;
    if (sameidentity(above, out)) return true;
    if (sameidentity(above, at)) return false;  // the root is its own parent
    at = above;
  }
  return false;
}
