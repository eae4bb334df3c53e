// The look-up phase: each listed name parsed and found in the area's directory,
// and each accepted entry aged and sized.
#include <algorithm>
#include <new>

#include "areas/areas.h"

namespace {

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

// Only a plain file, not a link, directory, pipe or device, is a file of the area.
bool isplain(const std::string& path, platform::fileinfo& info) {
  return !platform::statpath(path, info) && info.regular;
}

// The names in `dir` as the view sees them: on disk or arrived, and not left.
void loadindex(const std::string& dir, const boardview_t& view, dirindex& index) {
  index.loaded = true;
  platform::listdir(dir, index.names);
  for (const auto& a : view.arrived) {
    if (a.dir == dir) index.names.push_back(a.name);
  }
}

// Finds `name` in `dir`: the name as listed, or else a file whose name differs
// only in the case of a-z, the first in byte order. Only plain files count.
// `path` is scratch space, kept by the caller so that it is allocated once.
bool findfile(const std::string& dir, const std::string& name, const boardview_t& view,
              dirindex& index, platform::fileinfo& info, std::string& real,
              std::string& path) {
  if (unsafename(name)) return false;
  if (whereis(view, dir, name, path)) {
    std::error_code ec = platform::statpath(path, info);
    if (!ec && info.regular) {
      real = name;
      return true;
    }
    if (ec != std::errc::no_such_file_or_directory) return false;
  }
  if (!index.loaded) loadindex(dir, view, index);
  // Misses are few, so a scan of the names beats sorting them.
  std::vector<const std::string*> found;
  for (const std::string& n : index.names) {
    if (n != name && samefolded(n, name)) found.push_back(&n);
  }
  std::sort(found.begin(), found.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* n : found) {
    if (whereis(view, dir, *n, path) && isplain(path, info)) {
      real = *n;
      return true;
    }
  }
  return false;
}

}  // namespace

bool makeroom(const listing_t& l, entries_t& out) {
  out = entries_t{};
  out.room = std::min(l.pieces.size(), kMaxEntries);
  out.at.reset(new (std::nothrow) fl_t[out.room]);
  return out.at != nullptr;
}

void lookup(const listing_t& l, const std::string& dir, const config_t& c,
            const boardview_t& view, entries_t& out) {
  dirindex index;
  std::string path;  // scratch for the paths of listed files
  platform::fileinfo info;
  std::size_t i = 0;
  for (; i < l.pieces.size() && out.count < out.room; ++i) {
    fl_t& e = out.at[out.count];
    std::int64_t n = 0;
    parseentry(piecetext(l, l.pieces[i]), c, e.name, e.desc, n);
    if (e.name.empty()) continue;
    if (!findfile(dir, e.name, view, index, info, e.file, path)) {
      out.missing.push_back(e.name);
      continue;
    }
    e.recent = l.pieces[i].recent;
    e.dnld = n;
    e.mtime = info.mtime;
    e.length = info.length;
    ++out.count;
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
