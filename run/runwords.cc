// The run's words.
#include "run/runwords.h"

#include "areas/act/leftcopy.h"

namespace {

// Texts ending in " - " or " -" leave the line open for a later call to finish: kOpening for
// kReading or a failure, kMoving and kKilling for what moved() says, kSorting for kSortDone. Those
// that finish a line have no indent; those with three leading spaces begin one. Changing an indent
// or a line break in one half breaks the other.
constexpr char kHeading[] = "\n   *** %s ***\n";
constexpr char kNoMemory[] = "   memory allocation error: out of memory!\n";
constexpr char kOpening[] = "   opening <%s> - ";
constexpr char kNotFound[] = "<%s> file not found!!!\n";
constexpr char kNoDirectory[] = "   <%s> directory not found!!!\n";
constexpr char kCannotOpen[] = "<%s> cannot be opened: %s!!!\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kListingsAlike[] = "<%s> holds more than one listing: %s!!!\n";
constexpr char kDeathrowAlike[] = "more than one name there folds to FILES.BBS";
// Finishes the line kOpening left open, then starts the heading under which dropped lines are
// told.
constexpr char kReading[] = "done\n   * reading:\n";
constexpr char kTempError[] = "   <%s> cannot be created: %s!!!\n";
constexpr char kDeathlogError[] = "   <%s> cannot be opened: %s!!!\n";
constexpr char kPutBack[] = "   <%s> put in place from <AREACULL.MV$>, where a rescue stopped\n";
constexpr char kNotPutBack[] =
    "   <%s> cannot be put in place from <AREACULL.MV$>: %s - listing left as it was\n";
constexpr char kCopyTaken[] =
    "   <%s> holds a rescued <%s>, but the area has that name by now - listing left as it "
    "was\n";
constexpr char kLeftUnreadable[] = "   <%s> cannot be looked at: %s - listing left as it was\n";
constexpr char kReadError[] = "   error reading <%s>: %s - listing left as it was\n";
constexpr char kLookError[] = "   <%s> cannot be looked at: %s - listing left as it was\n";
constexpr char kMissing[] = "   missing <%s> - line skipped\n";
constexpr char kDuplicate[] = "   duplicate <%s> - line skipped\n";
constexpr char kReserved[] = "   reserved <%s> - line skipped\n";
constexpr char kReupload[] = "   re-upload <%s> - earlier line replaced\n";
constexpr char kAnalyzing[] = "   * analyzing:\n";
constexpr char kMoving[] = "   moving file <%s> - ";
constexpr char kMoveDone[] = "done\n";
constexpr char kRenameError[] = "error renaming: %s!\n";
constexpr char kNameHeld[] = "deathrow already holds <%s>!\n";
constexpr char kHeldUnread[] = "error reading <%s>: %s!\n";
constexpr char kAppendError[] = "error writing <%s>: %s!\n";
// The reason fills the first mark and the path the second, the reverse of the other texts here
// that take both.
constexpr char kCopyLeft[] =
    "error renaming: %s! <%s> is the whole file: the next run puts it in place\n";
constexpr char kChangedSince[] = "   <%s> changed since it was looked up - left where it is\n";
constexpr char kDrift[] =
    "   <%s> is dated %s seconds off its original: its file system keeps no finer date\n";
constexpr char kKilling[] = "   killing file <%s> -";
constexpr char kKillDone[] = "done.\n";
constexpr char kKillError[] = "error killing file: %s.\n";
constexpr char kStillOver[] = "   still %sKb over its limit: maxkill (%s) stopped the cull\n";
// Three marks, in the order excess, arrived, maxkill; stillovertext() fills them in two steps.
constexpr char kStillOverDeathrow[] =
    "   still %sKb over its limit: it deleted as much as arrived tonight (%sKb) and maxkill (%s) "
    "files more\n";
constexpr char kSorting[] = "   sorting <%s> - ";
constexpr char kSortDone[] = "done\n";
constexpr char kWriteError[] = "   error writing <AREACULL.$$$>: %s - listing left as it was\n";
constexpr char kChanged[] = "   <%s> changed while the pass ran - listing left as it was\n";
// This and the four texts below take the same two marks, path then reason, so placed() can fill
// whichever it chose with one call.
constexpr char kReplaceError[] = "   error replacing <%s>: %s - listing left as it was\n";
constexpr char kReplaceInPlace[] = "   error replacing <%s>: %s - the new listing is in place\n";
constexpr char kReplaceRestored[] =
    "   error replacing <%s>: %s - the old listing is back from FILES.BAK\n";
constexpr char kReplaceOther[] =
    "   error replacing <%s>: %s - it holds a listing put there meanwhile, left as it is\n";
constexpr char kReplaceNeither[] =
    "   error replacing <%s>: %s - it holds neither the old listing nor the new one\n";

}  // namespace

void sayheading(const area_t& a) { platform::say(fillin(kHeading, a.dir)); }

void saynomemory() { platform::say(kNoMemory); }

// The caller brings the texts, so each of the four must have exactly one mark, for the dropped
// name. One line is said for each dropped entry, in the order of es.dropped.
void saydropped(const entries_t& es, const droppedwords_t& words) {
  for (const dropped_t& d : es.dropped) {
    // Starting from the missing text means `said` is never unset, and the missing case has only to
    // break.
    const char* said = words.missing;
    switch (d.reason) {
      case dropped_t::why::missing:
        break;
      case dropped_t::why::duplicate:
        said = words.duplicate;
        break;
      case dropped_t::why::reserved:
        said = words.reserved;
        break;
      case dropped_t::why::reupload:
        said = words.reupload;
        break;
    }
    platform::say(fillin(said, d.name));
  }
}

void runwords::heading(const area_t& a) { sayheading(a); }

void runwords::opening(const std::string& path) { platform::say(fillin(kOpening, path)); }

void runwords::reading() { platform::say(kReading); }

// Four of these finish the line opening() left open: alike, notfound, cannotopen and notplain. The
// rest have texts that begin a line of their own. `detail` is used only where the text has a
// second mark and no fixed phrase fills it.
void runwords::notopened(openfail_t why, const std::string& path, const std::string& detail) {
  switch (why) {
    case openfail_t::alike:
      platform::say(fillin(kListingsAlike, path, detail));
      break;
    case openfail_t::nodirectory:
      platform::say(fillin(kNoDirectory, path));
      break;
    case openfail_t::notfound:
      platform::say(fillin(kNotFound, path));
      break;
    case openfail_t::cannotopen:
      platform::say(fillin(kCannotOpen, path, detail));
      break;
    case openfail_t::notplain:
      platform::say(fillin(kCannotOpen, path, kNotPlain));
      break;
    case openfail_t::temp:
      platform::say(fillin(kTempError, path, detail));
      break;
    case openfail_t::deathrowalike:
      // Here `path` is a directory, and the listing's name is added with nothing between, so it
      // must end in its separator. In the case below it is printed as given.
      platform::say(fillin(kDeathlogError, path + kListingName, kDeathrowAlike));
      break;
    case openfail_t::deathrowlisting:
      platform::say(fillin(kDeathlogError, path, detail));
      break;
  }
}

// Says how a copy left by a stopped rescue was dealt with. Any outcome but the three tested prints
// nothing, so it may be called when there was no such copy.
void runwords::settled(leftcopy_t how, const std::string& path, const std::string& name,
                       const std::error_code& ec) {
  if (how == leftcopy_t::whole) {
    // A whole copy can still fail to be put in place: `ec` tells the two apart, and only with an
    // error is the listing said to be left as it was.
    platform::say(ec ? fillin(kNotPutBack, path, ec.message()) : fillin(kPutBack, path));
  } else if (how == leftcopy_t::taken) {
    platform::say(fillin(kCopyTaken, path, name));
  } else if (how == leftcopy_t::unreadable) {
    platform::say(fillin(kLeftUnreadable, path, ec.message()));
  }
}

// Running out of memory has nothing to do with one path, so path and reason are dropped for it. Of
// the others, only `unreadable` is called a read error; each remaining failure is told as a failed
// look.
void runwords::failed(failure_t why, const std::string& path, const std::string& reason) {
  if (why == failure_t::memory) {
    saynomemory();
    return;
  }
  platform::say(fillin(why == failure_t::unreadable ? kReadError : kLookError, path, reason));
}

void runwords::lookedup(const area_t&, const listing_t&, const entries_t& es,
                        const vfs::dirhandle&) {
  // The braces go by position: missing, duplicate, reserved, re-upload. Swapping two would still
  // compile and give the wrong reason for a dropped line.
  saydropped(es, {kMissing, kDuplicate, kReserved, kReupload});
}

void runwords::analyzing(const areastats_t&) { platform::say(kAnalyzing); }

// Leaves the line open: moved() must follow with the same `kill`, or the ending will not fit the
// beginning.
void runwords::moving(const entry_t& e, bool kill) {
  platform::say(fillin(kill ? kKilling : kMoving, e.name()));
}

// The order of the tests matters. A file that is gone or changed is told the same way for a move
// and a kill, so both are tested before `kill`; a kill then has only two endings, so it leaves
// before the switch over a move's failures.
void runwords::moved(const entry_t& e, bool kill, move_t how, const std::string& path,
                     const std::string& reason) {
  // Told before the transfer began: lines of their own.
  if (how == move_t::gone) {
    platform::say(fillin(kMissing, e.name()));
    return;
  }
  if (how == move_t::other) {
    platform::say(fillin(kChangedSince, path));
    return;
  }
  if (kill) {
    // Whatever went wrong with a kill is told by its reason alone; `how` matters only for being
    // done or not.
    platform::say(how == move_t::done ? std::string(kKillDone) : fillin(kKillError, reason));
    return;
  }
  switch (how) {
    case move_t::done:
      platform::say(kMoveDone);
      break;
    case move_t::nameheld:
      platform::say(fillin(kNameHeld, path));
      break;
    case move_t::unreadable:
      platform::say(fillin(kHeldUnread, path, reason));
      break;
    case move_t::appendfailed:
      platform::say(fillin(kAppendError, path, reason));
      break;
    case move_t::renamefailed:
      platform::say(fillin(kRenameError, reason));
      break;
    case move_t::noted:
      platform::say(fillin(kCopyLeft, reason, path));
      break;
    // Already told above; named here so that the switch covers them, and nothing is said twice.
    case move_t::gone:
    case move_t::other:
      break;
  }
}

void runwords::drifted(const std::string& path, std::int64_t seconds) {
  platform::say(fillin(kDrift, path, std::to_string(seconds)));
}

// A negative `arrivedkb` means the area text, which has no arrival figure; zero is a real amount
// and picks deathrow's. With 120 over, maxkill 5 and -1, runwords' text reads "still 120Kb over
// its limit: maxkill (5) stopped the cull".
std::string stillovertext(const char* area, const char* deathrow, std::int64_t over,
                          std::int64_t maxkill, std::int64_t arrivedkb) {
  if (arrivedkb < 0) return fillin(area, std::to_string(over), std::to_string(maxkill));
  // The inner call fills the first two marks and leaves the third for the outer one. With 120, 300
  // and 5, the inner gives "120Kb" and "(300Kb)", the outer "maxkill (5)". Both values filled
  // first are plain numbers, so they cannot bring in a mark of their own.
  return fillin(fillin(deathrow, std::to_string(over), std::to_string(arrivedkb)),
                std::to_string(maxkill));
}

void runwords::stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) {
  platform::say(stillovertext(kStillOver, kStillOverDeathrow, over, maxkill, arrivedkb));
}

// Meant to be called twice: first with `done` false to open the line, then with true to end it,
// when `listing` is not used.
void runwords::sorting(const std::string& listing, bool done) {
  platform::say(done ? kSortDone : fillin(kSorting, listing));
}

// Success is silent. A failed write and a changed listing return early because their texts have
// one mark; the others only choose a text for the shared call at the end. A new outcome must
// return or set `said`, or that call is given a null text.
void runwords::placed(const area_t&, place_t how, const std::string& path,
                      const std::string& reason) {
  const char* said = nullptr;
  switch (how) {
    case place_t::done:
      return;
    case place_t::writefailed:
      platform::say(fillin(kWriteError, reason));
      return;
    case place_t::changed:
      platform::say(fillin(kChanged, path));
      return;
    case place_t::old:
      said = kReplaceError;
      break;
    case place_t::fresh:
      said = kReplaceInPlace;
      break;
    case place_t::restored:
      said = kReplaceRestored;
      break;
    case place_t::other:
      said = kReplaceOther;
      break;
    case place_t::neither:
      said = kReplaceNeither;
      break;
  }
  platform::say(fillin(said, path, reason));
}

void runwords::noted(const std::string& text) { platform::say(text); }
