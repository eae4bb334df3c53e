// The look-up phase: each listed name parsed and found in the area's directory,
// and each accepted entry aged and sized.
#include <algorithm>
#include <cstdint>
#include <new>

#include "areas/areas.h"

namespace {

// A name that could reach outside the area is not a file of the area.
bool unsafename(std::string_view name) {
  if (name == "." || name == "..") return true;
  // NUL, '/' and ':' as bits of one mask of the codes below 64, and '\\'.
  constexpr std::uint64_t kLow = 1 | std::uint64_t{1} << '/' | std::uint64_t{1} << ':';
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 64 ? (kLow >> c) & 1 : c == '\\') return true;
  }
  return false;
}

// The area's file names, read at most once a pass, when a listed name is missing.
// A few misses scan them; after that they are sorted by their folded form, alike
// ones in byte order, and each miss is looked up (a listing in upper case of files
// in lower case misses every name).
struct dirindex {
  bool loaded = false;
  bool sorted = false;
  std::size_t misses = 0;
  std::vector<std::string> names;
};
constexpr std::size_t kScans = 32;

// The names of the area that differ from `name` only in the case of a-z, in byte
// order.
void alike(dirindex& index, const std::string& name, std::vector<const std::string*>& found) {
  found.clear();
  if (!index.sorted && ++index.misses > kScans) {
    std::sort(index.names.begin(), index.names.end(),
              [](const std::string& a, const std::string& b) {
                const int c = namecmp(a, b);
                return c != 0 ? c < 0 : a < b;
              });
    index.sorted = true;
  }
  if (!index.sorted) {
    for (const std::string& n : index.names) {
      if (n != name && samefolded(n, name)) found.push_back(&n);
    }
    std::sort(found.begin(), found.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    return;
  }
  auto at = std::lower_bound(
      index.names.begin(), index.names.end(), name,
      [](const std::string& n, const std::string& key) { return namecmp(n, key) < 0; });
  for (; at != index.names.end() && namecmp(*at, name) == 0; ++at) {
    if (*at != name) found.push_back(&*at);
  }
}

// What the name `name` in the area is, as the view sees it: on a board the view
// leaves alone, looked up in the open directory.
std::error_code look(const platform::dirhandle& dh, const boardview_t& view,
                     const std::string& name, std::string& path, platform::fileinfo& info) {
  if (view.arrived.empty()) return platform::statat(dh, name, info);
  if (!whereis(view, dh.path, name, path)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return platform::statpath(path, info);
}

// Finds `name` in `dir`: the name as listed, or else a file whose name differs
// only in the case of a-z, the first in byte order. Only plain files count.
// `path` is scratch space, kept by the caller so that it is allocated once.
bool findfile(const platform::dirhandle& dh, const std::string& name, const boardview_t& view,
              dirindex& index, platform::fileinfo& info, std::string& real, std::string& path) {
  if (unsafename(name)) return false;
  std::error_code ec = look(dh, view, name, path, info);
  if (!ec && info.regular) {
    real = name;
    return true;
  }
  if (ec != std::errc::no_such_file_or_directory) return false;
  if (!index.loaded) {
    index.loaded = true;
    namesin(view, dh.path, index.names);
  }
  std::vector<const std::string*> found;
  alike(index, name, found);
  for (const std::string* n : found) {
    if (!look(dh, view, *n, path, info) && info.regular) {
      real = *n;
      return true;
    }
  }
  return false;
}

}  // namespace

void saydropped(const entries_t& es, const droppedwords_t& words) {
  for (const dropped_t& d : es.dropped) {
    const char* said = d.reason == dropped_t::why::duplicate  ? words.duplicate
                       : d.reason == dropped_t::why::reserved ? words.reserved
                                                              : words.missing;
    platform::say(fillin(said, d.name));
  }
}

bool isreserved(std::string_view name) {
  static constexpr std::string_view kOwn[] = {kListingName, kBackupName, kTempName, kCopyName,
                                              kBackupCopyName};
  for (std::string_view own : kOwn) {
    if (samefolded(name, own)) return true;
  }
  return false;
}

bool makeroom(const listing_t& l, entries_t& out) {
  // The storage is kept from pass to pass, so that entries' strings keep their room.
  out.count = 0;
  out.stop = 0;
  out.dropped.clear();
  const std::size_t need = std::min(l.lines.size(), kMaxEntries);
  if (out.at && out.room >= need) return true;
  out.room = 0;
  out.at.reset(new (std::nothrow) fl_t[need]);
  if (!out.at) return false;
  out.room = need;
  return true;
}

namespace {

// The names on disk taken by entries, told apart as the file system tells them: an
// open-addressed table of entry numbers, made once a pass so that no look-up allocates.
struct takennames {
  std::vector<std::uint32_t> slots;  // an entry's number plus one; 0 is free
};

std::size_t namehash(std::string_view name) {
  std::uint64_t h = 14695981039346656037u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(platform::keychar(c))) * 1099511628211u;
  return static_cast<std::size_t>(h);
}

bool samekey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (platform::keychar(a[i]) != platform::keychar(b[i])) return false;
  }
  return true;
}

// Takes entry `i`'s file for it; false when an earlier entry has taken that file.
bool take(takennames& t, const fl_t* entries, std::uint32_t i) {
  const std::size_t mask = t.slots.size() - 1;
  for (std::size_t at = namehash(entries[i].file) & mask;; at = (at + 1) & mask) {
    if (t.slots[at] == 0) {
      t.slots[at] = i + 1;
      return true;
    }
    if (samekey(entries[t.slots[at] - 1].file, entries[i].file)) return false;
  }
}

// Whom the lines led by a blank or TAB belong to: the entry above, a line dropped
// with its file, or no line with a name.
enum class owner { none, entry, dropped };

// What a line with a name comes to.
enum class found { file, missing, reserved };

// Parses `line` the ways it can name a file, and finds the file: in quotes, by its
// whole first word when that is longer than a name's room, and by the cut word.
// Missing, with the cut name in `e.name`, when no way names a file of the area.
found findentry(std::string_view line, const platform::dirhandle& dh, const config_t& c,
                const boardview_t& view, dirindex& index, platform::fileinfo& info,
                std::string& path, fl_t& e, std::int64_t& n) {
  std::size_t pos = 0;
  const bool longword = scanword(line, pos).size() > kNameRoom;
  for (naming how : {naming::quoted, naming::whole, naming::cut}) {
    if (how == naming::quoted && line[0] != '"') continue;
    if (how == naming::whole && !longword) continue;
    parseentry(line, c, e.name, e.desc, n, how);
    if (e.name.empty()) continue;
    if (isreserved(e.name)) return found::reserved;
    if (findfile(dh, e.name, view, index, info, e.file, path)) {
      e.quoted = how == naming::quoted;
      return found::file;
    }
  }
  return found::missing;
}

}  // namespace

void lookup(const listing_t& l, const std::string& dir, const config_t& c, const boardview_t& view,
            entries_t& out) {
  dirindex index;
  std::string path;  // scratch for the paths of listed files
  platform::fileinfo info;
  platform::dirhandle dh;
  // Where the directory cannot be held open, names are looked up by their paths.
  platform::opendirectory(dir, dh);
  owner above = owner::none;
  takennames files;
  // Twice the room, so that the table is never more than half full.
  std::size_t slots = 16;
  const std::size_t bound = std::min(out.room, kMaxEntries);
  while (slots < 2 * bound) slots *= 2;
  files.slots.assign(slots, 0);
  std::size_t i = 0;
  for (; i < l.lines.size(); ++i) {
    const std::string_view line = linetext(l, l.lines[i]);
    if (iscontinuation(line)) {
      // One more line of the entry above, kept whole, or gone with its line.
      if (above == owner::entry) {
        std::string& more = out.at[out.count - 1].more;
        more.append(line);
        if (more.back() != '\n') more.push_back('\n');
        continue;
      }
      if (above == owner::dropped || line[0] == ' ') continue;
    }
    // The bound: the last entry's own lines are read with it, nothing after.
    if (out.count == bound) break;
    above = owner::none;
    if (line.empty() || line[0] == ' ') continue;
    fl_t& e = out.at[out.count];
    e.quoted = false;
    e.more.clear();
    std::int64_t n = 0;
    const found f = findentry(line, dh, c, view, index, info, path, e, n);
    if (e.name.empty()) continue;
    // A file is an entry once: a second line for it goes, like a missing one's.
    dropped_t::why reason = dropped_t::why::missing;
    if (f == found::reserved) reason = dropped_t::why::reserved;
    if (f == found::file && !take(files, out.at.get(), static_cast<std::uint32_t>(out.count))) {
      reason = dropped_t::why::duplicate;
    }
    if (f != found::file || reason == dropped_t::why::duplicate) {
      out.dropped.push_back(dropped_t{reason, e.name});
      above = owner::dropped;
      continue;
    }
    e.recent = l.lines[i].recent;
    e.dnld = n;
    e.mtime = info.mtime;
    e.length = info.length;
    ++out.count;
    above = owner::entry;
  }
  out.stop = i;
}

void addstats(fbinfo_t& fb, const fl_t& e) {
  fb.files = satadd(fb.files, 1);
  fb.dnld = satadd(fb.dnld, e.dnld);
  fb.size = satadd(fb.size, e.size);
  fb.age = satadd(fb.age, e.days);
}

void takestats(fbinfo_t& fb, const fl_t& e) {
  fb.files = satsub(fb.files, 1);
  fb.dnld = satsub(fb.dnld, e.dnld);
  fb.size = satsub(fb.size, e.size);
  fb.age = satsub(fb.age, e.days);
}

void ageentries(entries_t& es, const config_t& c, fbinfo_t& stats) {
  stats = fbinfo_t{};
  for (std::size_t i = 0; i < es.count; ++i) {
    fl_t& e = es.at[i];
    if (e.recent) stats.upld = satadd(stats.upld, 1);
    e.days = fileage(e.mtime);
    e.age = satsub(e.days, satmul(e.dnld, c.dfactor));
    e.size = std::max<std::int64_t>(1, e.length / 1024);
    addstats(stats, e);
  }
}
