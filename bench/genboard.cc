// Builds a large board for the benchmark in a directory given to it: N areas of M
// listed files each, sparse files of 1 KB to 4 MB dated over six years, a sysop
// head and counters in every listing, a few missing names and new uploads per
// area, a tenth of the areas over their limit, and a deathrow of a few thousand
// entries over its own limit. The same board number gives the same board (dates are
// counted back from today, so the same ages).
//
// usage: genboard DIR [AREAS [ENTRIES [NUMBER]]]
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr char kMarker[] =
    " --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n";
constexpr char kDeathrowMarker[] =
    " --- AreaCull 1.2b by Quill Marrow ---------------------- deathrow ---\r\n";
constexpr char kRule[] =
    " ---------------------------------------------------------------------\r\n";
constexpr char kUploads[] = "\r\n *** Today's Uploads ***\r\n";
constexpr int kMissing = 3;  // listed names with no file, per area
constexpr int kNew = 4;      // new uploads per area, among its entries
constexpr int kDeathrow = 3000;

// A small generator whose sequence is the same on every system (splitmix64).
struct rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
};

bool fail(const std::string& what, std::error_code ec) {
  std::fprintf(stderr, "genboard: %s: %s\n", what.c_str(), ec.message().c_str());
  return false;
}

// A size between 1 KB and 4 MB, spread evenly on a log scale.
std::int64_t filesize(rng& r) {
  const int bits = 10 + static_cast<int>(r.below(12));  // 2^10 .. 2^21
  const std::int64_t base = std::int64_t{1} << bits;
  return base + static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(base)));
}

std::string filename(std::uint64_t area, std::uint64_t i) {
  char buf[24];
  // Past 9999 entries an area's names are numbered alone, still eight characters.
  if (i >= 10000) {
    std::snprintf(buf, sizeof buf, "G%07llu.ZIP", static_cast<unsigned long long>(i % 10000000));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "F%03llu%04llu.ZIP", static_cast<unsigned long long>(area % 1000),
                static_cast<unsigned long long>(i));
  return buf;
}

// Creates a sparse file of `size` bytes dated `daysold` days back.
bool makefile(const std::string& path, std::int64_t size, std::int64_t daysold, std::int64_t now) {
  platform::file f;
  platform::removefile(path);
  if (std::error_code ec = platform::openfile(path, platform::openmode::create, f)) {
    return fail(path, ec);
  }
  platform::setmode(f, platform::newfilemode());
  std::error_code ec = platform::truncatefile(f, size);
  if (!ec) ec = platform::setmtime(f, now - daysold * kDay - 3600);
  if (!ec) ec = platform::closefile(f);
  return ec ? fail(path, ec) : true;
}

bool writeall(const std::string& path, const std::string& bytes) {
  platform::file f;
  platform::removefile(path);
  std::error_code ec = platform::openfile(path, platform::openmode::create, f);
  if (!ec) ec = platform::setmode(f, platform::newfilemode());
  if (!ec) ec = platform::writebytes(f, bytes);
  if (!ec) ec = platform::closefile(f);
  return ec ? fail(path, ec) : true;
}

// The length descriptions are written to at least; 0: a few words.
std::uint64_t desclength = 0;

std::string entry(const std::string& name, std::uint64_t dnld, rng& r) {
  static const char* const kWords[] = {"utility", "shareware", "game",   "archive", "editor",
                                       "viewer",  "BBS door",  "driver", "demo",    "source"};
  std::string line = name;
  line.append(13 - name.size(), ' ');
  char counter[8];
  std::snprintf(counter, sizeof counter, "[%2llu]", static_cast<unsigned long long>(dnld));
  line += counter;
  const int words = 3 + static_cast<int>(r.below(6));
  const std::size_t start = line.size();
  for (int w = 0; w < words || line.size() - start < desclength; ++w) {
    line += ' ';
    line += kWords[r.below(10)];
  }
  return line + "\r\n";
}

// One area: its files and its listing; `over` puts it over its limit. Returns the
// limit in kilobytes, 0 for none.
bool makearea(const std::string& dir, std::uint64_t area, int entries, bool over, bool steady,
              rng& r, std::int64_t now, std::int64_t& limit) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail(dir, ec);
  std::string listing =
      " ====================================\r\n  File area " + std::to_string(area) +
      " - the sysop's own head\r\n" + " ====================================\r\n" + kMarker +
      " Below 0 files use 0/0Kb; avg. 0 days old; with 0 dnlds\r\n" + kRule + "\r\n";
  std::string uploads;
  std::int64_t kb = 0;
  const int old = entries > kNew ? entries - kNew : entries;
  for (int i = 0; i < entries; ++i) {
    const std::string name = filename(area, static_cast<std::uint64_t>(i));
    const std::int64_t size = filesize(r);
    const bool fresh = i >= old;
    const std::int64_t days = fresh ? 0 : 1 + static_cast<std::int64_t>(r.below(6 * 365));
    if (!makefile(dir + name, size, days, now)) return false;
    kb += size / 1024;
    if (fresh) {
      uploads += name + " A new upload, not yet described\r\n";
    } else {
      listing += entry(name, r.below(40), r);
    }
    if (i < kMissing && !steady) listing += entry("GONE" + std::to_string(i) + ".ZIP", 0, r);
  }
  listing += kUploads + uploads;
  limit = over && !steady ? kb - kb / 50 : (area % 2 ? 0 : kb * 2);
  return writeall(dir + "FILES.BBS", listing);
}

bool parse(const char* text, std::uint64_t& value) {
  std::string_view s(text);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t areas = 500, entries = 1001, number = 1;
  // "steady": every listed file there, no area over its limit and deathrow within
  // its own, so that a run leaves the board as the next one finds it.
  const bool steady = argc > 6 && std::string_view(argv[6]) == "steady";
  if (argc < 2 || (argc > 2 && !parse(argv[2], areas)) || (argc > 3 && !parse(argv[3], entries)) ||
      (argc > 4 && !parse(argv[4], number)) || (argc > 5 && !parse(argv[5], desclength)) ||
      (argc > 6 && !steady) || areas > 500 || entries > 200000 || desclength > 4096) {
    std::fprintf(stderr,
                 "usage: genboard DIR [AREAS<=500 [ENTRIES<=200000 [NUMBER [DESCLEN<=4096 "
                 "[steady]]]]]\n");
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/";
  const std::int64_t now = platform::now();
  rng r{number};
  std::string config = "7\r\n[  ]\r\nNAME\r\n1\r\n10\r\nREPORT.TXT\r\n";
  std::string lines;
  for (std::uint64_t a = 0; a < areas; ++a) {
    char dir[16];
    std::snprintf(dir, sizeof dir, "AREA%03llu/", static_cast<unsigned long long>(a));
    std::int64_t limit = 0;
    if (!makearea(root + dir, a, static_cast<int>(entries), a % 10 == 3, steady, r, now, limit)) {
      return 1;
    }
    lines += std::string(dir) + " " + std::to_string(limit) + "\r\n";
  }
  // Deathrow: old files, their lines, and a limit well below what they take.
  const std::string dr = root + "DEATHROW/";
  std::error_code ec;
  std::filesystem::create_directories(dr, ec);
  if (ec) return fail(dr, ec) ? 0 : 1;
  // Deathrow's listing, as the program makes it, has its own marker line on top.
  std::string listing = kDeathrowMarker;
  std::int64_t kb = 0;
  for (int i = 0; i < kDeathrow; ++i) {
    const std::string name =
        filename(900 + static_cast<std::uint64_t>(i) / 10000, static_cast<std::uint64_t>(i));
    const std::int64_t size = filesize(r);
    if (!makefile(dr + name, size, 30 + static_cast<std::int64_t>(r.below(900)), now)) return 1;
    kb += size / 1024;
    listing += entry(name, r.below(5), r);
  }
  if (!writeall(dr + "FILES.BBS", listing)) return 1;
  // Deathrow's limit is a sixth of what its files take: its pass culls as many as it
  // may.
  config += "DEATHROW/ " + std::to_string(steady ? 0 : kb / 6) + "\r\n" + lines;
  return writeall(root + "CONFIG.AC", config) ? 0 : 1;
}
