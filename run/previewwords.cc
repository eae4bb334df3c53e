// The preview's words.
#include "run/previewwords.h"

#include <algorithm>

#include "areas/act/leftcopy.h"
#include "run/adopt.h"
#include "run/runwords.h"

namespace {

constexpr char kNotFound[] = "   <%s> cannot be opened: the run would skip this area\n";
constexpr char kUnreadable[] = "   <%s> cannot be read: %s - the run would leave it as it was\n";
constexpr char kLookError[] =
    "   <%s> cannot be looked at: %s - the run would leave it as it was\n";
constexpr char kMissing[] = "   would drop the line of <%s>: no such file in the area\n";
constexpr char kDuplicate[] = "   would drop the line of <%s>: its file is listed above\n";
constexpr char kReserved[] = "   would drop the line of <%s>: a name of the program's own files\n";
constexpr char kReupload[] =
    "   would drop the earlier line of <%s>: a re-upload's line below the uploads marker "
    "replaces it\n";
constexpr char kMove[] = "   would move <%s> to deathrow\n";
constexpr char kRuleOf[] = "   rule <%s> of line %s";
constexpr char kRuleSends[] = " would send <%s> to deathrow\n";
constexpr char kRuleKeeps[] = " keeps <%s>, which the limit would take\n";
constexpr char kLimitSends[] = "   the limit would send <%s> to deathrow\n";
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
// Each heading ends 11 characters after the one before, to match the widths in previewrow; SIZE
// covers 9 digits' places and the "Kb" behind them. Change the two together.
constexpr char kTableRest[] = "   DAYS OLD   CREDITED       SIZE  DOWNLOADS  CONTINUED\n";
// The name column is at least this wide, and one wider than the longest name.
constexpr std::size_t kNameColumnWidth = 13;
constexpr char kStats[] = "   the new listing's statistics line:\n  ";
constexpr char kUnmanaged[] =
    "   warning: <%s> has no marker line: nothing here is managed until the marker line "
    "stands above the entries\n";
// The one slot takes the line number and the name together, as in "7: <A.ZIP ...>".
constexpr char kAdopt[] = "   --adopt would put the marker line above line %s\n";
// Files no line names are ordinary (a README, a DESCRIPT.ION): said, no warning.
constexpr char kStillOver[] = "   would stay %sKb over its limit: maxkill (%s) stops the cull\n";
constexpr char kStillOverDeathrow[] =
    "   would stay %sKb over its limit: it would delete as much as arrives tonight (%sKb) and "
    "maxkill (%s) files more\n";
constexpr char kAlike[] =
    "   <%s> holds more than one listing: %s - the run would skip this area\n";
constexpr char kCannotCreate[] = "   <%s> cannot be created: %s - the run would skip this area\n";
constexpr char kNotPutBack[] =
    "   <%s> cannot be put in place from <AREACULL.MV$>: %s - the run would leave it as it "
    "was\n";
constexpr char kChangedSince[] =
    "   <%s> changed since it was looked up - the run would leave it where it is\n";
constexpr char kMoveError[] = "   would fail to move <%s>: %s\n";
constexpr char kKillError[] = "   would fail to delete <%s>: %s\n";
constexpr char kPlaceError[] = "   <%s> would not be replaced: %s\n";
constexpr char kUnlisted[] =
    "   note: %s files here are in no listing line (%s Kb): they are never culled\n";

// Right-aligns `v` in `width` columns.
std::string column(std::int64_t v, std::size_t width) {
  // A number too wide for its column is kept whole and pushes the row out rather than losing
  // digits. The test also keeps width - s.size() from wrapping round, as both are unsigned.
  std::string s = std::to_string(v);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// One row of the table of entries, the name as the transcript shows names, in a
// column `width` wide; the last column counts its continuation lines.
std::string previewrow(const entry_t& e, std::size_t width) {
  // Padding is measured on the shown form, as printplan measures it for the width; the raw name
  // may differ in length and would put the columns out of line.
  std::string name = shown(e.name());
  if (name.size() < width) name.append(width - name.size(), ' ');
  const auto more = static_cast<std::int64_t>(e.morelines());
  return "   " + name + column(e.daysold, 11) + column(e.age, 11) + column(e.kilobytes(), 9) +
         "Kb" + column(e.dnld, 11) + column(more, 11) + "\n";
}

// The table of the entries in the order the new listing has them, and its header.
void printplan(const listingparts_t& made, std::int64_t size) {
  const entry_t* at = made.entries.at.get();
  std::size_t width = kNameColumnWidth;
  // A longest shown name of 20 characters makes the column 21 wide; with none above 12 it stays at
  // 13. Starting from that minimum also keeps the header's padding below from going negative.
  for (std::uint32_t i : made.order) width = std::max(width, shown(at[i].name()).size() + 1);
  std::string header = kNameColumn;
  header.append(width - header.size(), ' ');
  platform::say("   " + header + kTableRest);
  for (std::uint32_t i : made.order) platform::say(previewrow(at[i], width));
  const areastats_t& s = made.plan.stats;
  platform::say(kStats);
  platform::say(statsline(s.files, s.size, size, avg(s.age, s.files), s.dnld));
}

}  // namespace

void previewwords::heading(const area_t& a) { sayheading(a); }

void previewwords::notopened(openfail_t why, const std::string& path, const std::string& detail) {
  // Never set back: one object serves all areas of a preview, so a single warning anywhere makes
  // main return 1.
  warned_ = true;
  switch (why) {
    case openfail_t::alike:
    case openfail_t::deathrowalike:
      platform::say(fillin(kAlike, path, detail));
      break;
    case openfail_t::temp:
      platform::say(fillin(kCannotCreate, path, detail));
      break;
    // These five share one sentence, and `detail` is left unsaid for them.
    case openfail_t::nodirectory:
    case openfail_t::notfound:
    case openfail_t::cannotopen:
    case openfail_t::notplain:
    case openfail_t::deathrowlisting:
      platform::say(fillin(kNotFound, path));
      break;
  }
}

void previewwords::settled(leftcopy_t how, const std::string& path, const std::string& name,
                           const std::error_code& ec) {
  // A whole copy that can be put back is the one outcome that is no warning. The same `how` with
  // an error set falls through to the warnings below.
  if (how == leftcopy_t::whole && !ec) {
    platform::say(fillin(kPutBack, path));
    return;
  }
  warned_ = true;
  if (how == leftcopy_t::whole) {
    platform::say(fillin(kNotPutBack, path, ec.message()));
  } else if (how == leftcopy_t::taken) {
    platform::say(fillin(kCopyTaken, path, name));
  } else {
    platform::say(fillin(kLeftUnreadable, path, ec.message()));
  }
}

void previewwords::failed(failure_t why, const std::string& path, const std::string& reason) {
  warned_ = true;
  // Tested first because this message names neither path nor reason.
  if (why == failure_t::memory) {
    saynomemory();
    return;
  }
  platform::say(fillin(why == failure_t::unreadable ? kUnreadable : kLookError, path, reason));
}

// Relies on opening having set listpath_ for this area: previewfacts passes opening on before the
// look-up, and calls this before it passes on lookedup.
void previewwords::foreseen(const listingfacts_t& facts) {
  // An area nothing in which is managed yet, and files no line names.
  if (facts.unmarked) {
    platform::say(fillin(kUnmanaged, listpath_));
    warned_ = true;
    if (facts.adoptline > 0) {
      platform::say(
          fillin(kAdopt, std::to_string(facts.adoptline) + ": <" + facts.adoptname + " ...>"));
    } else if (facts.lookerror) {
      platform::say(fillin(kLookError, facts.adoptname, facts.lookerror.message()));
    }
  }
  platform::say(facts.counters);
  if (facts.strays > 0) {
    platform::say(fillin(kUnlisted, std::to_string(facts.strays), std::to_string(facts.straykb)));
  }
}

void previewwords::lookedup(const area_t&, const listing_t&, const entries_t& es,
                            const vfs::dirhandle&) {
  // The sentences are told apart by position alone: missing, duplicate, reserved, re-upload.
  saydropped(es, {kMissing, kDuplicate, kReserved, kReupload});
}

void previewwords::ruled(const entries_t& es, const plan_t& plan,
                         const std::vector<rule_t>& rules) {
  // `k` must be a valid index into `rules`: a negative one would turn into a huge index in the
  // cast.
  const auto rule = [&](std::int32_t k) {
    const rule_t& r = rules[static_cast<std::size_t>(k)];
    return fillin(kRuleOf, r.text, std::to_string(r.line));
  };
  // leaving and leavingby run side by side: the first holds an index into es.at, the second the
  // rule that sends that entry, or a negative number for the area's limit. So -1 gives the limit's
  // sentence, while 2 names rules[2].
  for (std::size_t k = 0; k < plan.leaving.size(); ++k) {
    const std::string_view name = es.at[plan.leaving[k]].name();
    platform::say(plan.leavingby[k] < 0 ? fillin(kLimitSends, name)
                                        : rule(plan.leavingby[k]) + fillin(kRuleSends, name));
  }
  // No test for a negative number here: an entry is passed over because of a rule, so each
  // passedoverby must name one.
  for (std::size_t k = 0; k < plan.passedover.size(); ++k) {
    platform::say(rule(plan.passedoverby[k]) +
                  fillin(kRuleKeeps, es.at[plan.passedover[k]].name()));
  }
}

void previewwords::moved(const entry_t& e, bool kill, move_t how, const std::string& path,
                         const std::string& reason) {
  if (how == move_t::done) {
    platform::say(fillin(kill ? kKill : kMove, e.name()));
    return;
  }
  // Not the run's failures: the board changed under the preview.
  if (how == move_t::gone || how == move_t::other) {
    // Both return before warned_ is set, so a file that vanished or changed meanwhile does not
    // alter the exit status.
    platform::say(how == move_t::gone ? fillin(kMissing, e.name()) : fillin(kChangedSince, path));
    return;
  }
  // The run will fail here, every night until the sysop acts: a warning.
  warned_ = true;
  // `kill` is tested before `how`, so a failed deletion gives its reason whatever the kind of
  // failure; the sentence about a name held in deathrow is for moves alone.
  if (kill) {
    platform::say(fillin(kKillError, e.name(), reason));
  } else if (how == move_t::nameheld || how == move_t::unreadable) {
    platform::say(fillin(kMoveFails, e.name()));
  } else {
    platform::say(fillin(kMoveError, e.name(), reason));
  }
}

void previewwords::stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) {
  // warned_ is left alone: an area that maxkill keeps over its limit does not by itself make the
  // status 1.
  platform::say(stillovertext(kStillOver, kStillOverDeathrow, over, maxkill, arrivedkb));
}

void previewwords::written(const area_t& a, const listingparts_t& made) {
  // What printplan calls `size` is the area's limit in kilobytes, which goes into the statistics
  // line beside the total of the files.
  printplan(made, a.limitkb);
}

void previewwords::placed(const area_t&, place_t how, const std::string& path,
                          const std::string& reason) {
  // Success is silent, as the table from written has already shown the new listing.
  if (how == place_t::done) return;
  warned_ = true;
  platform::say(fillin(kPlaceError, path, reason));
}
