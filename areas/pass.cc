// The pass over one area: read its listing behind the preserved head, check, age
// and size every listed file, cull the area to its limit, write the new listing in
// the configured order, put it in place and add to the run totals.
#include <algorithm>
#include <new>
#include <utility>

#include "areas/areas.h"

namespace {

constexpr char kOpening[] = "   opening <";
constexpr char kOpeningEnd[] = "> - ";
constexpr char kNotFound[] = "<%s> file not found!!!\n";
constexpr char kReading[] = "done\n   * reading:\n";
constexpr char kTempError[] = " error creating temporary file <AREACULL.$$$>\n";
constexpr char kDeathlogError[] = " error opening <%s>";
constexpr char kNoMemory[] = "memory allocation error: out of memory!\n";
constexpr char kMissing[] = "   missing <%s> - line skipped\n";
constexpr char kAnalyzing[] = "   * analyzing:\n";
constexpr char kSorting[] = "   sorting <FILES.BBS> - ";
constexpr char kSortDone[] = "done\n";
constexpr char kReadError[] = "   error reading <%s>: %s - listing left as it was\n";
constexpr char kWriteError[] = "   error writing <AREACULL.$$$>: %s - listing left as it was\n";
constexpr char kReplaceError[] = "   error replacing <%s>: %s - listing left as it was\n";
// Reading stops after this many accepted entries.
constexpr std::int64_t kMaxEntries = 1001;

// What a preview prints instead of acting.
constexpr char kPvNotFound[] = "   <%s> cannot be opened: the run would skip this area\n";
constexpr char kPvMissing[] = "   would drop the line of <%s>: no such file in the area\n";
constexpr char kPvMove[] = "   would move <%s> to deathrow\n";
constexpr char kPvMoveFails[] = "   would keep <%s>: deathrow already holds a file of that name\n";
constexpr char kPvKill[] = "   would delete <%s>\n";
constexpr char kPvTable[] = "   NAME            DAYS OLD   CREDITED       SIZE  DOWNLOADS\n";
constexpr char kPvStats[] = "   the new listing's statistics line:\n  ";
constexpr char kPvCarried[] = "   %s lines beyond the entry bound would be carried unchanged\n";
constexpr char kCtrlZ = 0x1a;

// A name that could reach outside the area is not a file of the area.
bool unsafename(std::string_view name) {
  if (name == "." || name == "..") return true;
  return name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}

// The area's file names, read at most once a pass, when a listed name is missing.
struct dirindex {
  bool loaded = false;
  std::vector<std::string> names;
};

// Whether two names differ only in the case of a-z.
bool samefolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && upcase(a[i]) != upcase(b[i])) return false;
  }
  return true;
}

// Looks at what `path` names; only a plain file, not a link, directory, pipe or
// device, counts as a file of the area.
bool isplain(const std::string& path, platform::fileinfo& info) {
  return !platform::statpath(path, info) && info.regular;
}

// Finds `name` in `dir`: the name as listed, or else a file whose name differs
// only in the case of a-z, the first in byte order. Only plain files count.
// `path` is scratch space, kept by the caller so that it is allocated once.
bool findfile(const std::string& dir, const std::string& name, dirindex& index,
              platform::fileinfo& info, std::string& real, std::string& path) {
  if (unsafename(name)) return false;
  path.assign(dir).append(name);
  std::error_code ec = platform::statpath(path, info);
  if (!ec && info.regular) {
    real = name;
    return true;
  }
  if (ec != std::errc::no_such_file_or_directory) return false;
  if (!index.loaded) {
    index.loaded = true;
    platform::listdir(dir, index.names);
  }
  // Misses are few, so a scan of the names beats sorting them.
  std::vector<const std::string*> found;
  for (const std::string& n : index.names) {
    if (n != name && samefolded(n, name)) found.push_back(&n);
  }
  std::sort(found.begin(), found.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* n : found) {
    path.assign(dir).append(*n);
    if (isplain(path, info)) {
      real = *n;
      return true;
    }
  }
  return false;
}

// Right-aligns `v` in `width` columns.
std::string column(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// One row of a preview's table of entries.
std::string previewrow(const fl_t& e) {
  std::string name = e.name;
  if (name.size() < 13) name.append(13 - name.size(), ' ');
  return "   " + name + column(e.days, 11) + column(e.age, 11) + column(e.size, 9) + "Kb" +
         column(e.dnld, 11) + "\n";
}

// A listing as a pass would read it at its turn in the run: as an earlier pass over
// the same directory rewrote it, or as it is on disk; and for deathrow, up to any
// trailing Ctrl-Z, a line end where its last line lacks one, then the lines the
// ordinary areas appended.
std::string aswouldbe(const platform::file& f, const std::string& dir, const preview_t& pv) {
  std::string bytes;
  bool found = false;
  for (auto it = pv.written.rbegin(); it != pv.written.rend() && !found; ++it) {
    if (it->first == dir) {
      bytes = it->second;
      found = true;
    }
  }
  char buf[65536];
  std::size_t got = 0;
  while (!found && !platform::readbytes(f, buf, sizeof buf, got) && got > 0) {
    bytes.append(buf, got);
  }
  const std::string& appended = pv.appended;
  if (dir != cfgdata.deathrowdir || appended.empty()) return bytes;
  while (!bytes.empty() && bytes.back() == kCtrlZ) bytes.pop_back();
  if (!bytes.empty() && bytes.back() != '\n') bytes.push_back('\n');
  return bytes + appended;
}

// In a preview of deathrow, a file moved there by an earlier area is still in it.
bool findmoved(const preview_t& pv, const std::string& name, bool exact,
               platform::fileinfo& info, std::string& real) {
  for (const auto& m : pv.moved) {
    if (exact ? m.first != name : !samefolded(m.first, name)) continue;
    if (isplain(m.second, info)) {
      real = m.first;
      return true;
    }
  }
  return false;
}

// Whether a move into deathrow would find the name taken there.
bool deathrowholds(const preview_t& pv, const std::string& file) {
  platform::fileinfo info;
  if (!platform::statpath(cfgdata.deathrowdir + file, info)) return true;
  for (const auto& m : pv.moved) {
    if (m.first == file) return true;
  }
  return false;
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

// Lines beyond the entry bound, carried over unchanged: those before the uploads
// marker go behind the entries, those after it behind the new marker.
struct leftover {
  std::string entries;
  std::string uploads;
};

void carryrest(platform::textreader& in, bool recent, bool deathrow, leftover& rest) {
  std::string line;
  bool ended = true;  // the last piece ended its line
  while (platform::readpiece(in, line, kListingRoom)) {
    if (!deathrow && !recent && ended && isuploads(line)) {
      recent = true;
      ended = line.back() == '\n';
      continue;
    }
    (recent ? rest.uploads : rest.entries) += line;
    ended = line.back() == '\n';
  }
  if (!rest.entries.empty() && rest.entries.back() != '\n') rest.entries.push_back('\n');
  if (!rest.uploads.empty() && rest.uploads.back() != '\n') rest.uploads.push_back('\n');
}

}  // namespace

namespace {

// The pass over one area. With `pv` null it is the run's pass; otherwise it makes
// the same decisions on the same data and prints them, changing nothing.
void areapass(const std::string& dir, std::int64_t size, preview_t* pv) {
  const bool deathrow = &dir == &cfgdata.deathrowdir;
  platform::say("\n   *** " + dir + " ***\n");
  list_t flist;
  list_t dlist;
  fbinfo_t fbinfo;
  bool recent = false;
  const sort_t sortby = deathrow ? sort_t::nil : sort_t::rage;
  const std::string listpath = dir + kListingName;

  if (!pv) platform::say(kOpening + listpath + kOpeningEnd);
  platform::file listing;
  platform::fileinfo info;
  if (platform::openfile(listpath, pv ? platform::openmode::read : platform::openmode::readwrite,
                         listing) ||
      platform::statfile(listing, info) || !info.regular) {
    platform::say(fillin(pv ? kPvNotFound : kNotFound, listpath));
    return;
  }
  if (!pv) platform::say(kReading);

  platform::file temp;
  if (!pv && platform::openfile(kTempName, platform::openmode::create, temp)) {
    platform::say(kTempError);
    return;
  }
  deathlog dlog;
  if (!deathrow) {
    const std::string dpath = cfgdata.deathrowdir + kListingName;
    std::vector<std::string> names;
    if (pv ? static_cast<bool>(platform::listdir(cfgdata.deathrowdir, names))
           : static_cast<bool>(opendeathlog(dpath, dlog))) {
      platform::say(fillin(pv ? kPvNotFound : kDeathlogError, dpath));
      temp = platform::file();
      if (!pv) platform::removefile(kTempName);
      return;
    }
  }

  std::string shown;  // what a preview reads instead of the listing on disk
  platform::textreader in;
  platform::textwriter out;
  if (pv) {
    shown = aswouldbe(listing, dir, *pv);
    // An area line naming deathrow rewrites its listing with the lines appended so far.
    if (!deathrow && dir == cfgdata.deathrowdir) pv->appended.clear();
    platform::readfrom(in, shown);
    platform::writetomemory(out);
  } else {
    platform::readfrom(in, listing);
    platform::writeto(out, temp);
  }
  std::string line;
  bool more = true;  // the listing may hold more lines

  // The preserved head, copied piece by piece so long lines stay whole.
  if (!deathrow) {
    bool ended = true;
    for (;;) {
      if (!platform::readpiece(in, line, kListingRoom)) {
        more = false;
        if (!ended) platform::put(out, "\n");
        break;
      }
      if (ismarker(line)) break;
      platform::put(out, line);
      ended = line.back() == '\n';
    }
  }

  dirindex index;
  std::string path;          // scratch for the paths of listed files
  std::vector<fptr_t> read;  // the accepted entries in listing order, for flist
  read.reserve(static_cast<std::size_t>(kMaxEntries));
  while (more && fbinfo.files < kMaxEntries) {
    if (!platform::readpiece(in, line, kListingRoom)) {
      more = false;
      break;
    }
    fptr_t e(new (std::nothrow) fl_t);
    if (!e) {
      platform::say(kNoMemory);
      temp = platform::file();
      if (!pv) platform::removefile(kTempName);
      return;
    }
    if (isuploads(line)) recent = true;
    std::int64_t n = 0;
    parseentry(line, cfgdata, e->name, e->desc, n);
    if (e->name.empty()) continue;
    const bool moved = pv && deathrow && findmoved(*pv, e->name, true, info, e->file);
    if (!moved && !findfile(dir, e->name, index, info, e->file, path) &&
        !(pv && deathrow && !unsafename(e->name) &&
          findmoved(*pv, e->name, false, info, e->file))) {
      platform::say(fillin(pv ? kPvMissing : kMissing, e->name));
      continue;
    }
    bool stamped = false;
    if (recent) {
      fbinfo.upld = satadd(fbinfo.upld, 1);
      if (cfgdata.touchdate == 1) {
        stamped = true;
        path.assign(dir).append(e->file);
        if (!pv && !touchdate(path)) platform::statpath(path, info);
      }
    }
    e->days = stamped && pv ? 0 : fileage(info.mtime);
    e->dnld = n;
    e->age = satsub(e->days, satmul(n, cfgdata.dfactor));
    e->size = std::max<std::int64_t>(1, info.length / 1024);
    addstats(fbinfo, *e);
    read.push_back(std::move(e));
  }
  fillist(flist, read, sortby);
  leftover rest;
  if (more) carryrest(in, recent, deathrow, rest);
  if (in.error) {
    platform::say(fillin(kReadError, listpath, in.error.message()));
    temp = platform::file();
    if (!pv) platform::removefile(kTempName);
    return;
  }

  if (!pv) platform::say(kAnalyzing);
  std::int64_t kills = 0;
  if (size > 0 && fbinfo.size > size) {
    while (fbinfo.size > size && kills < cfgdata.maxkill) {
      fptr_t e = popnode(flist);
      if (!e) break;
      ++kills;
      takestats(fbinfo, *e);
      insnode(dlist, std::move(e), sort_t::nil);
    }
    // dlist holds the culled in reverse, so the transfers run newest-culled first.
    while (fptr_t e = popnode(dlist)) {
      bool done;
      if (!pv) {
        done = deathrow ? killfile(*e) : movefile(*e, dir, cfgdata.deathrowdir, dlog);
      } else if (deathrow) {
        platform::say(fillin(kPvKill, e->name));
        done = true;
      } else if (deathrowholds(*pv, e->file)) {
        platform::say(fillin(kPvMoveFails, e->name));
        done = false;
      } else {
        platform::say(fillin(kPvMove, e->name));
        pv->appended += entryline(e->name, e->desc);
        pv->moved.emplace_back(e->file, dir + e->file);
        done = true;
      }
      if (done) {
        if (deathrow) {
          cfgdata.fb.kills = satadd(cfgdata.fb.kills, 1);
        } else {
          fbinfo.moves = satadd(fbinfo.moves, 1);
        }
        continue;
      }
      // The file stayed where it was, so its line stays in its listing.
      addstats(fbinfo, *e);
      insnode(flist, std::move(e), sortby);
    }
  }

  if (cfgdata.sortby != sortby && cfgdata.sortby != sort_t::nil) {
    if (!pv) platform::say(kSorting);
    std::vector<fptr_t> taken;
    taken.reserve(static_cast<std::size_t>(kMaxEntries));
    while (fptr_t e = popnode(flist)) taken.push_back(std::move(e));
    fillist(flist, taken, cfgdata.sortby);
    if (!pv) platform::say(kSortDone);
  }

  if (pv) {
    platform::say(kPvTable);
    for (const fl_t* e = flist.start.get(); e; e = e->next.get()) platform::say(previewrow(*e));
    const std::size_t carried = static_cast<std::size_t>(
        std::count(rest.entries.begin(), rest.entries.end(), '\n') +
        std::count(rest.uploads.begin(), rest.uploads.end(), '\n'));
    if (carried > 0) platform::say(fillin(kPvCarried, std::to_string(carried)));
    platform::say(kPvStats);
    platform::say(statsline(fbinfo.files, fbinfo.size, size, avg(fbinfo.age, fbinfo.files),
                            fbinfo.dnld));
  }
  writeheader(out, fbinfo.files, fbinfo.size, size, avg(fbinfo.age, fbinfo.files), fbinfo.dnld);
  while (fptr_t e = popnode(flist)) writeentry(out, *e);
  platform::put(out, rest.entries);
  if (!deathrow) writeuploads(out);
  platform::put(out, rest.uploads);

  if (pv) {
    pv->written.emplace_back(dir, std::move(out.buf));
  } else {
    std::error_code ec = platform::flush(out);
    if (!ec) ec = platform::syncfile(temp);
    std::error_code closed = platform::closefile(temp);
    if (!ec) ec = closed;
    platform::closefile(listing);
    platform::closefile(dlog.f);
    if (ec) {
      platform::say(fillin(kWriteError, ec.message()));
      platform::removefile(kTempName);
    } else if ((ec = replacelisting(dir, kTempName))) {
      platform::say(fillin(kReplaceError, listpath, ec.message()));
    }
  }

  if (!deathrow) {
    fbinfo_t& fb = cfgdata.fb;
    fb.size = satadd(fb.size, fbinfo.size);
    fb.files = satadd(fb.files, fbinfo.files);
    fb.age = satadd(fb.age, fbinfo.age);
    fb.dnld = satadd(fb.dnld, fbinfo.dnld);
    fb.moves = satadd(fb.moves, fbinfo.moves);
    fb.upld = satadd(fb.upld, fbinfo.upld);
  }
}

}  // namespace

void weedfiles(const std::string& dir, std::int64_t size) { areapass(dir, size, nullptr); }

void previewarea(const std::string& dir, std::int64_t size, preview_t& pv) {
  areapass(dir, size, &pv);
}
