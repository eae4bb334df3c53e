// The benchmark's floor: only the file-system work that a run over the same board
// cannot avoid, with the same calls of the platform layer. It reads every listing,
// looks at every listed file once, in the open area directory, moves (or, in deathrow, deletes) the
// same files with the same flushes, writes each new listing with the same flushes and renames, and
// writes the report; it formats, sorts and reports nothing else.
//
// With "rules" it also does the file-system work that the program's own rules add
// on top: the area's directory read once when a listed name has no file (the name
// is then looked for in another case), and the listing read again just before it
// is replaced (to keep uploads appended meanwhile).
//
// With "threads N" the areas are shared among N threads, deathrow's pass after them
// all: the floor a look-ahead aims at on a cold disk, where what counts is how many
// look-ups are in flight. On a board of one area its names are shared among them,
// and so are deathrow's.
//
// usage: floor [rules] [threads N] (in the board's directory, like areacull)
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/textfile.h"
#include "settings/settings.h"

namespace {

// The board's settings, read once.
config_t settings;

constexpr char kTemp[] = "AREACULL.$$$";

struct listed {
  std::string_view line;  // with its line end
  std::string name;
  std::int64_t kb = 0;
  std::int64_t mtime = 0;
  bool found = false;
  bool fresh = false;  // listed after the uploads marker
};

// The entry lines of a listing: lines that begin with a name.
std::vector<listed> entries(const std::string& text) {
  std::vector<listed> out;
  std::size_t at = 0;
  bool fresh = false;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + at, end - at);
    at = end;
    if (line.rfind(" *** Today's Uploads ***", 0) == 0) fresh = true;
    if (line.empty() || line[0] == ' ' || line[0] == '\r' || line[0] == '\t') continue;
    listed e;
    e.line = line;
    e.fresh = fresh;
    e.name = std::string(line.substr(0, line.find_first_of(" \r\n")));
    out.push_back(std::move(e));
  }
  return out;
}

bool rules = false;

// Threads an area's names are shared among: on a board of one area, and in
// deathrow's pass, all of them.
std::size_t threads = 1;
std::size_t sharing = 1;

// Looks every listed file of `all` from `from` to `to` up once, and stamps the new
// uploads; returns the kilobytes the found files take.
std::int64_t lookpart(const std::string& dir, const platform::dirhandle& dh,
                      std::vector<listed>& all, std::size_t from, std::size_t to) {
  std::int64_t kb = 0;
  platform::fileinfo info;
  bool dirread = false;  // the directory has been read
  std::vector<std::string> names;
  for (std::size_t i = from; i < to; ++i) {
    listed& e = all[i];
    if (platform::statat(dh, e.name, info) || !info.regular) {
      if (rules && !dirread) {
        dirread = true;
        platform::listdir(dir, names);
      }
      continue;
    }
    if (e.fresh && settings.touchdate == 1) platform::stamppath(dir + e.name, platform::now());
    e.found = true;
    e.kb = std::max<std::int64_t>(1, info.length / 1024);
    e.mtime = info.mtime;
    kb += e.kb;
  }
  return kb;
}

// Every listed file looked up, in parts on `sharing` threads.
std::int64_t lookall(const std::string& dir, std::vector<listed>& all) {
  // Names are looked up in the open directory, not by walking its path each time.
  platform::dirhandle dh;
  platform::opendirectory(dir, dh);
  std::vector<std::int64_t> kb(sharing, 0);
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < sharing; ++t) {
    pool.emplace_back([&, t] {
      kb[t] = lookpart(dir, dh, all, all.size() * t / sharing, all.size() * (t + 1) / sharing);
    });
  }
  kb[0] = lookpart(dir, dh, all, 0, all.size() / sharing);
  for (std::thread& th : pool) th.join();
  std::int64_t sum = 0;
  for (std::int64_t k : kb) sum += k;
  return sum;
}

// Moves (in deathrow, deletes) the oldest files while the area is over its limit.
void cull(const std::string& dir, std::int64_t limit, bool deathrow, std::int64_t kb,
          std::vector<listed>& all, const platform::file& log) {
  if (limit <= 0 || kb <= limit) return;
  std::vector<listed*> order;
  for (listed& e : all) {
    if (e.found && e.mtime != 0) order.push_back(&e);
  }
  std::sort(order.begin(), order.end(),
            [](const listed* a, const listed* b) { return a->mtime < b->mtime; });
  std::int64_t culled = 0;
  for (listed* e : order) {
    if (kb <= limit || culled >= settings.maxkill) break;
    ++culled;
    kb -= e->kb;
    e->found = false;
    if (deathrow) {
      platform::removefile(dir + e->name);
      continue;
    }
    std::int64_t end = 0;
    platform::seekend(log, end);
    platform::writebytes(log, e->line);
    platform::syncfile(log);
    platform::renamenoreplace(dir + e->name, settings.deathrowdir + e->name);
    platform::syncdir(settings.deathrowdir);
    platform::syncdir(dir);
  }
}

void pass(const std::string& dir, std::int64_t limit, bool deathrow) {
  platform::file listing;
  if (platform::openfile(dir + "FILES.BBS", platform::openmode::readwrite, listing)) return;
  // The new listing is written beside the old one, so one rename puts it in place.
  const std::string staged = dir + kTemp;
  platform::file temp;
  platform::removefile(staged);
  if (platform::openfile(staged, platform::openmode::create, temp)) return;
  platform::file log;
  if (!deathrow) {
    platform::openfile(settings.deathrowdir + "FILES.BBS", platform::openmode::append, log);
  }
  std::string text;
  platform::readall(listing, text);
  std::vector<listed> all = entries(text);
  cull(dir, limit, deathrow, lookall(dir, all), all, log);
  // The new listing: every line as it was but those of the files gone, so that the
  // board stays one that areacull and the floor can both run on again.
  std::string out;
  out.reserve(text.size());
  std::size_t next = 0;  // the entry the next entry line is
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + at, end - at);
    at = end;
    if (next < all.size() && line.data() == all[next].line.data()) {
      if (all[next++].found) out.append(line);
      continue;
    }
    out.append(line);
  }
  platform::writebytes(temp, out);
  platform::syncfile(temp);
  if (rules) {
    std::string again;
    platform::readall(dir + "FILES.BBS", again);
    if (again != text) std::fprintf(stderr, "floor: %s changed\n", dir.c_str());
  }
  platform::closefile(temp);
  platform::closefile(listing);
  platform::closefile(log);
  platform::removefile(dir + "FILES.BAK");
  platform::linkfile(dir + "FILES.BBS", dir + "FILES.BAK");
  platform::renamereplace(staged, dir + "FILES.BBS");
  platform::syncdir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "rules") rules = true;
    if (arg == "threads" && i + 1 < argc) threads = std::max(1, std::atoi(argv[++i]));
  }
  platform::file f;
  if (platform::openfile("CONFIG.AC", platform::openmode::read, f)) {
    std::fprintf(stderr, "floor: no CONFIG.AC here\n");
    return 3;
  }
  platform::textreader r;
  platform::readfrom(r, f);
  loadconfig(r, settings);
  if (settings.areadirs.size() == 1) sharing = threads;
  std::atomic<std::size_t> next{0};
  const auto areas = [&next] {
    for (std::size_t i; (i = next++) < settings.areadirs.size();) {
      pass(settings.areadirs[i], settings.arealimits[i], false);
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(areas);
  areas();
  for (std::thread& t : pool) t.join();
  sharing = threads;
  pass(settings.deathrowdir, settings.deathrowlmt, true);
  platform::file report;
  platform::removefile(settings.report);
  if (platform::openfile(settings.report, platform::openmode::create, report)) return 3;
  platform::writebytes(report, "report\r\n");
  platform::closefile(report);
  return 0;
}
