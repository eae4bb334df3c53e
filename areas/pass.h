// The pass over one area, written once: open, read, look up, stamp, age, decide,
// act, settle, write, put in place. The board it is handed decides what is real: a
// run's board is the board itself; a preview's foresees it and changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "areas/cull.h"
#include "settings/settings.h"

// One area as a run goes through it, made once from the settings.
struct area_t {
  std::string dir;         // with its separator; empty: the current directory
  std::int64_t limit = 0;  // kilobytes; 0 or less: no limit
  bool deathrow = false;   // deathrow's own pass: whole listing managed, culls deleted
};
// The settings' areas in the order a run takes them: deathrow last, so that it
// finds every file the others move into it.
std::vector<area_t> areasof(const config_t& c);

// Why a pass ends after its listing was opened.
enum class failure_t { unreadable, lookup, memory };
// The words a board says a failure with: each "%s" message is filled in with the
// path and the reason. Memory running out is said alike on every board.
struct failurewords_t {
  const char* unreadable;
  const char* lookup;
};
void sayfailure(const failurewords_t& words, failure_t why, const std::string& path,
                const std::string& reason);

// What the pass has made by the time the new listing is to be put in place.
struct made_t {
  const listing_t& listing;  // its head; the managed text is gone by then
  const entries_t& entries;
  const plan_t& plan;
  const std::vector<std::uint32_t>& order;  // the entries as the listing lists them
  std::string& seen;                        // the listing's bytes as read, the board's to use up
};

// The board a pass works on.
class board_t {
 public:
  virtual ~board_t() = default;
  // Opens what the pass needs and reads the listing's bytes (`readerror` when they
  // could not all be read); false, having said why, when the pass cannot start.
  virtual bool open(const area_t& a, std::string& bytes, std::error_code& readerror) = 0;
  // What earlier passes changed, as the look-ups are to see it.
  virtual const boardview_t& view() const = 0;
  // The path of the area's listing as the pass found it on disk.
  virtual std::string listingpath(const area_t& a) const { return a.dir + kListingName; }
  // The area's directory as the board holds it for the pass, for the look-up to
  // use; null where the look-up opens its own.
  virtual const platform::dirhandle* held() const { return nullptr; }
  // Says why the pass ends early, and leaves the board as it was.
  virtual void fail(failure_t why, const std::string& path, const std::string& reason) = 0;
  // Says what the look-up found worth saying: the lines it drops.
  virtual void lookedup(const area_t& a, const listing_t& l, const entries_t& es) = 0;
  // Stamps the new uploads with the current date.
  virtual void stamp(entries_t& es, const area_t& a) = 0;
  virtual void analyzing() = 0;
  // Moves a culled file into deathrow or, in deathrow, deletes it; false when that
  // fails, and the file and its line stay.
  virtual bool transfer(const fl_t& e, const area_t& a) = 0;
  // Says that the area stays `over` kilobytes over its limit because maxkill,
  // `maxkill`, stopped its cull.
  virtual void stillover(std::int64_t over, std::int64_t maxkill) = 0;
  // Around the re-sorting into the configured order.
  virtual void sorting(bool done) = 0;
  // Puts the new listing in place, or keeps it for the passes that follow; false
  // when the old one stays.
  virtual bool place(const area_t& a, const made_t& made, std::string bytes) = 0;
};

// The board itself, for a run with the settings `c`.
std::unique_ptr<board_t> realboard(const config_t& c);

// Runs the pass over `a` on `board`, adding its statistics to `totals`. False when
// something failed: the pass ended early, a transfer failed, or the new listing is
// not in place. Memory running out ends this pass alone.
bool runarea(const area_t& a, const config_t& c, board_t& board, fbinfo_t& totals);
