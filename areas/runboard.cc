// The board itself, as a run's passes work on it: listings opened and replaced,
// uploads stamped, files moved into deathrow or deleted from it.
#include <algorithm>

#include "areas/listingname.h"
#include "areas/pass.h"

namespace {

constexpr char kOpening[] = "   opening <%s> - ";
constexpr char kNotFound[] = "<%s> file not found!!!\n";
constexpr char kCannotOpen[] = "<%s> cannot be opened: %s!!!\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kListingsAlike[] = "<%s> holds more than one listing: %s!!!\n";
constexpr char kDeathrowAlike[] = "more than one name there folds to FILES.BBS";
constexpr char kReading[] = "done\n   * reading:\n";
constexpr char kTempError[] = "   <%s> cannot be created: %s!!!\n";
constexpr char kDeathlogError[] = "   <%s> cannot be opened: %s!!!\n";
constexpr char kMissing[] = "   missing <%s> - line skipped\n";
constexpr char kDuplicate[] = "   duplicate <%s> - line skipped\n";
constexpr char kReserved[] = "   reserved <%s> - line skipped\n";
constexpr char kLookError[] = "   <%s> cannot be looked at: %s - listing left as it was\n";
constexpr char kAnalyzing[] = "   * analyzing:\n";
constexpr char kSorting[] = "   sorting <FILES.BBS> - ";
constexpr char kStillOver[] = "   still %sKb over its limit: maxkill (%s) stopped the cull\n";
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

// The files a pass keeps open: its directory, its listing, the temporary file of the
// new one, and for an ordinary area deathrow's listing.
struct openfiles {
  platform::dirhandle own;                   // the area's directory, held for the pass
  const platform::dirhandle* dir = nullptr;  // `own`, or in deathrow's pass the run's
  std::string name;                          // the listing's name on disk: FILES.BBS in any case
  platform::file listing;
  platform::file temp;
  std::string temppath;  // beside the listing, so that one rename puts it in place
  deathrowlisting log;
};

// Ends a pass that will not replace its listing: the temporary file goes.
void droptemp(openfiles& files) {
  if (files.temppath.empty()) return;
  files.temp = platform::file();
  platform::removein(*files.dir, kTempName);
}

// Opens the pass's files in its held directory, saying so; false, with its message,
// when the pass ends. `listpath` receives the listing's path as it is on disk.
bool openall(const std::string& dir, const platform::dirhandle& deathrow, const std::string& drname,
             bool indeathrow, openfiles& files, std::string& listpath) {
  std::error_code ec;
  files.dir = indeathrow ? &deathrow : &files.own;
  if (!indeathrow) ec = platform::opendirectory(dir, files.own);
  // The listing under the name it has on disk: FILES.BBS in any case.
  std::vector<std::string> alike;
  std::error_code unread;
  files.name = ec ? std::string(kListingName) : listingname(*files.dir, alike, unread);
  listpath = dir + (files.name.empty() ? std::string(kListingName) : files.name);
  platform::say(fillin(kOpening, listpath));
  if (!ec && files.name.empty()) {
    platform::say(fillin(kListingsAlike, dir, saidnames(alike)));
    return false;
  }
  if (!ec) ec = unread;
  if (!ec)
    ec = platform::openin(*files.dir, files.name, platform::openmode::readwrite, files.listing);
  if (ec) {
    // Not found only when it is not there; otherwise why.
    platform::fileinfo info;
    const bool plain = platform::statat(*files.dir, files.name, info) || info.regular;
    platform::say(ec == std::errc::no_such_file_or_directory
                      ? fillin(kNotFound, listpath)
                      : fillin(kCannotOpen, listpath, plain ? ec.message() : kNotPlain));
    return false;
  }
  platform::say(kReading);
  // What a rescue from another file system left half-way is settled before the
  // look-up, which then finds the rescued file under its name.
  if (!indeathrow && !settleleft(*files.dir, deathrow.path)) return false;
  // A leftover of an earlier run goes first; the new listing is made only under a
  // name no one holds, so a link or pipe put there is never written through.
  const std::string temppath = dir + kTempName;
  platform::removein(*files.dir, kTempName);
  if ((ec = platform::openin(*files.dir, kTempName, platform::openmode::create, files.temp))) {
    platform::say(fillin(kTempError, temppath, ec.message()));
    return false;
  }
  files.temppath = temppath;
  if (indeathrow) return true;
  std::string why = kDeathrowAlike;
  if (!drname.empty()) {
    ec = opendeathrowlisting(deathrow, drname, files.log, true);
    why = ec ? ec.message() : "";
  }
  if (!why.empty()) {
    platform::say(
        fillin(kDeathlogError, deathrow.path + (drname.empty() ? kListingName : drname), why));
    droptemp(files);
    return false;
  }
  return true;
}

// New uploads get the current date; a stamp that does not take leaves the old one.
void stampuploads(entries_t& es, const platform::dirhandle& dir, const config_t& c) {
  if (c.touchdate != 1) return;
  platform::fileinfo info;
  for (std::size_t i = 0; i < es.count; ++i) {
    fl_t& e = es.at[i];
    if (!e.recent) continue;
    if (!touchdate(dir, e.diskname) && !platform::statat(dir, e.diskname, info)) {
      e.mtime = info.mtime;
      e.bytes = info.length;
    }
  }
}

// Writes the new listing to the temporary file and puts it in place, or says why
// the old one stays. Uploads the board software appended meanwhile go behind the new
// uploads marker; a listing changed in any other way is left for the next run.
bool putinplace(const std::string& listpath, std::string bytes, std::string& seen,
                openfiles& files) {
  std::error_code ec = platform::writebytes(files.temp, bytes);
  if (!ec) ec = platform::syncfile(files.temp);
  listingstate_t state = listingstate_t::same;
  std::string extra;
  for (int round = 0; !ec && round < kChecks; ++round) {
    if ((state = listingnow(*files.dir, files.name, seen, extra)) != listingstate_t::appended) {
      break;
    }
    const std::string lines = carried(extra, seen);
    ec = platform::writebytes(files.temp, lines);
    if (!ec) ec = platform::syncfile(files.temp);
    bytes += lines;
    seen += extra;
  }
  std::string notowned;
  platform::fileinfo was;
  if (!ec) ec = platform::statfile(files.listing, was);
  if (!ec) ec = keepowners(files.temp, was, listpath, notowned);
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
  if (!(ec = replacelisting(*files.dir, files.name))) {
    platform::say(notowned);
    platform::say(carrylate(*files.dir, files.name, seen));
    return true;
  }
  // Says what FILES.BBS holds now, made as good as it can be.
  const char* said = kReplaceError;
  switch (afterfailure(*files.dir, files.name, seen, bytes)) {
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

// The board itself, for one pass after another.
class realboard_t : public board_t {
 public:
  explicit realboard_t(const config_t& c) : c_(c) {}

  bool open(const area_t& a, std::string& bytes, std::error_code& readerror) override {
    // Deathrow's directory is held for the whole run; where it cannot be, its names
    // are reached by path, and the passes say what fails.
    // Its listing's name is found once too: the passes append to it.
    if (!deathrowheld_) {
      deathrowheld_ = true;
      platform::opendirectory(c_.deathrowdir, deathrow_);
      deathrow_.path = c_.deathrowdir;
      std::vector<std::string> alike;
      std::error_code unread;
      drname_ = listingname(deathrow_, alike, unread);
    }
    files_ = openfiles();
    if (!openall(a.dir, deathrow_, drname_, a.deathrow, files_, listpath_)) return false;
    readerror = platform::readall(files_.listing, bytes);
    return true;
  }

  const boardview_t& view() const override { return view_; }

  std::string listingpath(const area_t&) const override { return listpath_; }

  void fail(failure_t why, const std::string& path, const std::string& reason) override {
    sayfailure({kReadError, kLookError}, why, path, reason);
    files_.log.f = platform::file();
    files_.listing = platform::file();
    if (!files_.temppath.empty()) droptemp(files_);
  }

  void lookedup(const area_t&, const listing_t&, const entries_t& es) override {
    saydropped(es, {kMissing, kDuplicate, kReserved});
  }

  const platform::dirhandle* held() const override { return files_.dir; }

  void stamp(entries_t& es, const area_t&) override { stampuploads(es, *files_.dir, c_); }

  void analyzing() override { platform::say(kAnalyzing); }

  bool transfer(const fl_t& e, const area_t& a) override {
    return a.deathrow ? killfile(e, deathrow_) : movefile(e, *files_.dir, deathrow_, files_.log);
  }

  void stillover(std::int64_t over, std::int64_t maxkill) override {
    platform::say(fillin(kStillOver, std::to_string(over), std::to_string(maxkill)));
  }

  void sorting(bool done) override { platform::say(done ? kSortDone : kSorting); }

  bool place(const area_t&, const made_t& made, std::string bytes) override {
    return putinplace(listpath_, std::move(bytes), made.seen, files_);
  }

 private:
  const config_t& c_;
  const boardview_t view_;  // a run's passes see the board itself
  platform::dirhandle deathrow_;
  std::string drname_;  // deathrow's listing on disk; empty: more than one
  bool deathrowheld_ = false;
  openfiles files_;
  std::string listpath_;
};

}  // namespace

std::unique_ptr<board_t> realboard(const config_t& c) { return std::make_unique<realboard_t>(c); }
