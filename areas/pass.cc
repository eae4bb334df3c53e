// The run's pass over one area: read its listing behind the preserved head, look up,
// stamp and age every listed file, decide the cull, hand the culled files over,
// write the new listing in the configured order, put it in place and add to the
// run totals.
#include <algorithm>
#include <new>

#include "areas/areas.h"

namespace {

constexpr char kHeading[] = "\n   *** %s ***\n";
constexpr char kOpening[] = "   opening <%s> - ";
constexpr char kNotFound[] = "<%s> file not found!!!\n";
constexpr char kCannotOpen[] = "<%s> cannot be opened: %s!!!\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kReading[] = "done\n   * reading:\n";
constexpr char kTempError[] = " error creating temporary file <AREACULL.$$$>\n";
constexpr char kDeathlogError[] = " error opening <%s>";
constexpr char kNoMemory[] = "memory allocation error: out of memory!\n";
constexpr char kMissing[] = "   missing <%s> - line skipped\n";
constexpr char kDuplicate[] = "   duplicate <%s> - line skipped\n";
constexpr char kReserved[] = "   reserved <%s> - line skipped\n";
constexpr char kLookError[] = "   <%s> cannot be looked at: %s - listing left as it was\n";
constexpr char kAnalyzing[] = "   * analyzing:\n";
constexpr char kSorting[] = "   sorting <FILES.BBS> - ";
constexpr char kSortDone[] = "done\n";
constexpr char kReadError[] = "   error reading <%s>: %s - listing left as it was\n";
constexpr char kWriteError[] = "   error writing <AREACULL.$$$>: %s - listing left as it was\n";
constexpr char kReplaceError[] = "   error replacing <%s>: %s - listing left as it was\n";
constexpr char kReplaceInPlace[] = "   error replacing <%s>: %s - the new listing is in place\n";
constexpr char kReplaceRestored[] =
    "   error replacing <%s>: %s - the old listing is back from FILES.BAK\n";
constexpr char kReplaceOther[] =
    "   error replacing <%s>: %s - it holds a listing put there meanwhile, left as it is\n";
constexpr char kReplaceNeither[] =
    "   error replacing <%s>: %s - it holds neither the old listing nor the new one\n";
constexpr char kChanged[] = "   <%s> changed while the pass ran - listing left as it was\n";
// How often a pass looks again for uploads appended while it wrote its listing.
constexpr int kChecks = 100;

// The files a pass keeps open: its listing, the temporary file of the new one, and
// for an ordinary area deathrow's listing.
struct openfiles {
  platform::file listing;
  platform::file temp;
  std::string temppath;  // beside the listing, so that one rename puts it in place
  deathlog log;
};

// Ends a pass that will not replace its listing: the temporary file goes.
void droptemp(openfiles& files) {
  files.temp = platform::file();
  platform::removefile(files.temppath);
}

// Opens the pass's files, saying so; false, with its message, when the pass ends.
bool openall(const std::string& listpath, const std::string& deathrowdir, bool deathrow,
             openfiles& files) {
  platform::say(fillin(kOpening, listpath));
  platform::fileinfo info;
  std::error_code ec = platform::openfile(listpath, platform::openmode::readwrite, files.listing);
  if (!ec) ec = platform::statfile(files.listing, info);
  if (ec || !info.regular) {
    // Not found only when it is not there; otherwise why.
    const bool plain = platform::statpath(listpath, info) || info.regular;
    platform::say(ec == std::errc::no_such_file_or_directory
                      ? fillin(kNotFound, listpath)
                      : fillin(kCannotOpen, listpath, ec && plain ? ec.message() : kNotPlain));
    return false;
  }
  platform::say(kReading);
  files.temppath =
      listpath.substr(0, listpath.size() - std::string_view(kListingName).size()) + kTempName;
  if (platform::openfile(files.temppath, platform::openmode::create, files.temp)) {
    platform::say(kTempError);
    return false;
  }
  const std::string logpath = deathrowdir + kListingName;
  if (!deathrow && opendeathlog(logpath, files.log)) {
    platform::say(fillin(kDeathlogError, logpath));
    droptemp(files);
    return false;
  }
  return true;
}

// New uploads get the current date; a stamp that does not take leaves the old one.
void stampuploads(entries_t& es, const std::string& dir, const config_t& c) {
  if (c.touchdate != 1) return;
  std::string path;
  platform::fileinfo info;
  for (std::size_t i = 0; i < es.count; ++i) {
    fl_t& e = es.at[i];
    if (!e.recent) continue;
    path.assign(dir).append(e.file);
    if (!touchdate(path) && !platform::statpath(path, info)) {
      e.mtime = info.mtime;
      e.length = info.length;
    }
  }
}

// The act phase: every culled file moved into deathrow or, in deathrow, deleted.
std::vector<bool> transfer(const entries_t& es, const plan_t& plan, const std::string& dir,
                           const config_t& c, bool deathrow, deathlog& log) {
  std::vector<bool> done;
  for (std::uint32_t i : plan.leaving) {
    const fl_t& e = es.at[i];
    done.push_back(deathrow ? killfile(e, c.deathrowdir) : movefile(e, dir, c.deathrowdir, log));
  }
  return done;
}

// Writes the new listing to the temporary file and puts it in place, or says why
// the old one stays. Uploads the board software appended meanwhile go behind the new
// uploads marker; a listing changed in any other way is left for the next run.
bool putinplace(const std::string& dir, const std::string& listpath, std::string bytes,
                std::string seen, openfiles& files) {
  std::error_code ec = platform::writebytes(files.temp, bytes);
  if (!ec) ec = platform::syncfile(files.temp);
  listingstate_t state = listingstate_t::same;
  std::string extra;
  for (int round = 0; !ec && round < kChecks; ++round) {
    if ((state = listingnow(listpath, seen, extra)) != listingstate_t::appended) break;
    ec = platform::writebytes(files.temp, extra);
    if (!ec) ec = platform::syncfile(files.temp);
    bytes += extra;
    seen += extra;
  }
  std::error_code closed = platform::closefile(files.temp);
  if (!ec) ec = closed;
  platform::closefile(files.listing);
  platform::closefile(files.log.f);
  if (ec) {
    platform::say(fillin(kWriteError, ec.message()));
    droptemp(files);
    return false;
  }
  if (state != listingstate_t::same) {
    platform::say(fillin(kChanged, listpath));
    droptemp(files);
    return false;
  }
  if (!(ec = replacelisting(dir, files.temppath))) return true;
  // Says what FILES.BBS holds now, made as good as it can be.
  const char* said = kReplaceError;
  switch (afterfailure(dir, seen, bytes)) {
    case afterfail_t::old:
      said = kReplaceError;
      break;
    case afterfail_t::fresh:
      said = kReplaceInPlace;
      break;
    case afterfail_t::restored:
      said = kReplaceRestored;
      break;
    case afterfail_t::other:
      said = kReplaceOther;
      break;
    case afterfail_t::neither:
      said = kReplaceNeither;
      break;
  }
  platform::say(fillin(said, listpath, ec.message()));
  return false;
}

// The pass from its opening to its listing put in place; false when something failed.
bool runpass(const std::string& dir, std::int64_t size, bool deathrow, openfiles& files) {
  const config_t& c = cfgdata;
  const std::string listpath = dir + kListingName;
  if (!openall(listpath, c.deathrowdir, deathrow, files)) return false;

  platform::textreader in;
  platform::readfrom(in, files.listing);
  listing_t listing;
  readlisting(in, deathrow, listing);
  if (listing.error) {
    platform::say(fillin(kReadError, listpath, listing.error.message()));
    droptemp(files);
    return false;
  }
  // Kept from pass to pass: entries reuse the room their strings already have.
  static entries_t es;
  if (!makeroom(listing, es)) {
    platform::say(kNoMemory);
    droptemp(files);
    return false;
  }
  lookup(listing, dir, c, boardview_t{}, es);
  if (es.error) {
    platform::say(fillin(kLookError, dir + es.failed, es.error.message()));
    droptemp(files);
    return false;
  }
  saydropped(es, {kMissing, kDuplicate, kReserved});
  stampuploads(es, dir, c);
  fbinfo_t stats;
  ageentries(es, c, stats);

  platform::say(kAnalyzing);
  plan_t plan;
  decide(es, stats, size, c.maxkill, deathrow, plan);
  const std::vector<bool> done = transfer(es, plan, dir, c, deathrow, files.log);
  settle(es, done, deathrow, plan);
  if (resorts(plan, c)) platform::say(kSorting);
  const std::vector<std::uint32_t> order = writeorder(es, plan, c);
  if (resorts(plan, c)) platform::say(kSortDone);

  // The lines read are done with once the carried ones are copied out; they go
  // before the new listing is made, to keep the pass's peak memory down.
  const carried_t carried = carrylines(listing, es.stop, deathrow);
  std::string().swap(listing.text);
  std::vector<line_t>().swap(listing.lines);
  std::string bytes = newlisting(listing, es, order, plan.stats, size, carried, deathrow);
  const bool placed = putinplace(dir, listpath, std::move(bytes), std::move(in.owned), files);
  addtotals(cfgdata.fb, plan.stats, deathrow);
  return placed && std::find(done.begin(), done.end(), false) == done.end();
}

}  // namespace

bool weedfiles(const std::string& dir, std::int64_t size) {
  const bool deathrow = &dir == &cfgdata.deathrowdir;
  platform::say(fillin(kHeading, dir));
  openfiles files;
  // Memory running out anywhere in the pass ends this pass alone: its listing stays
  // as it was, and the other areas and the report go on.
  try {
    return runpass(dir, size, deathrow, files);
  } catch (const std::bad_alloc&) {
    platform::say(kNoMemory);
    files.log.f = platform::file();
    files.listing = platform::file();
    if (!files.temppath.empty()) droptemp(files);
    return false;
  }
}
