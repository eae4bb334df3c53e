// The look-up phase: each listed name parsed and found in the area's directory,
// and each accepted entry aged and sized.
#include "areas/lookup.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>

#include "areas/list.h"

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

namespace {

// The area's file names, read at most once a pass, when a listed name is missing.
// A few misses scan them; after that they are sorted by their folded form, alike
// ones in byte order, and each miss is looked up (a listing in upper case of files
// in lower case misses every name).
struct dirindex {
  bool loaded = false;
  bool sorted = false;
  std::size_t misses = 0;
  std::vector<std::string> names;
  std::error_code error;  // the directory could not be read to its end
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

// A look-up error that means the name is no file of the area: not there, or no name
// the file system can hold. Any other error is the area's, not the name's.
bool absent(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::filename_too_long ||
         ec == std::errc::illegal_byte_sequence || ec == std::errc::invalid_argument;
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
  static constexpr std::string_view kOwn[] = {kListingName, kBackupName, kTempName,
                                              kCopyName,    kNoteName,   kBackupCopyName};
  for (std::string_view own : kOwn) {
    if (samefolded(name, own)) return true;
  }
  return false;
}

bool makeroom(const listing_t& l, entries_t& out) {
  // The storage is kept from pass to pass, so that entries' strings keep their room.
  out.count = 0;
  out.dropped.clear();
  out.error.clear();
  out.failed.clear();
  const std::size_t need = l.lines.size();
  if (out.at && out.room >= need) return true;
  out.room = 0;
  out.at.reset(new (std::nothrow) fl_t[need]);
  if (!out.at) return false;
  out.room = need;
  return true;
}

namespace {

// The ways a line can name its file, tried in this order.
constexpr naming kWays[] = {naming::quoted, naming::whole, naming::cut};
constexpr std::uint8_t kNoWay = 3;

// The area as the look-up sees it: its held directory and its names.
struct area_t {
  const vfs::dirhandle* held = nullptr;
  const handed_t* handed = nullptr;
  dirindex index;
};

// The area's names, read once, when first needed.
dirindex& names(area_t& a) {
  if (!a.index.loaded) {
    a.index.loaded = true;
    a.index.error = vfs::listdir(*a.held, a.index.names);
  }
  return a.index;
}

// What the name `name` in the area is.
std::error_code look(area_t& a, const std::string& name, platform::fileinfo& info) {
  if (a.handed != nullptr) {
    if (const platform::fileinfo* found = a.handed->find(name)) {
      info = *found;
      return {};
    }
  }
  return vfs::statat(*a.held, name, info);
}

// What the look-up keeps of a plain file it found: its size, date and identity.
struct facts_t {
  std::int64_t length = 0;
  std::int64_t mtime = 0;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};
facts_t factsof(const platform::fileinfo& info) {
  return facts_t{info.length, info.mtime, info.volume, info.index};
}

// A line with a name, and what its exact look-ups found.
struct hit_t {
  std::uint32_t line = 0;
  std::uint8_t how = kNoWay;   // the way whose name is a plain file, exactly
  std::uint8_t stop = kNoWay;  // the way whose name is one of the program's own
  std::uint8_t foldable = 0;   // bit k: the name of way k is not there exactly
  bool duplicate = false;      // its file is claimed by a line above
  std::uint32_t nameat = 0;    // where in the line the name found exactly stands
  std::uint32_t namelen = 0;
  facts_t info;  // of the file found exactly
};

// A file claimed by a line: its name in the area and its identity.
struct claim_t {
  std::string_view name;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};

// Files claimed by lines, found by their names folded: an open-addressed table of
// claim numbers, never more than half full.
struct claims_t {
  std::vector<claim_t> all;
  std::vector<std::uint32_t> slots;  // a claim's number plus one; 0 is free
  std::deque<std::string> names;     // names found by folding, which the table points into
};

std::size_t foldhash(std::string_view name) {
  std::uint64_t h = 14695981039346656037u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(upcase(c))) * 1099511628211u;
  return static_cast<std::size_t>(h);
}

// Whether the area's directory holds `name` spelt so: a file system that folds case
// finds `x.zip` as `X.ZIP`, but lists only the name the file has.
bool holds(area_t& a, std::string_view name) {
  const dirindex& index = names(a);
  return std::find(index.names.begin(), index.names.end(), name) != index.names.end();
}

// Whether the file `name` found with `info` is the file of claim `c`: one file by
// the file system's identity under a name that folds to the same.
bool samefile(area_t& a, const claim_t& c, std::string_view name, const facts_t& info) {
  if (!samefolded(c.name, name)) return false;
  if (c.name == name) return true;
  if ((c.volume | c.index) != 0 && (info.volume | info.index) != 0) {
    if (c.volume == info.volume && c.index == info.index) return true;
  }
  // Two spellings with no identity to tell them by (or one a file system makes up
  // per spelling): two files only when the directory holds both.
  return !holds(a, c.name) || !holds(a, name);
}

// Whether a line has claimed the file; when none has, `at` is the free slot its claim
// goes in.
bool claimed(area_t& a, const claims_t& t, std::string_view name, const facts_t& info,
             std::size_t& at) {
  const std::size_t mask = t.slots.size() - 1;
  for (at = foldhash(name) & mask; t.slots[at] != 0; at = (at + 1) & mask) {
    if (samefile(a, t.all[t.slots[at] - 1], name, info)) return true;
  }
  return false;
}

void claim(claims_t& t, std::size_t at, std::string_view name, const facts_t& info) {
  t.all.push_back(claim_t{name, info.volume, info.index});
  t.slots[at] = static_cast<std::uint32_t>(t.all.size());
}

// How a message names a line's file: a quoted name without its quotes, or else the
// line's whole first word.
std::string_view wholename(std::string_view line) {
  const std::string_view quoted = listedname(line, naming::quoted);
  return quoted.empty() ? listedname(line, naming::whole) : quoted;
}

// Whether `line` is one with a name, given whether the line above has one; the
// lines led by a blank or TAB below a named line are its continuation lines.
// `word` receives its first word.
bool named(std::string_view line, bool& above, std::string_view& word) {
  if (iscontinuation(line) && (above || line[0] == ' ')) return false;
  word = listedname(line, naming::whole);
  above = !word.empty();
  return above;
}

// The exact look-ups of one line: the first way whose name is a plain file of the
// area; the ways whose names are not there are left for folding.
std::error_code lookexact(area_t& a, std::string_view line, std::string_view word, hit_t& h,
                          std::string& name) {
  for (std::uint8_t k = 0; k < kNoWay; ++k) {
    std::string_view way;
    if (kWays[k] == naming::quoted) {
      if (line[0] != '"') continue;
      way = listedname(line, naming::quoted);
    } else if (kWays[k] == naming::whole) {
      if (word.size() <= kNameCut) continue;
      way = word;
    } else {
      way = word.substr(0, kNameCut);
    }
    if (way.empty()) continue;
    name.assign(way);
    if (isreserved(name)) {
      h.stop = k;
      return {};
    }
    if (unsafename(name)) continue;
    platform::fileinfo info;
    const std::error_code ec = look(a, name, info);
    if (!ec && info.regular) {
      h.info = factsof(info);
      h.how = k;
      h.nameat = static_cast<std::uint32_t>(way.data() - line.data());
      h.namelen = static_cast<std::uint32_t>(way.size());
      return {};
    }
    if (ec && !absent(ec)) return ec;
    if (ec) h.foldable = static_cast<std::uint8_t>(h.foldable | 1u << k);
  }
  return {};
}

// The first step: every line with a name looked up exactly, and the files found so
// claimed in listing order, before any name is looked up by folding.
std::error_code exactpass(area_t& a, const listing_t& l, std::vector<hit_t>& hits, claims_t& claims,
                          std::string& failed) {
  bool above = false;
  std::string name;
  std::string_view word;
  hits.reserve(l.lines.size());
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::string_view line = linetext(l, l.lines[i]);
    if (!named(line, above, word)) continue;
    hit_t h;
    h.line = static_cast<std::uint32_t>(i);
    if (std::error_code ec = lookexact(a, line, word, h, name)) {
      failed = name;
      return ec;
    }
    hits.push_back(h);
  }
  std::size_t slots = 16;
  while (slots < 2 * hits.size()) slots *= 2;
  claims.slots.assign(slots, 0);
  claims.all.reserve(hits.size());
  for (hit_t& h : hits) {
    if (h.how == kNoWay) continue;
    const std::string_view n = linetext(l, l.lines[h.line]).substr(h.nameat, h.namelen);
    std::size_t at = 0;
    h.duplicate = claimed(a, claims, n, h.info, at);
    if (!h.duplicate) claim(claims, at, n, h.info);
  }
  return {};
}

// What a line without an exact match comes to.
enum class found { file, missing, duplicate, reserved };

// Looks up by folding the ways of `h` that were not there exactly: the first file
// of the area whose name differs only in the case of a-z, in byte order, that no
// line has claimed. Only plain files count.
// `way` is the way whose name the line's outcome is said with.
std::error_code lookfolded(area_t& a, std::string_view line, const hit_t& h, claims_t& claims,
                           fl_t& e, found& f, std::uint8_t& way, std::string& failed) {
  f = h.stop == kNoWay ? found::missing : found::reserved;
  way = h.stop == kNoWay ? kNoWay - 1 : h.stop;
  std::vector<const std::string*> twins;
  platform::fileinfo info;
  for (std::uint8_t k = 0; k < h.stop; ++k) {
    if (!(h.foldable >> k & 1)) continue;
    e.name.assign(listedname(line, kWays[k]));
    // A directory that could not be read says nothing of which names it holds.
    if (std::error_code ec = names(a).error) {
      failed = a.held->path.empty() ? "." : "";
      return ec;
    }
    alike(names(a), e.name, twins);
    for (const std::string* n : twins) {
      const std::error_code ec = look(a, *n, info);
      if (ec && !absent(ec)) {
        failed = *n;
        return ec;
      }
      if (ec || !info.regular) continue;
      way = k;
      std::size_t at = 0;
      const facts_t facts = factsof(info);
      if (claimed(a, claims, *n, facts, at)) {
        f = found::duplicate;
        continue;
      }
      claims.names.push_back(*n);
      claim(claims, at, claims.names.back(), facts);
      e.diskname = *n;
      e.mtime = info.mtime;
      e.bytes = info.length;
      f = found::file;
      return {};
    }
    if (f == found::duplicate) return {};
  }
  return {};
}

}  // namespace

void lookup(const listing_t& l, const vfs::dirhandle& d, const config_t& c, entries_t& out,
            const handed_t* handed) {
  area_t a;
  a.held = &d;
  a.handed = handed;
  std::vector<hit_t> hits;
  claims_t claims;
  if ((out.error = exactpass(a, l, hits, claims, out.failed))) return;
  // Whom the lines led by a blank or TAB belong to: the entry above, a line dropped
  // with its file, or no line with a name.
  enum class owner { none, entry, dropped } above = owner::none;
  std::size_t next = 0;  // the hit of the next line with a name
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::string_view line = linetext(l, l.lines[i]);
    const bool hasname = next < hits.size() && hits[next].line == i;
    if (!hasname && iscontinuation(line) && above != owner::none) {
      // One more line of the entry above, kept whole, or gone with its line.
      if (above == owner::entry) {
        std::string& more = out.at[out.count - 1].more;
        more.append(line);
        if (more.back() != '\n') more.push_back('\n');
      }
      continue;
    }
    if (!hasname && iscontinuation(line) && line[0] == ' ') continue;
    above = owner::none;
    if (!hasname) continue;
    const hit_t& h = hits[next++];
    fl_t& e = out.at[out.count];
    e.quoted = false;
    e.more.clear();
    std::int64_t n = 0;
    found f = found::file;
    std::uint8_t way = h.how;
    if (h.how != kNoWay) {
      e.diskname.assign(line.substr(h.nameat, h.namelen));
      e.mtime = h.info.mtime;
      e.bytes = h.info.length;
      if (h.duplicate) f = found::duplicate;
    } else if ((out.error = lookfolded(a, line, h, claims, e, f, way, out.failed))) {
      break;
    }
    parseentry(line, c, e.name, e.desc, n, kWays[way]);
    e.quoted = kWays[way] == naming::quoted;
    if (f != found::file) {
      out.dropped.push_back(dropped_t{f == found::duplicate  ? dropped_t::why::duplicate
                                      : f == found::reserved ? dropped_t::why::reserved
                                                             : dropped_t::why::missing,
                                      std::string(wholename(line))});
      above = owner::dropped;
      continue;
    }
    e.recent = l.lines[i].recent;
    e.line = static_cast<std::uint32_t>(i);
    e.dnld = n;
    ++out.count;
    above = owner::entry;
  }
}

const platform::fileinfo* handed_t::find(std::string_view name) const {
  const auto at = std::lower_bound(found.begin(), found.end(), name,
                                   [](const auto& f, std::string_view n) { return f.first < n; });
  return at != found.end() && at->first == name ? &at->second : nullptr;
}

readend_t readentries(std::string_view bytes, std::error_code readerror, bool whole,
                      const vfs::dirhandle& d, const config_t& c, listing_t& l, entries_t& es,
                      const handed_t* handed) {
  readtext(bytes, readerror, whole, l);
  if (l.error) return readend_t::unreadable;
  if (!makeroom(l, es)) return readend_t::memory;
  lookup(l, d, c, es, handed);
  return es.error ? readend_t::lookup : readend_t::done;
}

void addstats(fbinfo_t& fb, const fl_t& e) {
  fb.files = satadd(fb.files, 1);
  fb.dnld = satadd(fb.dnld, e.dnld);
  fb.size = satadd(fb.size, e.size);
  fb.age = satadd(fb.age, e.daysold);
}

void takestats(fbinfo_t& fb, const fl_t& e) {
  fb.files = satsub(fb.files, 1);
  fb.dnld = satsub(fb.dnld, e.dnld);
  fb.size = satsub(fb.size, e.size);
  fb.age = satsub(fb.age, e.daysold);
}

void ageentries(entries_t& es, const config_t& c, fbinfo_t& stats) {
  stats = fbinfo_t{};
  for (std::size_t i = 0; i < es.count; ++i) {
    fl_t& e = es.at[i];
    if (e.recent) stats.upld = satadd(stats.upld, 1);
    e.daysold = fileage(e.mtime);
    e.age = satsub(e.daysold, satmul(e.dnld, c.dfactor));
    e.size = std::max<std::int64_t>(1, e.bytes / 1024);
    addstats(stats, e);
  }
}
