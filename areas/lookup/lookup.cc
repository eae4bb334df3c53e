// The look-up phase: each listed name parsed and found in the area's directory.
#include "areas/lookup/lookup.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/fold.h"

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

// More bytes than any file system gives a name: such a name is no file, is never
// looked up, and is said cut to this many bytes and "...".
constexpr std::size_t kMostName = 1024;

std::string saidname(std::string_view name) {
  if (name.size() <= kMostName) return std::string(name);
  return std::string(name.substr(0, kMostName)) + "...";
}

// A look-up error that means the name is no file of the area: not there, or no name
// the file system can hold. Any other error is the area's, not the name's.
bool absent(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::filename_too_long ||
         ec == std::errc::illegal_byte_sequence || ec == std::errc::invalid_argument;
}

// The ways a line can name its file, tried in this order.
constexpr naming kWays[] = {naming::quoted, naming::whole, naming::cut};
constexpr std::uint8_t kNoWay = 3;

// The look-up's record of a line in entry_t::found, while it runs: the way whose name
// is a plain file exactly (2 bits), the way whose name is one of the program's own
// (2 bits), the ways whose names are not there exactly (3 bits), and whether a line
// above claims its file. Once the line is settled, only whether it is an entry.
constexpr std::uint8_t kKept = 1;
std::uint8_t wayfound(const entry_t& e) { return e.look.found & 3; }
std::uint8_t waystop(const entry_t& e) { return e.look.found >> 2 & 3; }
bool foldable(const entry_t& e, std::uint8_t k) { return e.look.found >> (4 + k) & 1; }
bool duplicate(const entry_t& e) { return e.look.found >> 7 & 1; }
std::uint8_t record(std::uint8_t how, std::uint8_t stop, std::uint8_t folds) {
  return static_cast<std::uint8_t>(how | stop << 2 | folds << 4);
}
void markduplicate(entry_t& e) { e.look.found = static_cast<std::uint8_t>(e.look.found | 1 << 7); }

// The area as the look-up sees it: its held directory, its names, and the file
// systems its files were found on, numbered in the order met.
struct lookingin_t {
  const vfs::dirhandle* held = nullptr;
  const lookedahead_t* handed = nullptr;
  const sharing_t* share = nullptr;
  dirindex index;
  std::vector<std::uint64_t> volumes;
};

// The area's names, read once, when first needed.
dirindex& names(lookingin_t& a) {
  if (!a.index.loaded) {
    a.index.loaded = true;
    a.index.error = vfs::listdir(*a.held, a.index.names);
  }
  return a.index;
}

// What the name `name` in the area is.
std::error_code look(lookingin_t& a, const std::string& name, platform::fileinfo& info) {
  if (a.handed != nullptr) {
    if (const platform::fileinfo* found = a.handed->lookedup(name)) {
      info = *found;
      return {};
    }
  }
  return vfs::statat(*a.held, name, info);
}

// A found file's identity: the look-up's number for its file system, and its
// number there.
struct identity_t {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};
identity_t identityof(const entry_t& e) { return identity_t{e.look.volume, e.fileid}; }

// The look-up's number for the file system `volume`: 0 for none told, and 0 too past
// the numbers an entry holds, so that such files are told apart by their names.
std::uint16_t volumenumber(lookingin_t& a, std::uint64_t volume) {
  if (volume == 0) return 0;
  const auto at = std::find(a.volumes.begin(), a.volumes.end(), volume);
  if (at != a.volumes.end()) return static_cast<std::uint16_t>(at - a.volumes.begin() + 1);
  if (a.volumes.size() >= UINT16_MAX) return 0;
  a.volumes.push_back(volume);
  return static_cast<std::uint16_t>(a.volumes.size());
}
identity_t identityof(lookingin_t& a, const platform::fileinfo& info) {
  return identity_t{volumenumber(a, info.volume), info.index};
}

// Records what the look-up keeps of a plain file it found: its size, date and identity.
void keepfacts(lookingin_t& a, entry_t& e, const platform::fileinfo& info) {
  e.mtime = info.mtime;
  e.bytes = info.length;
  e.look.volume = volumenumber(a, info.volume);
  e.fileid = info.index;
}

// Files claimed by lines, found by their names folded: an open-addressed table of
// entry numbers, at most two thirds full. A claim's name is its entry's name on disk.
// A slot holds the high half of the name's hash above the entry's number plus one,
// so that a probe reads only the entries whose hashes match; 0 is free.
struct claims_t {
  const entry_t* entries = nullptr;
  std::vector<std::uint64_t> slots;
};

std::uint64_t foldhash(std::string_view name) {
  std::uint64_t h = 14695981039346656037u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(upcase(c))) * 1099511628211u;
  return h;
}

// Whether the area's directory holds `name` spelt so: a file system that folds case
// finds `x.zip` as `X.ZIP`, but lists only the name the file has.
bool holds(lookingin_t& a, std::string_view name) {
  const dirindex& index = names(a);
  return std::find(index.names.begin(), index.names.end(), name) != index.names.end();
}

// Whether the file `name` found with `id` is the file of the claiming entry `c`: one
// file by the file system's identity under a name that folds to the same.
bool samefile(lookingin_t& a, const entry_t& c, std::string_view name, const identity_t& id) {
  const std::string_view claimed = c.diskname();
  if (!samefolded(claimed, name)) return false;
  if (claimed == name) return true;
  const identity_t cid = identityof(c);
  if ((cid.volume | cid.index) != 0 && (id.volume | id.index) != 0) {
    if (cid.volume == id.volume && cid.index == id.index) return true;
  }
  // Two spellings with no identity to tell them by (or one a file system makes up
  // per spelling): two files only when the directory holds both.
  return !holds(a, claimed) || !holds(a, name);
}

// Whether a line has claimed the file; when none has, `at` is the free slot its claim
// goes in.
bool claimed(lookingin_t& a, const claims_t& t, std::string_view name, const identity_t& id,
             std::size_t& at) {
  const std::size_t n = t.slots.size();
  const std::uint64_t h = foldhash(name);
  for (at = h % n; t.slots[at] != 0; at = at + 1 == n ? 0 : at + 1) {
    const std::uint64_t slot = t.slots[at];
    if (slot >> 32 != h >> 32) continue;
    if (samefile(a, t.entries[(slot & UINT32_MAX) - 1], name, id)) return true;
  }
  return false;
}

// Claims the file found for entry `j` under `name` in the free slot `at`.
void claim(claims_t& t, std::size_t at, std::string_view name, std::size_t j) {
  t.slots[at] = (foldhash(name) >> 32 << 32) | (j + 1);
}

// Gives the claim in slot `at` to entry `j`, a re-upload's line: the entry that held
// it is replaced.
void takeclaim(claims_t& t, std::size_t at, entry_t* entries, std::string_view name,
               std::size_t j) {
  entries[(t.slots[at] & UINT32_MAX) - 1].replaced = 1;
  entries[j].replacing = 1;
  claim(t, at, name, j);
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
// area, which becomes the entry's name; the ways whose names are not there are left
// for folding.
std::error_code lookexact(lookingin_t& a, std::string_view line, std::string_view word, entry_t& e,
                          std::string& name) {
  std::uint8_t folds = 0;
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
    if (way.empty() || way.size() > kMostName) continue;
    name.assign(way);
    if (isreserved(name)) {
      e.look.found = record(kNoWay, k, folds);
      return {};
    }
    if (unsafename(name)) continue;
    platform::fileinfo info;
    const std::error_code ec = look(a, name, info);
    if (!ec && info.regular) {
      keepfacts(a, e, info);
      e.quoted = kWays[k] == naming::quoted;
      e.base = way.data() - e.quoted;
      e.namelen = static_cast<std::uint32_t>(way.size());
      e.look.found = record(k, kNoWay, folds);
      return {};
    }
    if (ec && !absent(ec)) return ec;
    if (ec) folds = static_cast<std::uint8_t>(folds | 1u << k);
  }
  e.look.found = record(kNoWay, kNoWay, folds);
  return {};
}

// Whether no claim can meet another: the files found exactly have names that rise
// strictly by name in listing order (a listing written in name order), so no two
// fold alike, and no line is left to look up by folding.
bool nofoldedtwins(const entries_t& out, std::size_t hits) {
  std::string_view last;
  bool first = true;
  for (std::size_t j = 0; j < hits; ++j) {
    const entry_t& e = out.at[j];
    if (wayfound(e) == kNoWay) {
      if (foldable(e, 0) || foldable(e, 1) || foldable(e, 2)) return false;
      continue;
    }
    if (!first && namecmp(last, e.diskname()) >= 0) return false;
    last = e.diskname();
    first = false;
  }
  return true;
}

// Lines a part of the shared exact look-ups takes at least, and parts at most.
constexpr std::size_t kPartLines = 128;
constexpr std::size_t kMostParts = 64;

// One part's exact look-ups, of records `from` to `to`: the first error met and its
// name, and the file systems met, numbered in the part's own order.
struct part_t {
  std::size_t from = 0, to = 0;
  std::error_code error;
  std::string failed;
  std::vector<std::uint64_t> volumes;
};

// The exact look-ups of the records `part` holds, as the look-up of the whole area
// would make them, but for the numbers of their file systems, which are the part's.
void lookpart(const lookingin_t& area, const listing_t& l, entries_t& out, part_t& part) {
  lookingin_t a;
  a.held = area.held;
  a.handed = area.handed;
  std::string name;
  for (std::size_t j = part.from; j < part.to; ++j) {
    entry_t& e = out.at[j];
    const std::string_view line = linetext(l, e.look.line);
    if ((part.error = lookexact(a, line, listedname(line, naming::whole), e, name))) {
      part.failed = name;
      break;
    }
  }
  part.volumes = std::move(a.volumes);
}

// The exact look-ups of every record in `n` parts, shared out where there are more
// than one; the file systems are numbered as one look-up in listing order numbers
// them. False where one of several parts met more than an entry can number: the
// look-ups are to be made again in one piece.
bool exactparts(lookingin_t& a, const listing_t& l, entries_t& out, std::size_t hits,
                std::size_t n, std::error_code& ec) {
  std::vector<part_t> parts(n);
  for (std::size_t k = 0; k < n; ++k) {
    parts[k].from = hits * k / n;
    parts[k].to = hits * (k + 1) / n;
  }
  if (n == 1) {
    lookpart(a, l, out, parts[0]);
  } else {
    (*a.share)(n, [&](std::size_t k) { lookpart(a, l, out, parts[k]); });
  }
  a.volumes.clear();
  for (const part_t& part : parts) {
    if (n > 1 && part.volumes.size() >= UINT16_MAX) return false;
    std::vector<std::uint16_t> number(part.volumes.size() + 1, 0);
    for (std::size_t v = 0; v < part.volumes.size(); ++v) {
      number[v + 1] = volumenumber(a, part.volumes[v]);
    }
    for (std::size_t j = part.from; j < part.to; ++j) {
      out.at[j].look.volume = number[out.at[j].look.volume];
    }
    // The first error in listing order ends the look-up, as it ends one in one piece.
    if (part.error) {
      out.failed = part.failed;
      ec = part.error;
      return true;
    }
  }
  return true;
}

// The first step: every line with a name gets a record, looked up exactly, and the
// files found so are claimed in listing order, before any name is looked up by
// folding. `hits` receives how many records there are.
std::error_code exactpass(lookingin_t& a, const listing_t& l, entries_t& out, std::size_t& hits,
                          claims_t& claims) {
  bool above = false;
  std::string_view word;
  hits = 0;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (!named(linetext(l, i), above, word)) continue;
    entry_t& e = out.at[hits++];
    e = entry_t{};
    e.look.line = static_cast<std::uint32_t>(i);
  }
  // Shared out where the look-ahead's threads take parts and there are enough for
  // two; else, or where a part met too many file systems, in one piece.
  const std::size_t n = a.share != nullptr && a.handed == nullptr
                            ? std::min(kMostParts, hits / kPartLines)
                            : 0;
  std::error_code ec;
  if (n < 2 || !exactparts(a, l, out, hits, n, ec)) exactparts(a, l, out, hits, 1, ec);
  if (ec) return ec;
  claims.entries = out.at.get();
  // Then no claim is ever looked for: the table stays empty.
  if (nofoldedtwins(out, hits)) return {};
  claims.slots.assign(hits + hits / 2 + 16, 0);
  for (std::size_t j = 0; j < hits; ++j) {
    entry_t& e = out.at[j];
    if (wayfound(e) == kNoWay) continue;
    std::size_t at = 0;
    if (!claimed(a, claims, e.diskname(), identityof(e), at)) {
      claim(claims, at, e.diskname(), j);
    } else if (l.lines[e.look.line].recent) {
      // A re-upload: the last line below the uploads marker that names the file stands.
      takeclaim(claims, at, out.at.get(), e.diskname(), j);
    } else {
      markduplicate(e);
    }
  }
  return {};
}

// What a line without an exact match comes to.
enum class found { file, missing, duplicate, reserved };

// Looks up by folding the ways of `e` that were not there exactly: the first file
// of the area whose name differs only in the case of a-z, in byte order, that no
// line has claimed. Only plain files count. `disk` receives the file's name, and
// `way` the way whose name the line's outcome is said with.
std::error_code lookfolded(lookingin_t& a, const listing_t& l, std::string_view line, std::size_t j,
                           claims_t& claims, entries_t& out, found& f, std::uint8_t& way,
                           std::string& disk) {
  entry_t& e = out.at[j];
  const bool recent = l.lines[e.look.line].recent;
  const std::uint8_t stop = waystop(e);
  f = stop == kNoWay ? found::missing : found::reserved;
  way = stop == kNoWay ? kNoWay - 1 : stop;
  std::vector<const std::string*> twins;
  platform::fileinfo info;
  std::string name;
  for (std::uint8_t k = 0; k < stop; ++k) {
    if (!foldable(e, k)) continue;
    name.assign(listedname(line, kWays[k]));
    if (name.size() > kMostName) continue;
    // A directory that could not be read says nothing of which names it holds.
    if (std::error_code ec = names(a).error) {
      out.failed = a.held->path.empty() ? "." : "";
      return ec;
    }
    alike(names(a), name, twins);
    for (const std::string* n : twins) {
      const std::error_code ec = look(a, *n, info);
      if (ec && !absent(ec)) {
        out.failed = *n;
        return ec;
      }
      if (ec || !info.regular) continue;
      way = k;
      std::size_t at = 0;
      if (claimed(a, claims, *n, identityof(a, info), at)) {
        // A re-upload below the uploads marker takes the file of a line above it,
        // settled by now: that line goes, said once for the file.
        entry_t& c = out.at[(claims.slots[at] & UINT32_MAX) - 1];
        // A re-upload further down already holds the file: this line is the earlier.
        if (&c > &e && l.lines[c.look.line].recent) {
          e.replaced = 1;
          e.replacing = c.replacing;  // said already for the file: silent
          c.replacing = 1;
          return {};
        }
        if (!recent || &c > &e) {
          f = found::duplicate;
          continue;
        }
        if (c.look.found == kKept && !c.replacing) {
          out.dropped.push_back(dropped_t{dropped_t::why::reupload, saidname(c.name())});
        }
        c.look.found = 0;
        e.replacing = 1;
      }
      keepfacts(a, e, info);
      disk = *n;
      e.quoted = kWays[k] == naming::quoted;
      claim(claims, at, *n, j);
      f = found::file;
      return {};
    }
    if (f == found::duplicate) return {};
  }
  return {};
}

// The lines from `from` on that are continuation lines of the line above: led by a
// blank or TAB, with no name of their own (`hit`, the next line with a name).
std::size_t moreend(const listing_t& l, std::size_t from, std::size_t hit) {
  std::size_t k = from;
  while (k < l.lines.size() && k != hit && iscontinuation(linetext(l, k))) ++k;
  return k;
}

// Gives the entry of line `i` its texts: views into the listing's bytes where the
// line and its continuation lines up to `end` stand there as the entry has them, or
// else a block of its own in `pool`.
void placetexts(const listing_t& l, std::size_t i, std::size_t end, std::string_view name,
                std::string_view desc, bool madedesc, const std::string& disk, entry_t& e,
                textpool& pool) {
  bool asis = !madedesc && disk.empty();
  for (std::size_t k = i; asis && k + 1 < end; ++k) asis = !lineendafter(l, k).empty();
  if (asis) {
    e.base = name.data() - e.quoted;
    e.namelen = static_cast<std::uint32_t>(name.size());
    e.descat = static_cast<std::uint32_t>(desc.data() - e.base);
    e.desclen = static_cast<std::uint32_t>(desc.size());
    e.eol = static_cast<std::uint8_t>(end > i + 1 ? lineendafter(l, i).size() : 0);
    if (end > i + 1) {
      const std::string_view last = linetext(l, end - 1);
      e.morelen = static_cast<std::uint32_t>(last.data() + last.size() -
                                             (desc.data() + desc.size()) - e.eol);
    }
    e.folded = false;
    return;
  }
  std::string more;
  for (std::size_t k = i + 1; k < end; ++k) {
    if (k > i + 1) more.push_back('\n');
    more.append(linetext(l, k));
  }
  settext(e, pool, name, desc, more, disk);
}

// Settles line `i`, whose record is entry `j`: an entry with its texts, or a line
// dropped with a message. The line's continuation lines end at `end`.
std::error_code settleline(lookingin_t& a, const listing_t& l, const config_t& c, std::size_t i,
                           std::size_t end, std::size_t j, claims_t& claims, entries_t& out) {
  entry_t& e = out.at[j];
  const std::string_view line = linetext(l, i);
  found f = found::file;
  std::uint8_t way = wayfound(e);
  std::string disk;
  if (way != kNoWay) {
    if (duplicate(e)) f = found::duplicate;
  } else if (std::error_code ec = lookfolded(a, l, line, j, claims, out, f, way, disk)) {
    return ec;
  }
  // A line a re-upload replaced goes, said once for its file.
  if (e.replaced) {
    if (!e.replacing) {
      out.dropped.push_back(dropped_t{dropped_t::why::reupload, saidname(wholename(line))});
    }
    e.look.found = 0;
    return {};
  }
  e.look.found = 0;
  if (f != found::file) {
    out.dropped.push_back(dropped_t{f == found::duplicate  ? dropped_t::why::duplicate
                                    : f == found::reserved ? dropped_t::why::reserved
                                                           : dropped_t::why::missing,
                                    saidname(wholename(line))});
    return {};
  }
  std::string_view name, desc;
  std::string made;
  std::int64_t n = 0;
  parseentry(line, c, name, desc, made, n, kWays[way]);
  placetexts(l, i, end, name, desc, desc.data() == made.data(), disk, e, out.pool);
  e.recent = l.lines[i].recent;
  e.dnld = n;
  e.look.found = kKept;
  return {};
}

}  // namespace

void lookup(const listing_t& l, const vfs::dirhandle& d, const config_t& c, entries_t& out,
            const lookedahead_t* handed, const sharing_t* share) {
  lookingin_t a;
  a.held = &d;
  a.handed = handed;
  a.share = share;
  claims_t claims;
  std::size_t hits = 0;
  if ((out.error = exactpass(a, l, out, hits, claims))) return;
  // Each line with a name in turn; its continuation lines are kept with it, or go
  // with it when it is dropped.
  std::size_t next = 0;
  for (; next < hits; ++next) {
    const std::size_t i = out.at[next].look.line;
    const std::size_t end = moreend(l, i + 1, next + 1 < hits ? out.at[next + 1].look.line : SIZE_MAX);
    if ((out.error = settleline(a, l, c, i, end, next, claims, out))) break;
  }
  // The records of dropped lines go; the entries stay in listing order.
  for (std::size_t j = 0; j < next; ++j) {
    if (out.at[j].look.found == kKept) out.at[out.count++] = out.at[j];
  }
}

const platform::fileinfo* lookedahead_t::lookedup(std::string_view name) const {
  const auto at = std::lower_bound(found.begin(), found.end(), name,
                                   [](const auto& f, std::string_view n) { return f.first < n; });
  return at != found.end() && at->first == name ? &at->second : nullptr;
}

std::size_t namedlines(const listing_t& l) {
  std::size_t n = 0;
  bool above = false;
  std::string_view word;
  for (std::size_t i = 0; i < l.lines.size(); ++i) n += named(linetext(l, i), above, word) ? 1 : 0;
  return n;
}

bool makeroom(std::size_t need, entries_t& out) {
  // The storage is kept from pass to pass.
  out.count = 0;
  out.pool.letgo();
  out.dropped.clear();
  out.error.clear();
  out.failed.clear();
  if (out.at && out.room >= need) return true;
  out.room = 0;
  out.at.reset(new (std::nothrow) entry_t[need]);
  if (!out.at) return false;
  out.room = need;
  return true;
}

bool readentries(std::string_view bytes, std::error_code readerror, bool whole,
                 const vfs::dirhandle& d, const config_t& c, listing_t& l, entries_t& es,
                 failure_t& why, const lookedahead_t* handed, const sharing_t* share) {
  readtext(bytes, readerror, whole, l);
  why = failure_t::unreadable;
  if (l.error) return false;
  // A record for each line with a name, the only ones that can be entries; entries of
  // a few bytes each would need many times the listing's size.
  const std::size_t names = namedlines(l);
  if (!recordsfit(names, bytes.size(), sizeof(entry_t) + sizeof(line_t) + sizeof(dropped_t))) {
    l.error = vfs::toomanylines();
    return false;
  }
  why = failure_t::memory;
  if (!makeroom(names, es)) return false;
  lookup(l, d, c, es, handed, share);
  why = failure_t::lookup;
  return !es.error;
}

stillthere_t recheck(const vfs::dirhandle& d, const entry_t& e, platform::fileinfo& now) {
  now = platform::fileinfo{};
  if (const std::error_code ec = vfs::statat(d, std::string(e.diskname()), now)) {
    return absent(ec) ? stillthere_t::gone : stillthere_t::other;
  }
  // A look-up by path that tells no identity (Windows) is held to the rest.
  const bool sameid = now.index == e.fileid || now.index == 0 || e.fileid == 0;
  const bool same = now.regular && sameid && now.length == e.bytes && now.mtime == e.mtime;
  return same ? stillthere_t::same : stillthere_t::other;
}
