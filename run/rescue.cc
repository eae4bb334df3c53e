// Rescuing a file from deathrow, the way a cull moves one there, in reverse.
#include "run/rescue.h"

#include <algorithm>
#include <new>

#include "areas/act/leftcopy.h"
#include "areas/act/transfer.h"
#include "areas/lookup/samedirectory.h"
#include "areas/pass.h"
#include "areas/read/listingname.h"
#include "areas/write/replace.h"
#include "run/runwords.h"
#include "vfs/foreseen.h"

namespace {

constexpr char kHeading[] = "\n   *** RESCUE <%s> ***\n";
constexpr char kNoArea[] = "   <%s> is no area of CONFIG.AC - nothing was changed\n";
constexpr char kUnreadable[] = "   <%s> cannot be read: %s - nothing was changed\n";
constexpr char kNotListed[] =
    "   <%s> is not listed in deathrow, or its file is not there - nothing was changed\n";
constexpr char kThere[] = "   <%s> holds <%s> already - nothing was changed\n";
constexpr char kNotOpened[] = "   <%s> cannot be opened: %s - nothing was changed\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kAlike[] = "   <%s> holds more than one listing: %s - nothing was changed\n";
constexpr char kLeftOver[] =
    "   <%s> holds a file a rescue stopped half-way left: a run puts it in place first - "
    "nothing was changed\n";
constexpr char kDeathrowKept[] =
    "   <%s> still lists it: %s - the next run drops that line, as its file is gone\n";
constexpr char kCullsAgain[] =
    "   the next run would cull <%s> again: its area is %sKb over its limit with it\n";
constexpr char kOver[] =
    "   the next run keeps <%s>, but its area is %sKb over its limit: older files go first\n";
constexpr char kKeeps[] = "   the next run keeps <%s>: its area is within its limit\n";

// The configured area that `area` names, by the file system's identity; -1 for none.
std::ptrdiff_t findarea(const config_t& c, const std::string& area) {
  for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
    if (samedirectory(c.areadirs[i], area)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// The entry of deathrow's listing that `name` names: by its name as listed or on
// disk exactly first, then with a-z folded; null for none.
const entry_t* findentry(const entries_t& es, const std::string& name) {
  for (bool folded : {false, true}) {
    for (std::size_t i = 0; i < es.count; ++i) {
      const entry_t& e = es.at[i];
      if (folded ? samefolded(e.name(), name) || samefolded(e.diskname(), name)
                 : e.name() == name || e.diskname() == name) {
        return &e;
      }
    }
  }
  return nullptr;
}

// Deathrow's listing without the entry's lines, in its own line ends `style`.
std::string without(const listing_t& l, const entry_t& e, platform::lineend style) {
  const std::size_t from = e.line;
  const std::size_t to = from + 1 + e.morelines();
  std::string text;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (i >= from && i < to) continue;
    text += linetext(l, l.lines[i]);
    text.push_back('\n');
  }
  return platform::inlineends(platform::dostext(text), style);
}

// What a forecast's pass says: nothing. It keeps the area's statistics before its
// cull, and the names its cull would move.
class forecastwords : public quietwords {
 public:
  void analyzing(const areastats_t& stats) override {
    analyzed = true;
    before = stats;
  }
  void moving(const entry_t& e, bool) override { culled.emplace_back(e.diskname()); }

  bool analyzed = false;
  areastats_t before;
  std::vector<std::string> culled;
};

// What the next run would do with the rescued file in area `a`: the run's pass over
// the area as it now is, on a foreseen file system, saying nothing.
void forecast(const config_t& c, const area_t& a, const std::string& name) {
  foreseenfs foreseen;
  forecastwords words;
  board_t board(foreseen, words);
  areastats_t totals;
  runarea(a, c, board, totals);
  if (!words.analyzed) return;
  const std::int64_t over = a.limitkb > 0 ? satsub(words.before.size, a.limitkb) : 0;
  if (std::find(words.culled.begin(), words.culled.end(), name) != words.culled.end()) {
    platform::say(fillin(kCullsAgain, name, std::to_string(over)));
    return;
  }
  platform::say(over > 0 ? fillin(kOver, name, std::to_string(over)) : fillin(kKeeps, name));
}

}  // namespace

namespace {

// What a rescue holds: the two directories, their listings' names on disk, and
// deathrow's listing as read.
struct held_t {
  vfs::dirhandle drdir, areadir;
  std::string drname = kListingName, areaname = kListingName;
  std::string bytes;  // deathrow's listing
  listing_t l;
};

// Opens deathrow's directory and the area's, finds their listings and reads
// deathrow's bytes; false, having said why, when the rescue cannot start.
bool openboth(const config_t& c, const area_t& a, vfs::filesystem& fs, held_t& h) {
  std::vector<std::string> dralike, areaalike;
  std::error_code ec = fs.opendir(c.deathrowdir, h.drdir);
  if (!ec) ec = fs.opendir(a.dir, h.areadir);
  if (!ec) h.drname = listingname(h.drdir, dralike, ec);
  if (!ec) h.areaname = listingname(h.areadir, areaalike, ec);
  if (!ec && (h.drname.empty() || h.areaname.empty())) {
    const bool dr = h.drname.empty();
    platform::say(fillin(kAlike, dr ? c.deathrowdir : a.dir, saidnames(dr ? dralike : areaalike)));
    return false;
  }
  const std::string drpath = c.deathrowdir + h.drname;
  if (!ec) ec = readlistingfile(h.drdir, h.drname, h.bytes);
  if (ec) {
    platform::say(fillin(kUnreadable, drpath, ec.message()));
    return false;
  }
  return true;
}

// Deathrow's entry for `name`, when the area can take its file; null, having said
// why, when it cannot.
const entry_t* takeable(const config_t& c, const area_t& a, const std::string& name, held_t& h,
                        entries_t& es) {
  failure_t why{};
  const bool done = readentries(h.bytes, {}, true, h.drdir, c, h.l, es, why);
  if (!done && why != failure_t::lookup) {
    platform::say(fillin(kUnreadable, c.deathrowdir + h.drname,
                         why == failure_t::memory ? "out of memory" : h.l.error.message()));
    return nullptr;
  }
  const entry_t* e = done ? findentry(es, name) : nullptr;
  if (e == nullptr) {
    platform::say(fillin(kNotListed, name));
    return nullptr;
  }
  std::vector<std::string> names;
  if (std::error_code ec = vfs::listdir(h.areadir, names)) {
    platform::say(fillin(kUnreadable, a.dir, ec.message()));
    return nullptr;
  }
  for (const std::string& n : names) {
    if (samefolded(n, e->diskname())) {
      platform::say(fillin(kThere, a.dir, n));
      return nullptr;
    }
  }
  // A copy that only a note names is another rescue's file; the next one would be
  // made under its name.
  std::string left;
  std::error_code lec;
  const leftcopy_t was = leftcopy(h.areadir, h.drdir, left, lec);
  if (was == leftcopy_t::whole || was == leftcopy_t::taken || was == leftcopy_t::unreadable) {
    platform::say(fillin(kLeftOver, a.dir));
    return nullptr;
  }
  return e;
}

// The lines go in first, then the file moves, then deathrow lets go of them: a
// rescue stopped at any point leaves the file in one place and listed.
int bringin(const config_t& c, const area_t& a, const entry_t& e, held_t& h) {
  appendlisting target;
  std::error_code ec = openappend(h.areadir, h.areaname, target, false);
  if (ec) {
    platform::fileinfo info;
    const bool plain = vfs::statat(h.areadir, h.areaname, info) || info.regular;
    platform::say(fillin(kNotOpened, a.dir + h.areaname, plain ? ec.message() : kNotPlain));
    return 1;
  }
  runwords words;
  const moved_t moved = bringback(e, h.drdir, h.areadir, target, words);
  if (moved == moved_t::no) return 1;
  vfs::closefile(target.f);
  bool changed = false;
  std::string notowned;
  ec = rewritelisting(h.drdir, h.drname, h.bytes, without(h.l, e, platform::fileends(h.bytes)),
                      changed, notowned);
  platform::say(notowned);
  if (ec || changed) {
    platform::say(fillin(kDeathrowKept, c.deathrowdir + h.drname,
                         changed ? "it changed meanwhile" : ec.message()));
    return 1;
  }
  if (moved == moved_t::noted) return 1;
  forecast(c, a, std::string(e.diskname()));
  return 0;
}

// The rescue itself; may run out of memory. Deathrow's directory and the area's are
// held for it: every name is reached in them, their listings under their names on
// disk.
int rescueone(const config_t& c, const std::string& name, const std::string& area,
              vfs::filesystem& fs) {
  const std::ptrdiff_t at = findarea(c, area);
  if (at < 0) {
    platform::say(fillin(kNoArea, area));
    return 1;
  }
  const auto i = static_cast<std::size_t>(at);
  const area_t a{c.areadirs[i], c.arealimits[i], false};
  held_t h;
  if (!openboth(c, a, fs, h)) return 1;
  entries_t es;
  const entry_t* e = takeable(c, a, name, h, es);
  return e == nullptr ? 1 : bringin(c, a, *e, h);
}

}  // namespace

int rescue(const config_t& c, const std::string& name, const std::string& area,
           vfs::filesystem& fs) {
  platform::say(fillin(kHeading, name));
  // Memory running out stops the rescue where it is: at every step the file is in
  // one place and listed.
  try {
    return rescueone(c, name, area, fs);
  } catch (const std::bad_alloc&) {
    saynomemory();
    return 1;
  }
}
