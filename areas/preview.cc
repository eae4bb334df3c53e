// The board a preview foresees: each pass reads what the run's would read by then,
// says what the run would do, and keeps what it would change for the passes after.
#include "areas/preview.h"

#include <algorithm>

#include "areas/adopt.h"
#include "areas/listingname.h"

namespace {

constexpr char kNotFound[] = "   <%s> cannot be opened: the run would skip this area\n";
constexpr char kUnreadable[] = "   <%s> cannot be read: %s - the run would leave it as it was\n";
constexpr char kLookError[] =
    "   <%s> cannot be looked at: %s - the run would leave it as it was\n";
constexpr char kMissing[] = "   would drop the line of <%s>: no such file in the area\n";
constexpr char kDuplicate[] = "   would drop the line of <%s>: its file is listed above\n";
constexpr char kReserved[] = "   would drop the line of <%s>: a name of the program's own files\n";
constexpr char kMove[] = "   would move <%s> to deathrow\n";
constexpr char kMoveFails[] = "   would keep <%s>: deathrow already holds a file of that name\n";
constexpr char kKill[] = "   would delete <%s>\n";
constexpr char kPutBack[] =
    "   would put <%s> in place from <AREACULL.MV$>, where a rescue stopped\n";
constexpr char kCopyTaken[] =
    "   <%s> holds a rescued <%s>, but the area has that name by now - the run would leave "
    "it as it was\n";
constexpr char kLeftUnreadable[] =
    "   <%s> cannot be looked at: %s - the run would leave it as it was\n";
constexpr char kNameColumn[] = "NAME";
constexpr char kTableRest[] = "   DAYS OLD   CREDITED       SIZE  DOWNLOADS  CONTINUED\n";
// The name column is at least this wide, and one wider than the longest name.
constexpr std::size_t kNameColumnWidth = 13;
constexpr char kStats[] = "   the new listing's statistics line:\n  ";
constexpr char kUnmanaged[] =
    "   warning: <%s> has no marker line: nothing here is managed until the marker line "
    "stands above the entries\n";
constexpr char kAdopt[] = "   --adopt would put the marker line above line %s\n";
// Files no line names are ordinary (a README, a DESCRIPT.ION): said, no warning.
constexpr char kStillOver[] = "   would stay %sKb over its limit: maxkill (%s) stops the cull\n";
constexpr char kAlike[] =
    "   <%s> holds more than one listing: %s - the run would skip this area\n";
constexpr char kUnlisted[] =
    "   note: %s files here are in no listing line (%s Kb): they are never culled\n";

// Right-aligns `v` in `width` columns.
std::string column(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// One row of the table of entries, the name as the transcript shows names, in a
// column `width` wide; the last column counts its continuation lines.
std::string previewrow(const fl_t& e, std::size_t width) {
  std::string name = shown(e.name);
  if (name.size() < width) name.append(width - name.size(), ' ');
  const auto more = static_cast<std::int64_t>(platform::lineends(e.more));
  return "   " + name + column(e.daysold, 11) + column(e.age, 11) + column(e.size, 9) + "Kb" +
         column(e.dnld, 11) + column(more, 11) + "\n";
}

// The table of the entries in the order the new listing has them, and its header.
void printplan(const made_t& made, std::int64_t size) {
  const fl_t* at = made.entries.at.get();
  std::size_t width = kNameColumnWidth;
  for (std::uint32_t i : made.order) width = std::max(width, shown(at[i].name).size() + 1);
  std::string header = kNameColumn;
  header.append(width - header.size(), ' ');
  platform::say("   " + header + kTableRest);
  for (std::uint32_t i : made.order) platform::say(previewrow(at[i], width));
  const fbinfo_t& s = made.plan.stats;
  platform::say(kStats);
  platform::say(statsline(s.files, s.size, size, avg(s.age, s.files), s.dnld));
}

// The plain files in `dir`, as the view sees it, that no entry names: the program's
// own files aside. Counts them and adds up their kilobytes.
void unlisted(const std::string& dir, const entries_t& es, const boardview_t& view,
              std::int64_t& count, std::int64_t& kb) {
  std::vector<std::string> names;
  namesin(view, dir, names);
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < es.count; ++i) listed.push_back(es.at[i].diskname);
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

}  // namespace

bool foreseenboard::rewritten(const std::string& dir, std::string& bytes) const {
  for (auto it = view_.listings.rbegin(); it != view_.listings.rend(); ++it) {
    if (it->first == dir) {
      bytes = it->second;
      return true;
    }
  }
  return false;
}

bool foreseenboard::listing(const std::string& dir, std::string& bytes) const {
  std::vector<std::string> alike;
  std::error_code ec;
  const std::string name = listingname(dir, alike, ec);
  return rewritten(dir, bytes) || (!name.empty() && !platform::readall(dir + name, bytes));
}

bool foreseenboard::foreseeleft(const std::string& dir) {
  std::string name;
  std::error_code ec;
  switch (leftcopy(view_, dir, c_.deathrowdir, name, ec)) {
    case leftcopy_t::whole:
      platform::say(fillin(kPutBack, dir + name));
      view_.arrived.push_back({dir, name, dir + kCopyName});
      return true;
    case leftcopy_t::taken:
      platform::say(fillin(kCopyTaken, dir + kCopyName, name));
      break;
    case leftcopy_t::unreadable:
      platform::say(fillin(kLeftUnreadable, dir + name, ec.message()));
      break;
    default:
      return true;
  }
  warned_ = true;
  return false;
}

bool foreseenboard::open(const area_t& a, std::string& bytes, std::error_code& readerror) {
  // The listing under the name it has on disk, as the run finds it.
  std::vector<std::string> alike;
  std::error_code unread;
  const std::string name = listingname(a.dir, alike, unread);
  listpath_ = a.dir + (name.empty() ? std::string(kListingName) : name);
  // An ordinary pass appends to deathrow's listing: more than one there ends it too.
  // Its names are read once, as the run reads them.
  if (!drnamed_) {
    drnamed_ = true;
    drname_ = listingname(c_.deathrowdir, dralike_, unread);
  }
  std::string where = name.empty() ? a.dir : "";
  if (where.empty() && !a.deathrow && drname_.empty()) {
    where = c_.deathrowdir;
    alike = dralike_;
  }
  if (!where.empty()) {
    platform::say(fillin(kAlike, where, saidnames(alike)));
    warned_ = true;
    return false;
  }
  const std::string& listpath = listpath_;
  platform::file f;
  platform::fileinfo info;
  std::error_code ec = platform::openfile(listpath, platform::openmode::readplain, f);
  if (!ec) ec = platform::statfile(f, info);
  // Deathrow's listing is created by the first ordinary pass that moves nothing yet.
  const bool made = a.deathrow && deathrowmade_ && ec == std::errc::no_such_file_or_directory;
  if (!made && (ec || !info.regular)) {
    platform::say(fillin(kNotFound, listpath));
    warned_ = true;
    return false;
  }
  std::vector<std::string> names;
  if (!a.deathrow && platform::listdir(c_.deathrowdir, names)) {
    platform::say(fillin(kNotFound, c_.deathrowdir + kListingName));
    warned_ = true;
    return false;
  }
  if (!a.deathrow && !foreseeleft(a.dir)) return false;
  if (!a.deathrow) deathrowmade_ = true;
  bytes.clear();
  if (made) bytes = platform::dostext(markerline());
  if (!made && !rewritten(a.dir, bytes)) readerror = platform::readall(f, bytes);
  if (a.deathrow) bytes = withappended(std::move(bytes), view_.appended);
  return true;
}

void foreseenboard::fail(failure_t why, const std::string& path, const std::string& reason) {
  warned_ = true;
  sayfailure({kUnreadable, kLookError}, why, path, reason);
}

void foreseenboard::lookedup(const area_t& a, const listing_t& l, const entries_t& es) {
  // An area nothing in which is managed yet, and files no line names.
  if (!a.deathrow && !l.marked) {
    platform::say(fillin(kUnmanaged, listpath_));
    warned_ = true;
    std::size_t line = 0;
    std::string name;
    std::error_code error;
    entries_t found;
    if (adoptat(l.head, a.dir, c_, view_, line, name, error, nullptr, &found)) {
      platform::say(fillin(kAdopt, std::to_string(line) + ": <" + name + " ...>"));
      platform::say(otherbraces(found, c_, listpath_));
    } else if (error) {
      platform::say(fillin(kLookError, name, error.message()));
    }
  } else if (!a.deathrow) {
    platform::say(otherbraces(es, c_, listpath_));
  }
  std::int64_t strays = 0, straykb = 0;
  unlisted(a.dir, es, view_, strays, straykb);
  if (strays > 0) {
    platform::say(fillin(kUnlisted, std::to_string(strays), std::to_string(straykb)));
  }
  saydropped(es, {kMissing, kDuplicate, kReserved});
}

void foreseenboard::stamp(entries_t& es, const area_t& a) {
  if (c_.touchdate != 1) return;
  const std::int64_t now = platform::now();
  std::string path;
  for (std::size_t i = 0; i < es.count; ++i) {
    fl_t& e = es.at[i];
    if (!e.recent) continue;
    e.mtime = now;
    // A later pass that looks at the file, in deathrow say, sees it stamped.
    if (whereis(view_, a.dir, e.diskname, path)) view_.stamps.emplace_back(path, now);
  }
}

bool foreseenboard::transfer(const fl_t& e, const area_t& a) {
  if (a.deathrow) {
    platform::say(fillin(kKill, e.name));
    return true;
  }
  std::string from;
  whereis(view_, a.dir, e.diskname, from);
  if (movefails(view_, from, c_.deathrowdir, e.diskname)) {
    // The run will fail here, every night until the sysop acts: a warning.
    platform::say(fillin(kMoveFails, e.name));
    warned_ = true;
    return false;
  }
  platform::say(fillin(kMove, e.name));
  // Deathrow's listing as the run's move would find it; its moves only append to it.
  // A listing not there yet is made holding the marker line.
  std::string base;
  if (!listing(c_.deathrowdir, base)) base = platform::dostext(markerline());
  const std::string text = withappended(std::move(base), view_.appended);
  const std::string_view kept = std::string_view(text).substr(0, platform::textend(text));
  const std::string block = deathrowblock(e, platform::lineendof(kept));
  // The same rules as the run's: a block already last is not appended again, and
  // an identical copy already listed there gets no second line.
  const bool listed = nametaken(view_, c_.deathrowdir, e.diskname) && listsname(kept, e.diskname);
  if (!endswithblock(kept, block) && !listed) view_.appended += block;
  view_.arrived.push_back(boardview_t::arrival_t{c_.deathrowdir, e.diskname, from});
  return true;
}

void foreseenboard::stillover(std::int64_t over, std::int64_t maxkill) {
  platform::say(fillin(kStillOver, std::to_string(over), std::to_string(maxkill)));
}

bool foreseenboard::place(const area_t& a, const made_t& made, std::string bytes) {
  printplan(made, a.limit);
  view_.listings.emplace_back(a.dir, std::move(bytes));
  // Deathrow's pass took in the lines appended so far.
  if (a.deathrow) view_.appended.clear();
  return true;
}
