// The pass over one area as a row of phases, the same on every file system.
#include "areas/pass.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "areas/act/transfer.h"
#include "areas/behind.h"
#include "areas/lookup/filedate.h"
#include "areas/lookup/samedirectory.h"
#include "areas/read/listingname.h"
#include "areas/write/newlisting.h"
#include "areas/write/placement.h"
#include "areas/write/replace.h"

namespace {

// The files a pass keeps open: its directory, its listing, the temporary file of the
// new one, and for an ordinary area deathrow's listing.
struct openfiles {
  vfs::dirhandle own;                   // the area's directory, held for the pass
  const vfs::dirhandle* dir = nullptr;  // `own`, or in deathrow's pass the run's
  std::string name;                     // the listing's name on disk: FILES.BBS in any case
  std::string listpath;                 // the listing's path as the pass found it
  vfs::file listing;
  vfs::file temp;
  bool temped = false;      // the temporary file was made, beside the listing
  bool settled = false;     // what a rescue left was settled: a name changed
  platform::fileinfo read;  // the listing as it was read
  appendlisting appendto;   // deathrow's listing, its culled lines appended to it
};

// Ends a pass that will not replace its listing: the temporary file goes.
void droptemp(openfiles& files) {
  if (!files.temped) return;
  files.temped = false;
  files.temp = vfs::file();
  vfs::removein(*files.dir, kTempName);
}

// Holds deathrow's directory for the whole run, and finds its listing's name once:
// the passes append to it. Where it cannot be held, its names are reached by path,
// and the passes say what fails.
void holddeathrow(const config_t& c, board_t& b) {
  if (b.held) return;
  b.held = true;
  b.fs.opendir(c.deathrowdir, b.deathrow);
  std::error_code unread;
  b.drname = listingname(b.deathrow, b.dralike, unread);
}

// Opens the pass's files in its held directory, saying so; false, having said why,
// when the pass does not start.
bool openall(const area_t& a, board_t& b, openfiles& files, const std::string& known) {
  teller_t& tell = b.tell;
  std::error_code ec;
  files.dir = a.deathrow ? &b.deathrow : &files.own;
  if (!a.deathrow) ec = b.fs.opendir(a.dir, files.own);
  if (ec == std::errc::no_such_file_or_directory) {
    tell.notopened(openfail_t::nodirectory, a.dir, "");
    return false;
  }
  // The listing under the name it has on disk: FILES.BBS in any case.
  std::vector<std::string> alike;
  std::error_code unread;
  // The name the look-ahead found reading the directory moments ago spares the pass
  // reading it again, while it is still a plain file's.
  platform::fileinfo info;
  if (ec) {
    files.name = kListingName;
  } else if (!known.empty() && !vfs::statat(*files.dir, known, info) && info.regular) {
    files.name = known;
  } else {
    files.name = listingname(*files.dir, alike, unread);
  }
  files.listpath = a.dir + (files.name.empty() ? std::string(kListingName) : files.name);
  tell.opening(files.listpath);
  if (!ec && files.name.empty()) {
    tell.notopened(openfail_t::alike, a.dir, saidnames(alike));
    return false;
  }
  if (!ec) ec = unread;
  if (!ec) ec = vfs::openin(*files.dir, files.name, platform::openmode::readwrite, files.listing);
  // A listing with another name may be any file of the machine: never read into one.
  if (!ec) ec = onename(*files.dir, files.name, files.listing);
  if (ec) {
    // Not found only when it is not there; otherwise why.
    const bool plain = vfs::statat(*files.dir, files.name, info) || info.regular;
    tell.notopened(ec == std::errc::no_such_file_or_directory ? openfail_t::notfound
                   : plain                                    ? openfail_t::cannotopen
                                                              : openfail_t::notplain,
                   files.listpath, ec.message());
    return false;
  }
  tell.reading();
  // What a rescue from another file system left half-way is settled before the
  // look-up, which then finds the rescued file under its name.
  if (!a.deathrow && !settleleft(*files.dir, b.deathrow, tell, files.settled)) return false;
  // A leftover of an earlier run goes first; the new listing is made only under a
  // name no one holds, so a link or pipe put there is never written through.
  vfs::removein(*files.dir, kTempName);
  if ((ec = vfs::openin(*files.dir, kTempName, platform::openmode::create, files.temp))) {
    tell.notopened(openfail_t::temp, a.dir + kTempName, ec.message());
    return false;
  }
  files.temped = true;
  if (a.deathrow) return true;
  if (b.drname.empty()) {
    tell.notopened(openfail_t::deathrowalike, b.deathrow.path, saidnames(b.dralike));
  } else if ((ec = openappend(b.deathrow, b.drname, files.appendto, true))) {
    tell.notopened(openfail_t::deathrowlisting, b.deathrow.path + b.drname, ec.message());
  } else {
    return true;
  }
  droptemp(files);
  return false;
}

// How often a listing whose text stops mid-line is read again, a moment apart.
constexpr int kCutTries = 3;

// Whether a listing's text stops inside a line: what one caught half rewritten by
// the board software looks like (a sysop's editor may leave it so too).
bool cutmidline(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, platform::textend(bytes));
  return !text.empty() && text.back() != '\n' && text.back() != '\r';
}

// The listing as it stands whole: one the board software rewrites meanwhile is read
// again, never taken half-read; one that stops mid-line, again after a moment, in
// case the board software paused half-way.
std::error_code readlisting(const vfs::file& f, std::string& bytes, platform::fileinfo& info) {
  std::error_code ec = vfs::readsettled(f, bytes, &info);
  for (int k = 1; !ec && k <= kCutTries && cutmidline(bytes); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * k));
    ec = vfs::readsettled(f, bytes, &info);
  }
  return ec;
}

// New uploads get the current date; a stamp that does not take leaves the old one.
// Only the file looked up is stamped, and only while it has no other name: a second
// name may be another user's file.
void stampuploads(entries_t& es, const vfs::dirhandle& dir, const config_t& c) {
  if (c.touchdate != 1) return;
  platform::fileinfo info;
  for (std::size_t i = 0; i < es.count; ++i) {
    entry_t& e = es.at[i];
    if (!e.recent || recheck(dir, e, info) != stillthere_t::same || info.links > 1) continue;
    const std::string name(e.diskname());
    if (!touchdate(dir, name) && !vfs::statat(dir, name, info)) {
      e.mtime = info.mtime;
      e.bytes = info.length;
    }
  }
}

// Writes the new listing to the temporary file, a piece at a time in the line ends
// `style`, and hands it on to be put in place: behind the pass where the run has
// threads for that, or else here and now. False when it is known not to be in
// place.
bool putinplace(const area_t& a, const listingparts_t& made, std::string& bytes,
                platform::lineend style, openfiles& files, board_t& b) {
  placement_t p;
  listingout out;
  out.sink = [&files, &p](std::string_view piece) {
    p.made.add(piece);
    return vfs::writebytes(files.temp, piece);
  };
  p.written = writenewlisting(out, made.listing, made.entries, made.order, made.plan.stats,
                              a.limitkb, a.deathrow, style);
  // Every line appended to deathrow's listing is flushed before this one goes in.
  vfs::closefile(files.appendto.f);
  b.tell.written(a, made);
  p.dir = a.deathrow ? files.dir : nullptr;
  if (!a.deathrow) p.own = std::move(files.own);
  p.name = files.name;
  p.path = files.listpath;
  p.listing = std::move(files.listing);
  p.temp = std::move(files.temp);
  files.temped = false;
  p.seen = std::move(bytes);
  p.read = files.read;
  if (!a.deathrow && b.behind != nullptr && b.behind->post(a, p)) return true;
  place(p);
  return tellplaced(a, p, b.tell);
}

// Ends a pass after its listing was opened, saying why: the board as it was.
bool endearly(openfiles& files, teller_t& tell, failure_t why, const std::string& path,
              const std::string& reason) {
  tell.failed(why, path, reason);
  droptemp(files);
  return false;
}

bool phases(const area_t& a, const config_t& c, board_t& b, openfiles& files, areastats_t& totals) {
  teller_t& tell = b.tell;
  holddeathrow(c, b);
  // The look-ahead's look-ups of this area, made before the pass began on it; none
  // once the pass itself has changed a name there.
  // Where it gave none, its threads share the pass's own look-ups.
  lookedahead_t handed;
  const bool ahead = b.ahead != nullptr && &b.ahead->on() == &b.fs;
  if (ahead && !a.deathrow) handed = b.ahead->take(b.aheadat);
  if (!openall(a, b, files, handed.listing)) return false;
  if (files.settled) handed.forget();
  // Read, look up, stamp and age: the area's entries with their files' facts.
  std::string bytes;
  const std::error_code readerror = readlisting(files.listing, bytes, files.read);
  listing_t listing;
  entries_t& es = b.entries;
  failure_t why{};
  if (!readentries(bytes, readerror, a.deathrow, *files.dir, c, listing, es, why,
                   handed.none() ? nullptr : &handed,
                   ahead && handed.none() ? &b.ahead->sharing() : nullptr)) {
    switch (why) {
      case failure_t::unreadable:
        return endearly(files, tell, why, files.listpath, listing.error.message());
      case failure_t::lookup:
        return endearly(files, tell, why, a.dir + es.failed, es.error.message());
      case failure_t::memory:
        return endearly(files, tell, why, "", "");
    }
  }
  tell.lookedup(a, listing, es, *files.dir);
  // The records of the lines read are done with: the entries view the bytes.
  std::vector<line_t>().swap(listing.lines);
  stampuploads(es, *files.dir, c);
  areastats_t stats;
  ageentries(es, c, stats);

  // Decide, act and settle.
  tell.analyzing(stats);
  plan_t plan;
  // RULES.AC's rules speak in the areas, never in deathrow.
  ruling_t ruling;
  if (!a.deathrow && !c.rules.empty()) ruling = rulings(es, c.rules, a.at);
  decide(es, stats, a.limitkb, c.maxkill, a.deathrow, plan, a.deathrow ? b.arrivedkb : 0, &ruling);
  if (!a.deathrow && !c.rules.empty()) tell.ruled(es, plan, c.rules);
  std::vector<left_t> done;
  bool failed = false;
  for (std::uint32_t i : plan.leaving) {
    const move_t how = a.deathrow
                           ? killfile(es.at[i], b.deathrow, tell)
                           : movefile(es.at[i], *files.dir, b.deathrow, files.appendto, tell);
    done.push_back(how == move_t::done   ? left_t::left
                   : how == move_t::gone ? left_t::gone
                                         : left_t::stayed);
    failed = failed || movefailed(how);
    if (how == move_t::done && !a.deathrow) b.arrivedkb = satadd(b.arrivedkb, es.at[i].kilobytes());
  }
  // A cull stopped by maxkill, not by the limit: said once, after the transfers.
  if (a.limitkb > 0 && plan.stats.size > a.limitkb) {
    tell.stillover(satsub(plan.stats.size, a.limitkb), c.maxkill, a.deathrow ? b.arrivedkb : -1);
  }
  settle(es, done, a.deathrow, plan);
  const bool resort = resorts(plan, c);
  const std::string listingname = files.name.empty() ? std::string(kListingName) : files.name;
  if (resort) tell.sorting(listingname, false);
  const std::vector<std::uint32_t> order = writeorder(es, plan, c);
  if (resort) tell.sorting(listingname, true);

  // Write, in the listing's own line ends.
  const bool placed = putinplace(a, listingparts_t{listing, es, plan, order}, bytes,
                                 platform::fileends(bytes), files, b);
  addtotals(totals, plan.stats, a.deathrow);
  return placed && !failed;
}

}  // namespace

bool runarea(const area_t& a, const config_t& c, board_t& board, areastats_t& totals) {
  board.tell.heading(a);
  // Memory running out anywhere in the pass ends this pass alone: the board is left
  // as it was, and the other areas and the report go on.
  openfiles files;
  try {
    return phases(a, c, board, files, totals);
  } catch (const std::bad_alloc&) {
    return endearly(files, board.tell, failure_t::memory, "", "");
  }
}

std::vector<std::string> aheadof(const config_t& c) { return c.areadirs; }

bool runareas(const config_t& c, board_t& board, areastats_t& totals) {
  bool clean = true;
  std::size_t n = 0;
  // A directory configured again has its first pass's listing in place before its
  // next pass reads it; deathrow's pass begins once every area's is in place.
  const std::vector<bool> again =
      board.behind != nullptr ? seenbefore(c.areadirs) : std::vector<bool>();
  for (const area_t& a : areasof(c)) {
    if (board.behind != nullptr) {
      clean = board.behind->settle(a.deathrow || again[a.at]) && clean;
    }
    // Deathrow's pass comes last: the look-ahead is past every area by then.
    board.aheadat = a.deathrow ? c.areadirs.size() : n++;
    if (board.ahead) board.ahead->reached(board.aheadat);
    clean = runarea(a, c, board, totals) && clean;
  }
  if (board.behind != nullptr) clean = board.behind->settle(true) && clean;
  return clean;
}
