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
  const std::size_t from = e.look.line;
  const std::size_t to = from + 1 + e.morelines();
  std::string text;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (i >= from && i < to) continue;
    text += linetext(l, i);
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
  void ruled(const entries_t& es, const plan_t& plan, const std::vector<rule_t>&) override {
    for (std::size_t k = 0; k < plan.leaving.size(); ++k) {
      if (plan.leavingby[k] >= 0)
        byrule.emplace_back(es.at[plan.leaving[k]].diskname(), plan.leavingby[k]);
    }
  }

  bool analyzed = false;
  areastats_t before;
  std::vector<std::string> culled;
  std::vector<std::pair<std::string, std::int32_t>> byrule;  // culled by a rule
};

// What the next run would do with the rescued file in area `a`: the run's pass over
// the area as it now is, on a foreseen file system, saying nothing.
void forecast(const config_t& c, const area_t& a, const std::string& name, rescueteller& tell) {
  foreseenfs foreseen;
  forecastwords words;
  board_t board(foreseen, words);
  areastats_t totals;
  runarea(a, c, board, totals);
  if (!words.analyzed) return;
  const std::int64_t over = a.limitkb > 0 ? satsub(words.before.size, a.limitkb) : 0;
  if (std::find(words.culled.begin(), words.culled.end(), name) != words.culled.end()) {
    for (const auto& [n, k] : words.byrule) {
      if (n == name) {
        tell.forecastrule(name, c.rules[static_cast<std::size_t>(k)]);
        return;
      }
    }
    tell.forecast(forecast_t::cullsagain, name, over);
    return;
  }
  tell.forecast(over > 0 ? forecast_t::keepsover : forecast_t::keeps, name, over);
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
bool openboth(const config_t& c, const area_t& a, vfs::filesystem& fs, held_t& h,
              rescueteller& tell) {
  std::vector<std::string> dralike, areaalike;
  std::error_code ec = fs.opendir(c.deathrowdir, h.drdir);
  if (!ec) ec = fs.opendir(a.dir, h.areadir);
  if (!ec) h.drname = listingname(h.drdir, dralike, ec);
  if (!ec) h.areaname = listingname(h.areadir, areaalike, ec);
  if (!ec && (h.drname.empty() || h.areaname.empty())) {
    const bool dr = h.drname.empty();
    tell.stopped(rescuestop_t::alike, dr ? c.deathrowdir : a.dir,
                 saidnames(dr ? dralike : areaalike));
    return false;
  }
  const std::string drpath = c.deathrowdir + h.drname;
  if (!ec) ec = readlistingfile(h.drdir, h.drname, h.bytes);
  if (ec) {
    tell.stopped(rescuestop_t::unreadable, drpath, ec.message());
    return false;
  }
  return true;
}

// Deathrow's entry for `name`, when the area can take its file; null, having said
// why, when it cannot.
const entry_t* takeable(const config_t& c, const area_t& a, const std::string& name, held_t& h,
                        entries_t& es, rescueteller& tell) {
  failure_t why{};
  const bool done = readentries(h.bytes, {}, true, h.drdir, c, h.l, es, why);
  if (!done && why != failure_t::lookup) {
    tell.stopped(why == failure_t::memory ? rescuestop_t::outofmemory : rescuestop_t::unreadable,
                 c.deathrowdir + h.drname, h.l.error.message());
    return nullptr;
  }
  const entry_t* e = done ? findentry(es, name) : nullptr;
  if (e == nullptr) {
    tell.stopped(rescuestop_t::notlisted, name, "");
    return nullptr;
  }
  std::vector<std::string> names;
  if (std::error_code ec = vfs::listdir(h.areadir, names)) {
    tell.stopped(rescuestop_t::unreadable, a.dir, ec.message());
    return nullptr;
  }
  for (const std::string& n : names) {
    if (samefolded(n, e->diskname())) {
      tell.stopped(rescuestop_t::there, a.dir, n);
      return nullptr;
    }
  }
  // A copy that only a note names is another rescue's file; the next one would be
  // made under its name.
  std::string left;
  std::error_code lec;
  const leftcopy_t was = leftcopy(h.areadir, h.drdir, left, lec);
  if (was == leftcopy_t::whole || was == leftcopy_t::taken || was == leftcopy_t::unreadable) {
    tell.stopped(rescuestop_t::leftover, a.dir, "");
    return nullptr;
  }
  return e;
}

// The lines go in first, then the file moves, then deathrow lets go of them: a
// rescue stopped at any point leaves the file in one place and listed.
int bringin(const config_t& c, const area_t& a, const entry_t& e, held_t& h, rescueteller& tell) {
  appendlisting target;
  std::error_code ec = openappend(h.areadir, h.areaname, target, false);
  if (ec) {
    platform::fileinfo info;
    const bool plain = vfs::statat(h.areadir, h.areaname, info) || info.regular;
    tell.stopped(plain ? rescuestop_t::notopened : rescuestop_t::notplain, a.dir + h.areaname,
                 ec.message());
    return 1;
  }
  runwords words;
  const broughtback_t moved = bringback(e, h.drdir, h.areadir, target, words);
  if (moved == broughtback_t::no) return 1;
  vfs::closefile(target.f);
  bool changed = false;
  std::string notowned;
  ec = rewritelisting(h.drdir, h.drname, h.bytes, without(h.l, e, platform::fileends(h.bytes)),
                      changed, notowned);
  tell.noted(notowned);
  if (ec || changed) {
    tell.stopped(changed ? rescuestop_t::deathrowchanged : rescuestop_t::deathrowkept,
                 c.deathrowdir + h.drname, ec.message());
    return 1;
  }
  if (moved == broughtback_t::noted) return 1;
  forecast(c, a, std::string(e.diskname()), tell);
  return 0;
}

// The rescue itself; may run out of memory. Deathrow's directory and the area's are
// held for it: every name is reached in them, their listings under their names on
// disk.
int rescueone(const config_t& c, const std::string& name, const std::string& area,
              vfs::filesystem& fs, rescueteller& tell) {
  const std::ptrdiff_t at = findarea(c, area);
  if (at < 0) {
    tell.stopped(rescuestop_t::noarea, area, "");
    return 1;
  }
  const auto i = static_cast<std::size_t>(at);
  const area_t a{c.areadirs[i], c.arealimits[i], false, i};
  held_t h;
  if (!openboth(c, a, fs, h, tell)) return 1;
  entries_t es;
  const entry_t* e = takeable(c, a, name, h, es, tell);
  return e == nullptr ? 1 : bringin(c, a, *e, h, tell);
}

}  // namespace

int rescue(const config_t& c, const std::string& name, const std::string& area, vfs::filesystem& fs,
           rescueteller& tell) {
  tell.heading(name);
  // Memory running out stops the rescue where it is: at every step the file is in
  // one place and listed.
  try {
    return rescueone(c, name, area, fs, tell);
  } catch (const std::bad_alloc&) {
    tell.nomemory();
    return 1;
  }
}
