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
  std::size_t at = 0;  // the area's place among CONFIG.AC's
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
class summarywords : public passingteller {
 public:
  explicit summarywords(teller_t& inner) : passingteller(inner) {}

  void heading(const area_t& a) override;
  void notopened(openfail_t why, const std::string& path, const std::string& detail) override;
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override;
  void analyzing(const areastats_t& stats) override;
  void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
             const std::string& reason) override;
  void written(const area_t& a, const listingparts_t& made) override;
  void placed(const area_t& a, place_t how, const std::string& path,
              const std::string& reason) override;

  // One row for each pass begun, in the order they ran.
  const std::vector<arearow_t>& rows() const { return rows_; }

 private:
  std::vector<arearow_t> rows_;
};

// The summary as printed: its heading, the column heads, a line for each row, the
// totals and the key to the marks. No line is wider than 79 columns.
std::string summarytext(const std::vector<arearow_t>& rows);
