// Directories told apart by the file system's identity, and one inside another by
// their spellings.
#include "areas/lookup/samedirectory.h"

#include <string_view>
#include <vector>

#include "platform/fold.h"
#include "platform/platform.h"

namespace {
// The names a path's spelling walks through, "." and empty ones dropped and ".."
// taking back the name before it; `absolute` when it starts at a root (or on Windows
// a drive). False where ".." climbs above where the spelling starts: such a path is
// told by nothing but the disk, which is not asked.
bool components(std::string_view path, std::vector<std::string_view>& out, bool& absolute) {
  out.clear();
  absolute = !path.empty() && platform::isseparator(path[0]);
  if (platform::kNamesFoldCase && path.size() >= 2 && path[1] == ':') absolute = true;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !platform::isseparator(path[end])) ++end;
    const std::string_view name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (out.empty()) return false;
      out.pop_back();
      continue;
    }
    out.push_back(name);
  }
  return true;
}
}  // namespace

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
  std::vector<std::string_view> in, out;
  bool inabsolute = false, outabsolute = false;
  if (!components(inner, in, inabsolute) || !components(outer, out, outabsolute)) return false;
  if (inabsolute != outabsolute || in.size() <= out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool same = platform::kNamesFoldCase ? samefolded(in[i], out[i]) : in[i] == out[i];
    if (!same) return false;
  }
  return true;
}

std::vector<bool> seenbefore(const std::vector<std::string>& dirs) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  std::vector<bool> again;
  for (const std::string& dir : dirs) {
    platform::fileinfo info;
    const bool known =
        !platform::statfollow(dir.empty() ? "." : dir, info) && (info.volume | info.index) != 0;
    const auto id = known ? std::make_pair(info.volume, info.index) : std::make_pair(std::uint64_t{0}, std::uint64_t{0});
    bool twice = false;
    for (std::size_t i = 0; i < seen.size() && !twice; ++i) {
      twice = known ? seen[i] == id : dirs[i] == dir;
    }
    again.push_back(twice);
    seen.push_back(id);
  }
  return again;
}
