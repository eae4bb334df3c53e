// A preview's pass over one area: the run's phases on the same data, with the stamps
// and the transfers' outcomes foreseen instead of made, and the plan printed.
#include <algorithm>
#include <new>

#include "areas/areas.h"

namespace {

constexpr char kHeading[] = "\n   *** %s ***\n";
constexpr char kNotFound[] = "   <%s> cannot be opened: the run would skip this area\n";
constexpr char kNoMemory[] = "memory allocation error: out of memory!\n";
constexpr char kUnreadable[] = "   <%s> cannot be read: %s - the run would leave it as it was\n";
constexpr char kLookError[] =
    "   <%s> cannot be looked at: %s - the run would leave it as it was\n";
constexpr char kMissing[] = "   would drop the line of <%s>: no such file in the area\n";
constexpr char kDuplicate[] = "   would drop the line of <%s>: its file is listed above\n";
constexpr char kReserved[] = "   would drop the line of <%s>: a name of the program's own files\n";
constexpr char kMove[] = "   would move <%s> to deathrow\n";
constexpr char kMoveFails[] = "   would keep <%s>: deathrow already holds a file of that name\n";
constexpr char kKill[] = "   would delete <%s>\n";
constexpr char kTable[] =
    "   NAME            DAYS OLD   CREDITED       SIZE  DOWNLOADS  CONTINUED\n";
constexpr char kStats[] = "   the new listing's statistics line:\n  ";
constexpr char kUnmanaged[] =
    "   warning: <%s> has no marker line: nothing here is managed until the marker line "
    "stands above the entries\n";
constexpr char kUnlisted[] =
    "   warning: %s files here are in no listing line (%s Kb): they are never culled\n";
constexpr char kCarried[] = "   %s lines beyond the entry bound would be carried unchanged\n";

// Right-aligns `v` in `width` columns.
std::string column(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// One row of the table of entries: the last column counts its continuation lines.
std::string previewrow(const fl_t& e) {
  std::string name = e.name;
  if (name.size() < 13) name.append(13 - name.size(), ' ');
  const auto more = static_cast<std::int64_t>(platform::lineends(e.more));
  return "   " + name + column(e.days, 11) + column(e.age, 11) + column(e.size, 9) + "Kb" +
         column(e.dnld, 11) + column(more, 11) + "\n";
}

// A listing's bytes as a pass would read them at its turn in the run: as an earlier
// pass rewrote it, or as it is on disk (nothing when it cannot be read).
std::string listingbytes(const boardview_t& view, const std::string& dir) {
  for (auto it = view.listings.rbegin(); it != view.listings.rend(); ++it) {
    if (it->first == dir) return it->second;
  }
  std::string bytes;
  if (platform::readall(dir + kListingName, bytes)) bytes.clear();
  return bytes;
}

// Deathrow's listing as the run's transfers would find it by now.
std::string deathrowlisting(const boardview_t& view, const std::string& deathrowdir) {
  return withappended(listingbytes(view, deathrowdir), view.appended);
}

// The stamps a run gives new uploads: the current date.
void foreseestamps(entries_t& es, const config_t& c) {
  if (c.touchdate != 1) return;
  for (std::size_t i = 0; i < es.count; ++i) {
    if (es.at[i].recent) es.at[i].mtime = platform::now();
  }
}

// What the run's transfers would do, said and recorded in the view.
std::vector<bool> foreseetransfers(const entries_t& es, const plan_t& plan, const std::string& dir,
                                   const config_t& c, bool deathrow, boardview_t& view) {
  std::vector<bool> done;
  std::string from;
  // Deathrow's listing as this pass finds it; its moves only append to it.
  const std::string base = deathrow ? "" : listingbytes(view, c.deathrowdir);
  for (std::uint32_t i : plan.leaving) {
    const fl_t& e = es.at[i];
    if (deathrow) {
      platform::say(fillin(kKill, e.name));
      done.push_back(true);
      continue;
    }
    whereis(view, dir, e.file, from);
    if (movefails(view, from, c.deathrowdir, e.file)) {
      platform::say(fillin(kMoveFails, e.name));
      done.push_back(false);
      continue;
    }
    platform::say(fillin(kMove, e.name));
    const std::string text = withappended(base, view.appended);
    const std::string_view kept = std::string_view(text).substr(0, platform::textend(text));
    const std::string block = deathrowblock(e, platform::cronly(kept));
    // The same rules as the run's: a block already last is not appended again, and
    // an identical copy already listed there gets no second line.
    const bool listed = nametaken(view, c.deathrowdir, e.file) && listsname(kept, e.file);
    if (!endswithblock(kept, block) && !listed) view.appended += block;
    view.arrived.push_back(boardview_t::arrival_t{c.deathrowdir, e.file, from});
    done.push_back(true);
  }
  return done;
}

// The plain files in `dir`, as the view sees it, that no entry names: the program's
// own files aside. Counts them and adds up their kilobytes.
void unlisted(const std::string& dir, const entries_t& es, const boardview_t& view,
              std::int64_t& count, std::int64_t& kb) {
  std::vector<std::string> names;
  namesin(view, dir, names);
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < es.count; ++i) listed.push_back(es.at[i].file);
  std::sort(listed.begin(), listed.end());
  count = kb = 0;
  std::string path;
  platform::fileinfo info;
  for (const std::string& n : names) {
    if (isreserved(n) || std::binary_search(listed.begin(), listed.end(), n)) continue;
    if (!whereis(view, dir, n, path) || platform::statpath(path, info) || !info.regular) continue;
    ++count;
    kb = satadd(kb, std::max<std::int64_t>(1, info.length / 1024));
  }
}

// Warns of an area nothing in which is managed yet, and of files no line names;
// true when it did.
bool warnarea(const std::string& dir, bool deathrow, const listing_t& listing, const entries_t& es,
              const boardview_t& view) {
  bool warned = false;
  if (!deathrow && !listing.marked) {
    platform::say(fillin(kUnmanaged, dir + kListingName));
    warned = true;
  }
  std::int64_t strays = 0, straykb = 0;
  unlisted(dir, es, view, strays, straykb);
  if (strays > 0) {
    platform::say(fillin(kUnlisted, std::to_string(strays), std::to_string(straykb)));
    warned = true;
  }
  return warned;
}

// The table of the entries in the order the new listing has them, and its header.
void printplan(const entries_t& es, const std::vector<std::uint32_t>& order, const plan_t& plan,
               const carried_t& carried, std::int64_t size) {
  platform::say(kTable);
  for (std::uint32_t i : order) platform::say(previewrow(es.at[i]));
  const std::size_t lines =
      platform::lineends(carried.entries) + platform::lineends(carried.uploads);
  if (lines > 0) platform::say(fillin(kCarried, std::to_string(lines)));
  const fbinfo_t& s = plan.stats;
  platform::say(kStats);
  platform::say(statsline(s.files, s.size, size, avg(s.age, s.files), s.dnld));
}

// The preview of one area's pass; true when it printed a warning.
bool foreseepass(const std::string& dir, std::int64_t size, bool deathrow, boardview_t& view) {
  const config_t& c = cfgdata;
  const std::string listpath = dir + kListingName;
  platform::file f;
  platform::fileinfo info;
  if (platform::openfile(listpath, platform::openmode::read, f) || platform::statfile(f, info) ||
      !info.regular) {
    platform::say(fillin(kNotFound, listpath));
    return true;
  }
  std::vector<std::string> names;
  if (!deathrow && platform::listdir(c.deathrowdir, names)) {
    platform::say(fillin(kNotFound, c.deathrowdir + kListingName));
    return true;
  }
  const std::string bytes =
      dir == c.deathrowdir ? deathrowlisting(view, dir) : listingbytes(view, dir);
  platform::textreader in;
  platform::readfrom(in, bytes);
  listing_t listing;
  readlisting(in, deathrow, listing);
  if (listing.error) {
    platform::say(fillin(kUnreadable, dir + kListingName, listing.error.message()));
    return true;
  }
  // Kept from pass to pass: entries reuse the room their strings already have.
  static entries_t es;
  if (!makeroom(listing, es)) {
    platform::say(kNoMemory);
    return true;
  }
  lookup(listing, dir, c, view, es);
  if (es.error) {
    platform::say(fillin(kLookError, dir + es.failed, es.error.message()));
    return true;
  }
  const bool warned = warnarea(dir, deathrow, listing, es, view);
  saydropped(es, {kMissing, kDuplicate, kReserved});
  foreseestamps(es, c);
  fbinfo_t stats;
  ageentries(es, c, stats);

  plan_t plan;
  decide(es, stats, size, c.maxkill, deathrow, plan);
  settle(es, foreseetransfers(es, plan, dir, c, deathrow, view), deathrow, plan);
  const std::vector<std::uint32_t> order = writeorder(es, plan, c);
  const carried_t carried = carrylines(listing, es.stop, deathrow);
  printplan(es, order, plan, carried, size);

  view.listings.emplace_back(dir,
                             newlisting(listing, es, order, plan.stats, size, carried, deathrow));
  // A pass over deathrow's directory took in the lines appended so far.
  if (dir == c.deathrowdir) view.appended.clear();
  addtotals(cfgdata.fb, plan.stats, deathrow);
  return warned;
}

}  // namespace

bool previewarea(const std::string& dir, std::int64_t size, boardview_t& view) {
  const bool deathrow = &dir == &cfgdata.deathrowdir;
  platform::say(fillin(kHeading, dir));
  // As in the run, memory running out ends this area's part alone.
  try {
    return foreseepass(dir, size, deathrow, view);
  } catch (const std::bad_alloc&) {
    platform::say(kNoMemory);
    return true;
  }
}
