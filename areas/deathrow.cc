// Deathrow's rules, written once for the run's transfers and a preview's foresight:
// how its listing ends, what a move appends to it, when a name there is taken.
#include "areas/deathrow.h"

#include <cstring>

#include "areas/lookup.h"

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

bool endswithblock(std::string_view text, std::string_view block) {
  if (block.empty() || text.size() < block.size()) return false;
  const std::size_t at = text.size() - block.size();
  // The block's own last byte is the listing's line end.
  return text.substr(at) == block && (at == 0 || text[at - 1] == block.back());
}

std::string deathrowblock(const fl_t& e, platform::lineend style) {
  // The line names the file as it is on disk, so deathrow's pass finds that file.
  std::string block;
  appendentry(block, e.diskname.empty() ? e.name : e.diskname, e.quoted, e.desc, e.more,
              std::string(platform::endbytes(style)));
  return block;
}

std::string withappended(std::string bytes, std::string_view appended) {
  if (appended.empty()) return bytes;
  bytes.resize(platform::textend(bytes));
  const std::string_view end = platform::endbytes(platform::lineendof(bytes));
  if (!bytes.empty() && bytes.back() != end.back()) bytes += end;
  bytes.append(appended);
  return bytes;
}

bool listsname(std::string_view bytes, const std::string& name) {
  platform::textreader r;
  platform::readfrom(r, bytes);
  config_t none;
  std::string line, listed, desc;
  std::int64_t n = 0;
  while (platform::readline(r, line)) {
    if (iscontinuation(line)) continue;
    for (naming how : {naming::cut, naming::whole, naming::quoted}) {
      parseentry(line, none, listed, desc, n, how);
      if (listed == name) return true;
    }
  }
  return false;
}

bool identical(const std::string& a, const std::string& b) {
  platform::file fa, fb;
  platform::fileinfo ia, ib;
  if (platform::openfile(a, platform::openmode::readplain, fa) ||
      platform::openfile(b, platform::openmode::readplain, fb) || platform::statfile(fa, ia) ||
      platform::statfile(fb, ib) || !ia.regular || !ib.regular || ia.length != ib.length ||
      (ia.volume == ib.volume && ia.index == ib.index)) {
    return false;
  }
  // A copy on FAT keeps its original's date only to two seconds.
  const std::int64_t most =
      platform::coarsedates(fa) || platform::coarsedates(fb) ? kFatSeconds : 0;
  if (ia.mtime - ib.mtime > most || ib.mtime - ia.mtime > most) return false;
  char x[16384], y[16384];
  for (;;) {
    std::size_t gx = 0, gy = 0;
    if (platform::readbytes(fa, x, sizeof x, gx) || platform::readbytes(fb, y, sizeof y, gy) ||
        gx != gy) {
      return false;
    }
    if (gx == 0) return true;
    if (std::memcmp(x, y, gx) != 0) return false;
  }
}

bool whereis(const boardview_t& view, const std::string& dir, const std::string& name,
             std::string& path) {
  path.assign(dir).append(name);
  bool left = false;
  for (const auto& a : view.arrived) {
    if (a.dir == dir && a.name == name) {
      path = a.path;
      return true;
    }
    if (a.path == path) left = true;
  }
  return !left;
}

std::error_code namesin(const boardview_t& view, const std::string& dir,
                        std::vector<std::string>& names) {
  const std::error_code ec = platform::listdir(dir, names);
  for (const auto& a : view.arrived) {
    if (a.dir == dir) names.push_back(a.name);
  }
  return ec;
}

bool nametaken(const boardview_t& view, const std::string& dir, const std::string& name) {
  std::string path;
  platform::fileinfo info;
  return whereis(view, dir, name, path) && !platform::statpath(path, info);
}

std::string casetwin(const boardview_t& view, const std::string& dir, const std::string& name,
                     std::error_code& error) {
  std::vector<std::string> names;
  error = namesin(view, dir, names);
  if (error) return "";
  std::string path;
  for (const std::string& n : names) {
    if (n != name && samefolded(n, name) && whereis(view, dir, n, path)) return n;
  }
  return "";
}

bool movefails(const boardview_t& view, const std::string& from, const std::string& dir,
               const std::string& name) {
  // An identical copy under the name itself settles the move, whatever else
  // deathrow holds: it takes in no new name.
  std::string to;
  if (whereis(view, dir, name, to)) {
    platform::fileinfo info;
    const std::error_code ec = platform::statpath(to, info);
    if (!ec) return !identical(from, to);
    if (ec != std::errc::no_such_file_or_directory) return true;
  }
  std::error_code unread;
  // A directory that cannot be read may hold anything: the move would fail.
  return !casetwin(view, dir, name, unread).empty() || unread;
}

void restamp(const boardview_t& view, const std::string& path, platform::fileinfo& info) {
  for (const auto& [stamped, mtime] : view.stamps) {
    if (stamped == path) info.mtime = mtime;
  }
}

bool samedirectory(const std::string& a, const std::string& b) {
  platform::fileinfo ia, ib;
  if (platform::statfollow(a.empty() ? "." : a, ia) || !ia.directory ||
      platform::statfollow(b.empty() ? "." : b, ib) || !ib.directory) {
    return false;
  }
  if ((ia.volume | ia.index) == 0 || (ib.volume | ib.index) == 0) return a == b;
  return onefile(ia, ib);
}

std::string copynote(const std::string& name) { return name + "\r\n"; }

leftcopy_t leftcopy(const boardview_t& view, const std::string& dir, const std::string& deathrowdir,
                    std::string& name, std::error_code& error) {
  name.clear();
  error.clear();
  const std::string copy = dir + kCopyName;
  platform::fileinfo copied, noteinfo;
  std::error_code ec = platform::statpath(copy, copied);
  const std::error_code nec = platform::statpath(dir + kNoteName, noteinfo);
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
  if ((ec = platform::readall(dir + kNoteName, bytes))) {
    error = ec;
    name = kNoteName;
    return leftcopy_t::unreadable;
  }
  if ((name = notedname(bytes)).empty()) return leftcopy_t::stale;
  // The original still in deathrow: the copy is a spare.
  std::string path;
  if (whereis(view, deathrowdir, name, path) && identical(copy, path)) return leftcopy_t::stale;
  std::vector<std::string> names;
  if ((error = namesin(view, dir, names))) {
    name.clear();
    return leftcopy_t::unreadable;
  }
  platform::fileinfo info;
  for (const std::string& n : names) {
    if (!samefolded(n, name) || !whereis(view, dir, n, path) || platform::statpath(path, info)) {
      continue;
    }
    // A rename made as a second name, stopped before the first was removed.
    return n == name && onefile(info, copied) ? leftcopy_t::stale : leftcopy_t::taken;
  }
  return leftcopy_t::whole;
}
