// What the preview finds out of a listing beyond what the pass tells, while the
// pass holds its directory: where --adopt would put the marker line, the counters to
// come, and the files no line names.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "areas/teller.h"
#include "settings/settings.h"

// The facts of one area's listing, as the preview says them.
struct listingfacts_t {
  bool unmarked = false;      // an area's listing without a marker line
  std::size_t adoptline = 0;  // --adopt would put it above this line (0: none names a file)
  std::string adoptname;      // the name that line gives, or the path a look-up failed at
  std::error_code lookerror;  // looking for that line failed
  std::string counters;       // the note of the counters to come, or empty
  std::int64_t strays = 0;    // plain files no line names, the program's own aside
  std::int64_t straykb = 0;   // their kilobytes
};

// Tells the preview's words the facts of each listing, then all the pass tells.
class previewfacts : public passingteller {
 public:
  // `facts` is handed each area's facts; `inner` is told the rest.
  class hearer {
   public:
    virtual ~hearer() = default;
    virtual void foreseen(const listingfacts_t& facts) = 0;
  };
  previewfacts(teller_t& inner, hearer& facts, const config_t& c)
      : passingteller(inner), facts_(facts), c_(c) {}

  void opening(const std::string& path) override;
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override;

 private:
  hearer& facts_;
  const config_t& c_;
  std::string listpath_;  // the pass's listing as it is on disk
};
