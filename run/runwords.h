// The run's words: what a run's pass says of what it does, as the transcript has it.
#pragma once

#include "areas/teller.h"

class runwords : public teller_t {
 public:
  void heading(const area_t& a) override;
  void opening(const std::string& path) override;
  void reading() override;
  void notopened(openfail_t why, const std::string& path, const std::string& detail) override;
  void settled(leftcopy_t how, const std::string& path, const std::string& name,
               const std::error_code& ec) override;
  void failed(failure_t why, const std::string& path, const std::string& reason) override;
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                const vfs::dirhandle& d) override;
  void analyzing(const areastats_t& stats) override;
  // The transcript's lines are a cull's whoever sends it.
  void ruled(const entries_t&, const plan_t&, const std::vector<rule_t>&) override {}
  void moving(const entry_t& e, bool kill) override;
  void moved(const entry_t& e, bool kill, move_t how, const std::string& path,
             const std::string& reason) override;
  void drifted(const std::string& path, std::int64_t seconds) override;
  void stillover(std::int64_t over, std::int64_t maxkill, std::int64_t arrivedkb) override;
  void sorting(const std::string& listing, bool done) override;
  void written(const area_t&, const listingparts_t&) override {}
  void placed(const area_t& a, place_t how, const std::string& path,
              const std::string& reason) override;
  void noted(const std::string& text) override;
};

// The heading of an area's pass, alike in a run and a preview.
void sayheading(const area_t& a);
// Says that memory ran out, alike in every command.
void saynomemory();
// Says each line the look-up dropped with the words for its reason.
struct droppedwords_t {
  const char* missing;
  const char* duplicate;
  const char* reserved;
  const char* reupload;
};
void saydropped(const entries_t& es, const droppedwords_t& words);
// What an area left over its limit is said with: `area` (over, maxkill) for an area,
// `deathrow` (over, arrivedkb, maxkill) for deathrow, whose `arrivedkb` is 0 or more.
std::string stillovertext(const char* area, const char* deathrow, std::int64_t over,
                          std::int64_t maxkill, std::int64_t arrivedkb);
