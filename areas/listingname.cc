// Finding an area's listing under the name it has on disk.
#include "areas/listingname.h"

#include <algorithm>

#include "areas/entry.h"
#include "areas/listing.h"

namespace {

// Picks the listing among a directory's names.
std::string pick(const std::vector<std::string>& names, std::vector<std::string>& alike) {
  alike.clear();
  for (const std::string& n : names) {
    if (samefolded(n, kListingName)) alike.push_back(n);
  }
  if (alike.empty()) return kListingName;
  if (alike.size() == 1) return alike.front();
  std::sort(alike.begin(), alike.end());
  return "";
}

}  // namespace

std::string listingname(const vfs::dirhandle& d, std::vector<std::string>& alike,
                        std::error_code& error) {
  alike.clear();
  error.clear();
  // Where the file system folds case (Windows, FAT) only one name can fold so.
  std::vector<std::string> names;
  if ((error = vfs::listdir(d, names))) return kListingName;
  return pick(names, alike);
}

std::string listingname(const std::string& dir, std::vector<std::string>& alike,
                        std::error_code& error) {
  alike.clear();
  std::vector<std::string> names;
  if ((error = platform::listdir(dir, names))) return kListingName;
  return pick(names, alike);
}

std::string backupname(std::string_view listing) {
  std::string bak(listing);
  if (bak.size() < 3) return kBackupName;
  static constexpr std::string_view kExt = "BAK";
  for (std::size_t i = 0; i < kExt.size(); ++i) {
    char& c = bak[bak.size() - kExt.size() + i];
    const bool lower = c >= 'a' && c <= 'z';
    c = lower ? static_cast<char>(kExt[i] - 'A' + 'a') : kExt[i];
  }
  return bak;
}

std::string saidnames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += "<" + n + ">";
  }
  return out;
}
