// The preview's words: what the run's passes would do, said as the preview says it
// while they run on a foreseen file system, with the plan of each area as a table
// and the notes a sysop wants before a first run.
#pragma once

#include "areas/teller.h"
#include "run/previewfacts.h"
#include "settings/settings.h"

class previewwords : public teller_t, public previewfacts::hearer {
 public:
  previewwords() = default;

  void heading(const area_t& a) override;
  void opening(const std::string& path) override { listpath_ = path; }
  void reading() override {}
  void notopened(openfail_t why, const std::string& path, const std::string& detail) override;
  void settled(leftcopy_t how, const std::string& path, const std::string& name,
               const std::error_code& ec) override;
  void failed(failure_t why, const std::string& path, const std::string& reason) override;
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override;
  void analyzing(const areastats_t&) override {}
  void ruled(const entries_t& es, const plan_t& plan, const std::vector<rule_t>& rules) override;
  void moving(const entry_t&, bool) override {}
  void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
             const std::string& reason) override;
  void drifted(const std::string&, std::int64_t) override {}
  void stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) override;
  void sorting(const std::string&, bool) override {}
  void written(const area_t& a, const listingparts_t& made) override;
  void placed(const area_t& a, place_t how, const std::string& path,
              const std::string& reason) override;
  void noted(const std::string&) override {}
  // What the preview found of the listing, said before its dropped lines.
  void foreseen(const listingfacts_t& facts) override;

  // Whether a pass printed a warning.
  bool warned() const { return warned_; }

 private:
  std::string listpath_;  // the pass's listing as it is on disk
  bool warned_ = false;
};
