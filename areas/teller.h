// What a pass says. The pass does the same on every file system; what it says of
// that is a teller's: the run's words (run/runwords.h), the preview's "would" words
// and plan table (run/previewwords.h), or nothing (a rescue's forecast).
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "areas/decide/decide.h"
#include "areas/lookup/lookup.h"
#include "areas/write/replace.h"
#include "vfs/vfs.h"

// Why a pass does not start: its listing has a twin that folds alike, its directory
// is not there, the listing is not there, cannot be opened or is no plain file; the new listing's
// file cannot be made; deathrow's listing has a twin, or cannot be opened for appending.
enum class openfail_t {
  alike,
  nodirectory,
  notfound,
  cannotopen,
  notplain,
  temp,
  deathrowalike,
  deathrowlisting
};
// How a transfer ended: the file moved (or deleted); deathrow holds its name already
// in some case; deathrow could not be read; its line could not be appended; the
// file could not be moved; moved but for the last rename, the whole copy noted. Or,
// before it began: the name was gone by then, or held something else than the file
// looked up (the board's user or software changed it meanwhile).
enum class move_t { done, nameheld, unreadable, appendfailed, renamefailed, noted, gone, other };
// Whether a transfer that ended so is a failure the run's status tells.
inline bool movefailed(move_t how) {
  return how != move_t::done && how != move_t::gone && how != move_t::other;
}

// What the pass has made by the time the new listing is to be put in place.
struct listingparts_t {
  const listing_t& listing;  // its head; the managed text is gone by then
  const entries_t& entries;
  const plan_t& plan;
  const std::vector<std::uint32_t>& order;  // the entries as the listing lists them
};

// What a rescue left, as leftcopy tells it (areas/act/leftcopy.h).
enum class leftcopy_t;

class teller_t {
 public:
  virtual ~teller_t() = default;
  virtual void heading(const area_t& a) = 0;
  // The listing `path` is being opened, and (reading) it was.
  virtual void opening(const std::string& path) = 0;
  virtual void reading() = 0;
  // The pass does not start: `path` and `detail` as `why` names them (the names that
  // fold alike, or the reason).
  virtual void notopened(openfail_t why, const std::string& path, const std::string& detail) = 0;
  // What the pass made of what a rescue left (`how`, leftcopy's) at `path`, a copy of
  // `name`; `ec`, why it could not.
  virtual void settled(leftcopy_t how, const std::string& path, const std::string& name,
                       const std::error_code& ec) = 0;
  // The pass ends early, at `path`, for `reason`.
  virtual void failed(failure_t why, const std::string& path, const std::string& reason) = 0;
  // The look-up's outcome in the held directory `d`: the lines it drops among them.
  virtual void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                        const vfs::dirhandle& d) = 0;
  // The entries as aged, before any leaves.
  virtual void analyzing(const areastats_t& stats) = 0;
  // Where RULES.AC holds rules, in each area: the plan they made with the limit,
  // which rule (or the limit) sends each leaving entry (plan_t::leavingby), and what
  // the limit passed over.
  virtual void ruled(const entries_t& es, const plan_t& plan, const std::vector<rule_t>& rules) = 0;
  // A transfer of `e` begins, and ends as `how` says; `path` and `reason` as it names
  // them (the name held, the directory unread, the listing, the copy left). One that
  // ends before it begins (gone, other) is told by moved() alone.
  virtual void moving(const entry_t& e, bool kill) = 0;
  virtual void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
                     const std::string& reason) = 0;
  // The copy `path` of a move across file systems is dated `seconds` off its
  // original.
  virtual void drifted(const std::string& path, std::int64_t seconds) = 0;
  // The area stays `over` kilobytes over its limit: maxkill stopped its cull. For
  // deathrow (`arrivedkb` 0 or more), after it deleted what arrived this run.
  virtual void stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) = 0;
  // The entries are put in order for the listing named `listing` on disk.
  virtual void sorting(const std::string& listing, bool done) = 0;
  // The new listing is made, ready to be put in place.
  virtual void written(const area_t& a, const listingparts_t& made) = 0;
  // Putting the new listing of `a` in place ended as `how` says, for `reason`. It
  // may be told once the pass is in a later area; whatever it says stands in the
  // transcript where the pass of `a` would have said it.
  virtual void placed(const area_t& a, place_t how, const std::string& path,
                      const std::string& reason) = 0;
  // A note a step made, in the run's words (an owner that could not be kept, lines
  // carried from the old listing).
  virtual void noted(const std::string& text) = 0;
};

// A teller that tells `inner` all it is told: the base of one that notes or finds
// something on the way and overrides only that.
class passingteller : public teller_t {
 public:
  explicit passingteller(teller_t& inner) : inner_(inner) {}
  void heading(const area_t& a) override { inner_.heading(a); }
  void opening(const std::string& path) override { inner_.opening(path); }
  void reading() override { inner_.reading(); }
  void notopened(openfail_t why, const std::string& path, const std::string& detail) override {
    inner_.notopened(why, path, detail);
  }
  void settled(leftcopy_t how, const std::string& path, const std::string& name,
               const std::error_code& ec) override {
    inner_.settled(how, path, name, ec);
  }
  void failed(failure_t why, const std::string& path, const std::string& reason) override {
    inner_.failed(why, path, reason);
  }
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override {
    inner_.lookedup(a, l, es, d);
  }
  void analyzing(const areastats_t& stats) override { inner_.analyzing(stats); }
  void ruled(const entries_t& es, const plan_t& plan, const std::vector<rule_t>& rules) override {
    inner_.ruled(es, plan, rules);
  }
  void moving(const entry_t& e, bool kill) override { inner_.moving(e, kill); }
  void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
             const std::string& reason) override {
    inner_.moved(e, kill, how, path, reason);
  }
  void drifted(const std::string& path, std::int64_t seconds) override {
    inner_.drifted(path, seconds);
  }
  void stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) override {
    inner_.stillover(over, maxkill, arrivedkb);
  }
  void sorting(const std::string& listing, bool done) override { inner_.sorting(listing, done); }
  void written(const area_t& a, const listingparts_t& made) override { inner_.written(a, made); }
  void placed(const area_t& a, place_t how, const std::string& path,
              const std::string& reason) override {
    inner_.placed(a, how, path, reason);
  }
  void noted(const std::string& text) override { inner_.noted(text); }

 private:
  teller_t& inner_;
};

// A teller that says nothing: for a pass whose outcome is read, not told.
class quietwords : public teller_t {
 public:
  void heading(const area_t&) override {}
  void opening(const std::string&) override {}
  void reading() override {}
  void notopened(openfail_t, const std::string&, const std::string&) override {}
  void settled(leftcopy_t, const std::string&, const std::string&,
               const std::error_code&) override {}
  void failed(failure_t, const std::string&, const std::string&) override {}
  void lookedup(const area_t&, const listing_t&, const entries_t&, const vfs::dirhandle&) override {
  }
  void analyzing(const areastats_t&) override {}
  void ruled(const entries_t&, const plan_t&, const std::vector<rule_t>&) override {}
  void moving(const entry_t&, bool) override {}
  void moved(const entry_t&, bool, move_t, const std::string&, const std::string&) override {}
  void drifted(const std::string&, std::int64_t) override {}
  void stillover(std::int64_t, std::int64_t, std::int64_t) override {}
  void sorting(const std::string&, bool) override {}
  void written(const area_t&, const listingparts_t&) override {}
  void placed(const area_t&, place_t, const std::string&, const std::string&) override {}
  void noted(const std::string&) override {}
};
