// The preview's summary: one line an area, with its fill drawn, taken from the
// foreseen run's own passes as they tell what they do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areas/teller.h"

// What one area's pass comes to, as its summary line shows it.
struct arearow_t {
  std::string dir;
  std::int64_t limitkb = 0;  // 0 or less: no limit
  bool deathrow = false;
  bool counted = false;      // the pass aged its entries: `nowkb` holds
  std::int64_t nowkb = 0;    // before the cull; deathrow's with tonight's arrivals
  std::int64_t out = 0;      // files moved to deathrow (deathrow: deleted)
  std::int64_t outkb = 0;    // their kilobytes
  bool written = false;      // the new listing was made: `afterkb` holds
  std::int64_t afterkb = 0;  // the kilobytes of its statistics line
  bool placed = false;       // the new listing is put in place
  bool missing = false;      // the area has no listing
  bool unmarked = false;     // its listing has no marker line
  bool failedout = false;    // a move or deletion fails
};

// A teller that notes every pass's row, and tells `inner` all it is told.
class summarywords : public teller_t {
 public:
  explicit summarywords(teller_t& inner) : inner_(inner) {}

  void heading(const area_t& a) override;
  void opening(const std::string& path) override { inner_.opening(path); }
  void reading() override { inner_.reading(); }
  void notopened(openfail_t why, const std::string& path, const std::string& detail) override;
  void settled(leftcopy_t how, const std::string& path, const std::string& name,
               const std::error_code& ec) override {
    inner_.settled(how, path, name, ec);
  }
  void failed(failure_t why, const std::string& path, const std::string& reason) override {
    inner_.failed(why, path, reason);
  }
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override;
  void analyzing(const areastats_t& stats) override;
  void moving(const entry_t& e, bool kill) override { inner_.moving(e, kill); }
  void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
             const std::string& reason) override;
  void drifted(const std::string& path, std::int64_t seconds) override {
    inner_.drifted(path, seconds);
  }
  void stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) override {
    inner_.stillover(over, maxkill, arrivedkb);
  }
  void sorting(const std::string& listing, bool done) override { inner_.sorting(listing, done); }
  void placed(const area_t& a, const listingparts_t& made, place_t how, const std::string& path,
              const std::string& reason) override;
  void noted(const std::string& text) override { inner_.noted(text); }

  // One row for each pass begun, in the order they ran.
  const std::vector<arearow_t>& rows() const { return rows_; }

 private:
  teller_t& inner_;
  std::vector<arearow_t> rows_;
};

// The summary as printed: its heading, the column heads, a line for each row, the
// totals and the key to the marks. No line is wider than 79 columns.
std::string summarytext(const std::vector<arearow_t>& rows);
