// What a rescue stopped half-way left, told from the names and bytes in the area.
#include "areas/act/leftcopy.h"

#include <cstring>

#include "areas/lookup/lookup.h"

namespace {

// How far apart FAT may keep a copy's date and its original's.
constexpr std::int64_t kFatSeconds = 2;
// A note is the name and a line end, never longer than this.
constexpr std::int64_t kNoteMost = 4096;

// The name a note holds; empty when it holds no name as a rescue writes it (a note
// torn by a stop while it was written).
std::string notedname(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.substr(bytes.size() - 2) != "\r\n") return "";
  const std::string_view name = bytes.substr(0, bytes.size() - 2);
  for (const char ch : name) {
    if (static_cast<unsigned char>(ch) < 32) return "";
  }
  if (unsafename(name) || isreserved(name)) return "";
  return std::string(name);
}

// Whether `a` and `b` are one file under two names.
bool onefile(const platform::fileinfo& a, const platform::fileinfo& b) {
  return (a.volume | a.index) != 0 && a.volume == b.volume && a.index == b.index;
}

}  // namespace

bool identical(const vfs::dirhandle& ad, const std::string& a, const vfs::dirhandle& bd,
               const std::string& b) {
  vfs::file fa, fb;
  platform::fileinfo ia, ib;
  if (vfs::openin(ad, a, platform::openmode::readplain, fa) ||
      vfs::openin(bd, b, platform::openmode::readplain, fb) || vfs::statfile(fa, ia) ||
      vfs::statfile(fb, ib) || !ia.regular || !ib.regular || ia.length != ib.length ||
      (ia.volume == ib.volume && ia.index == ib.index)) {
    return false;
  }
  // A copy on FAT keeps its original's date only to two seconds.
  const std::int64_t most = vfs::coarsedates(fa) || vfs::coarsedates(fb) ? kFatSeconds : 0;
  if (ia.mtime - ib.mtime > most || ib.mtime - ia.mtime > most) return false;
  // Compared where either holds data: holes read as zeros and cost no reading.
  bool same = false;
  return !vfs::samedata(fa, fb, same) && same;
}

std::string copynote(const std::string& name) { return name + "\r\n"; }

leftcopy_t leftcopy(const vfs::dirhandle& d, const vfs::dirhandle& deathrow, std::string& name,
                    std::error_code& error) {
  name.clear();
  error.clear();
  platform::fileinfo copied, noteinfo;
  std::error_code ec = vfs::statat(d, kCopyName, copied);
  const std::error_code nec = vfs::statat(d, kNoteName, noteinfo);
  if (ec == std::errc::no_such_file_or_directory) {
    return nec == std::errc::no_such_file_or_directory ? leftcopy_t::none : leftcopy_t::noted;
  }
  if (ec || (nec && nec != std::errc::no_such_file_or_directory)) {
    error = ec ? ec : nec;
    name = ec ? kCopyName : kNoteName;
    return leftcopy_t::unreadable;
  }
  if (!copied.regular) return leftcopy_t::none;
  if (nec) return leftcopy_t::stale;
  std::string bytes;
  if (noteinfo.length > kNoteMost) return leftcopy_t::stale;
  if ((ec = vfs::readall(d, kNoteName, bytes))) {
    error = ec;
    name = kNoteName;
    return leftcopy_t::unreadable;
  }
  if ((name = notedname(bytes)).empty()) return leftcopy_t::stale;
  // The original still in deathrow: the copy is a spare.
  if (identical(d, kCopyName, deathrow, name)) return leftcopy_t::stale;
  std::vector<std::string> names;
  if ((error = vfs::listdir(d, names))) {
    name.clear();
    return leftcopy_t::unreadable;
  }
  platform::fileinfo info;
  for (const std::string& n : names) {
    if (!samefolded(n, name) || vfs::statat(d, n, info)) continue;
    // A rename made as a second name, stopped before the first was removed.
    return n == name && onefile(info, copied) ? leftcopy_t::stale : leftcopy_t::taken;
  }
  return leftcopy_t::whole;
}
