// Rescuing a file from deathrow, the way a cull moves one there, in reverse.
#include "areas/rescue.h"

#include <new>

#include "areas/listingname.h"
#include "areas/pass.h"
#include "areas/preview.h"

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
  for (std::size_t i = 0; i < c.dirlst.size(); ++i) {
    if (samedirectory(c.dirlst[i], area)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// The entry of deathrow's listing that `name` names: by its name as listed or on
// disk exactly first, then with a-z folded; null for none.
const fl_t* findentry(const entries_t& es, const std::string& name) {
  for (bool folded : {false, true}) {
    for (std::size_t i = 0; i < es.count; ++i) {
      const fl_t& e = es.at[i];
      if (folded ? samefolded(e.name, name) || samefolded(e.diskname, name)
                 : e.name == name || e.diskname == name) {
        return &e;
      }
    }
  }
  return nullptr;
}

// Deathrow's listing without the entry's lines, in its own line ends `style`.
std::string without(const listing_t& l, const fl_t& e, platform::lineend style) {
  const std::size_t from = e.line;
  const std::size_t to = from + 1 + platform::lineends(e.more);
  std::string text;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (i >= from && i < to) continue;
    text += linetext(l, l.lines[i]);
    if (text.back() != '\n') text.push_back('\n');
  }
  return platform::inlineends(platform::dostext(text), style);
}

// What the next run would do with the rescued file in area `a`: its phases on the
// area as it now is, with uploads stamped as the run would stamp them.
void forecast(const config_t& c, const area_t& a, const std::string& bbs, const std::string& name) {
  std::string bytes;
  if (platform::readall(a.dir + bbs, bytes)) return;
  platform::textreader in;
  platform::readfrom(in, bytes);
  listing_t l;
  readlisting(in, false, l);
  entries_t es;
  if (l.error || !makeroom(l, es)) return;
  foreseenboard board(c);
  lookup(l, a.dir, c, board.view(), es);
  if (es.error) return;
  board.stamp(es, a);
  fbinfo_t stats;
  ageentries(es, c, stats);
  plan_t plan;
  decide(es, stats, a.limit, c.maxkill, false, plan);
  const std::int64_t over = a.limit > 0 ? satsub(stats.size, a.limit) : 0;
  for (std::uint32_t i : plan.leaving) {
    if (es.at[i].diskname == name) {
      platform::say(fillin(kCullsAgain, name, std::to_string(over)));
      return;
    }
  }
  platform::say(over > 0 ? fillin(kOver, name, std::to_string(over)) : fillin(kKeeps, name));
}

}  // namespace

namespace {

// The rescue itself; may run out of memory.
int rescueone(const config_t& c, const std::string& name, const std::string& area) {
  const std::ptrdiff_t at = findarea(c, area);
  if (at < 0) {
    platform::say(fillin(kNoArea, area));
    return 1;
  }
  const auto i = static_cast<std::size_t>(at);
  const area_t a{c.dirlst[i], c.lmtlst[i], false};
  // Deathrow's directory and the area's are held for the rescue: every name is
  // reached in them, their listings under the names they have on disk.
  platform::dirhandle drdir, areadir;
  std::string bytes, drname = kListingName, areaname = kListingName;
  std::vector<std::string> dralike, areaalike;
  std::error_code ec = platform::opendirectory(c.deathrowdir, drdir);
  if (!ec) ec = platform::opendirectory(a.dir, areadir);
  if (!ec) drname = listingname(drdir, dralike, ec);
  if (!ec) areaname = listingname(areadir, areaalike, ec);
  if (!ec && (drname.empty() || areaname.empty())) {
    const bool dr = drname.empty();
    platform::say(fillin(kAlike, dr ? c.deathrowdir : a.dir, saidnames(dr ? dralike : areaalike)));
    return 1;
  }
  const std::string drpath = c.deathrowdir + drname;
  if (!ec) ec = platform::readall(drdir, drname, bytes);
  if (ec) {
    platform::say(fillin(kUnreadable, drpath, ec.message()));
    return 1;
  }
  platform::textreader in;
  platform::readfrom(in, bytes);
  listing_t l;
  readlisting(in, true, l);
  static entries_t es;
  if (l.error || !makeroom(l, es)) {
    platform::say(fillin(kUnreadable, drpath, l.error ? l.error.message() : "out of memory"));
    return 1;
  }
  lookup(l, c.deathrowdir, c, boardview_t{}, es, &drdir);
  const fl_t* e = es.error ? nullptr : findentry(es, name);
  if (e == nullptr) {
    platform::say(fillin(kNotListed, name));
    return 1;
  }
  std::vector<std::string> names;
  if ((ec = platform::listdir(areadir, names))) {
    platform::say(fillin(kUnreadable, a.dir, ec.message()));
    return 1;
  }
  for (const std::string& n : names) {
    if (samefolded(n, e->diskname)) {
      platform::say(fillin(kThere, a.dir, n));
      return 1;
    }
  }
  // A copy that only a note names is another rescue's file; the next one would be
  // made under its name.
  std::string left;
  std::error_code lec;
  const leftcopy_t was = leftcopy(boardview_t{}, a.dir, c.deathrowdir, left, lec);
  if (was == leftcopy_t::whole || was == leftcopy_t::taken || was == leftcopy_t::unreadable) {
    platform::say(fillin(kLeftOver, a.dir));
    return 1;
  }
  // The lines go in first, then the file moves, then deathrow lets go of them: a
  // rescue stopped at any point leaves the file in one place and listed.
  deathrowlisting target;
  const std::string listpath = a.dir + areaname;
  if ((ec = opendeathrowlisting(areadir, areaname, target, false))) {
    platform::fileinfo info;
    const bool plain = platform::statat(areadir, areaname, info) || info.regular;
    platform::say(fillin(kNotOpened, listpath, plain ? ec.message() : kNotPlain));
    return 1;
  }
  const moved_t moved = bringback(*e, drdir, areadir, target);
  if (moved == moved_t::no) return 1;
  platform::closefile(target.f);
  bool changed = false;
  std::string notowned;
  const platform::lineend style =
      platform::lineendof(std::string_view(bytes).substr(0, platform::textend(bytes)));
  ec = rewritelisting(drdir, drname, bytes, without(l, *e, style), changed, notowned);
  platform::say(notowned);
  if (ec || changed) {
    platform::say(fillin(kDeathrowKept, drpath, changed ? "it changed meanwhile" : ec.message()));
    return 1;
  }
  if (moved == moved_t::noted) return 1;
  forecast(c, a, areaname, e->diskname);
  return 0;
}

}  // namespace

int rescue(const config_t& c, const std::string& name, const std::string& area) {
  platform::say(fillin(kHeading, name));
  // Memory running out stops the rescue where it is: at every step the file is in
  // one place and listed.
  try {
    return rescueone(c, name, area);
  } catch (const std::bad_alloc&) {
    sayfailure({"", ""}, failure_t::memory, "", "");
    return 1;
  }
}
