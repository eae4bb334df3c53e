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

std::string fill(const char* format, std::string_view a, std::string_view b = {}) {
  std::string s(format);
  std::size_t at = s.find("%s");
  s.replace(at, 2, a);
  at = s.find("%s", at + a.size());
  if (at != std::string::npos) s.replace(at, 2, b);
  return s;
}

// A name that could reach outside the area is not a file of the area.
bool unsafename(std::string_view name) {
  if (name == "." || name == "..") return true;
  return name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}

// The area's file names by their case-folded spelling, read at most once a pass.
struct dirindex {
  bool loaded = false;
  std::vector<std::pair<std::string, std::string>> names;  // (folded, real), sorted
};

std::string folded(std::string_view name) {
  std::string f(name);
  for (char& c : f) c = upcase(c);
  return f;
}

// Opens `name` in `dir` for reading: the name as listed, or else a file whose name
// differs only in the case of a-z, the first in byte order. Only plain files count.
bool findfile(const std::string& dir, const std::string& name, dirindex& index,
              platform::file& f, std::string& real) {
  if (unsafename(name)) return false;
  platform::fileinfo info;
  std::error_code ec = platform::openfile(dir + name, platform::openmode::read, f);
  if (!ec) {
    if (!platform::statfile(f, info) && info.regular) {
      real = name;
      return true;
    }
    platform::closefile(f);
    return false;
  }
  if (ec != std::errc::no_such_file_or_directory) return false;
  if (!index.loaded) {
    index.loaded = true;
    std::vector<std::string> all;
    platform::listdir(dir, all);
    index.names.reserve(all.size());
    for (std::string& n : all) index.names.emplace_back(folded(n), std::move(n));
    std::sort(index.names.begin(), index.names.end());
  }
  const std::string key = folded(name);
  auto it = std::lower_bound(index.names.begin(), index.names.end(),
                             std::make_pair(key, std::string()));
  for (; it != index.names.end() && it->first == key; ++it) {
    if (it->second == name) continue;
    if (platform::openfile(dir + it->second, platform::openmode::read, f)) continue;
    if (!platform::statfile(f, info) && info.regular) {
      real = it->second;
      return true;
    }
    platform::closefile(f);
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

void weedfiles(const std::string& dir, std::int64_t size) {
  const bool deathrow = &dir == &cfgdata.deathrowdir;
  platform::say("\n   *** " + dir + " ***\n");
  list_t flist;
  list_t dlist;
  fbinfo_t fbinfo;
  bool recent = false;
  const sort_t sortby = deathrow ? sort_t::nil : sort_t::rage;
  const std::string listpath = dir + kListingName;

  platform::say(kOpening + listpath + kOpeningEnd);
  platform::file listing;
  platform::fileinfo info;
  if (platform::openfile(listpath, platform::openmode::readwrite, listing) ||
      platform::statfile(listing, info) || !info.regular) {
    platform::say(fill(kNotFound, listpath));
    return;
  }
  platform::say(kReading);

  platform::file temp;
  if (platform::openfile(kTempName, platform::openmode::create, temp)) {
    platform::say(kTempError);
    return;
  }
  deathlog dlog;
  if (!deathrow) {
    const std::string dpath = cfgdata.deathrowdir + kListingName;
    if (opendeathlog(dpath, dlog)) {
      platform::say(fill(kDeathlogError, dpath));
      temp = platform::file();
      platform::removefile(kTempName);
      return;
    }
  }

  platform::textreader in;
  platform::readfrom(in, listing);
  platform::textwriter out;
  platform::writeto(out, temp);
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
  while (more && fbinfo.files < kMaxEntries) {
    if (!platform::readpiece(in, line, kListingRoom)) {
      more = false;
      break;
    }
    fptr_t e(new (std::nothrow) fl_t);
    if (!e) {
      platform::say(kNoMemory);
      temp = platform::file();
      platform::removefile(kTempName);
      return;
    }
    if (isuploads(line)) recent = true;
    std::int64_t n = 0;
    parseentry(line, cfgdata, e->name, e->desc, n);
    if (e->name.empty()) continue;
    platform::file f;
    if (!findfile(dir, e->name, index, f, e->file)) {
      platform::say(fill(kMissing, e->name));
      continue;
    }
    if (recent) {
      fbinfo.upld = satadd(fbinfo.upld, 1);
      if (cfgdata.touchdate == 1) touchdate(f);
    }
    platform::statfile(f, info);
    e->days = fileage(info.mtime);
    e->dnld = n;
    e->age = satsub(e->days, satmul(n, cfgdata.dfactor));
    e->size = std::max<std::int64_t>(1, info.length / 1024);
    addstats(fbinfo, *e);
    insnode(flist, std::move(e), sortby);
  }
  leftover rest;
  if (more) carryrest(in, recent, deathrow, rest);
  if (in.error) {
    platform::say(fill(kReadError, listpath, in.error.message()));
    temp = platform::file();
    platform::removefile(kTempName);
    return;
  }

  platform::say(kAnalyzing);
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
      if (deathrow ? killfile(*e) : movefile(*e, dir, cfgdata.deathrowdir, dlog)) {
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
    platform::say(kSorting);
    list_t sorted;
    while (fptr_t e = popnode(flist)) insnode(sorted, std::move(e), cfgdata.sortby);
    flist = std::move(sorted);
    platform::say(kSortDone);
  }

  writeheader(out, fbinfo.files, fbinfo.size, size, avg(fbinfo.age, fbinfo.files),
              fbinfo.dnld);
  while (fptr_t e = popnode(flist)) writeentry(out, *e);
  platform::put(out, rest.entries);
  if (!deathrow) writeuploads(out);
  platform::put(out, rest.uploads);

  std::error_code ec = platform::flush(out);
  if (!ec) ec = platform::syncfile(temp);
  std::error_code closed = platform::closefile(temp);
  if (!ec) ec = closed;
  platform::closefile(listing);
  platform::closefile(dlog.f);
  if (ec) {
    platform::say(fill(kWriteError, ec.message()));
    platform::removefile(kTempName);
  } else if ((ec = replacelisting(dir, kTempName))) {
    platform::say(fill(kReplaceError, listpath, ec.message()));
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
