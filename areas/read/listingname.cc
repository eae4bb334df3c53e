// Finding an area's listing under the name it has on disk.
#include "areas/read/listingname.h"

#include <algorithm>
#include <cstdint>

#include "areas/read/entry.h"
#include "areas/read/listing.h"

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

// From a listing this long on, the area is big enough that asking for each of the
// 256 spellings of FILES.BBS costs less than reading every name of the directory.
constexpr std::int64_t kAskFrom = 1 << 20;

// The one name in `d` that folds to FILES.BBS, found by asking for each spelling:
// FILES.BBS itself is there and no other spelling is, which a file system that folds
// case never says. False where that cannot tell (a small area, a second spelling,
// an error), and the directory is read instead.
bool askspellings(const vfs::dirhandle& d, std::vector<std::string>& alike) {
  platform::fileinfo info;
  if (vfs::statat(d, kListingName, info) || !info.regular || info.length < kAskFrom) {
    return false;
  }
  const std::string upper = kListingName;
  for (unsigned mask = 1; mask < 256; ++mask) {
    std::string name = upper;
    unsigned bit = 0;
    for (char& c : name) {
      if (c < 'A' || c > 'Z') continue;
      if (mask >> bit++ & 1) c = static_cast<char>(c - 'A' + 'a');
    }
    if (vfs::statat(d, name, info) != std::errc::no_such_file_or_directory) return false;
  }
  alike.assign(1, upper);
  return true;
}

}  // namespace

std::string listingname(const vfs::dirhandle& d, std::vector<std::string>& alike,
                        std::error_code& error) {
  alike.clear();
  error.clear();
  if (askspellings(d, alike)) return alike.front();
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

std::error_code onename(const vfs::dirhandle& d, const std::string& bbs, const vfs::file& f) {
  platform::fileinfo info, bak;
  if (std::error_code ec = vfs::statfile(f, info)) return ec;
  if (info.links <= 1) return {};
  // Told by the open files' identities, which every system gives.
  vfs::file b;
  const bool backup =
      info.links == 2 && !vfs::openin(d, backupname(bbs), platform::openmode::readplain, b) &&
      !vfs::statfile(b, bak) && bak.volume == info.volume && bak.index == info.index;
  return backup ? std::error_code() : vfs::secondname();
}

std::error_code readlistingfile(const vfs::dirhandle& d, const std::string& bbs,
                                std::string& bytes) {
  bytes.clear();
  vfs::file f;
  std::error_code ec = vfs::openin(d, bbs, platform::openmode::readplain, f);
  if (!ec) ec = onename(d, bbs, f);
  if (!ec) ec = vfs::readsettled(f, bytes);
  return ec;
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
