// The board a preview foresees: the board as it stands, with what the earlier
// passes would have done by then laid over it, and nothing written. Its passes say
// the plan instead of doing it.
#pragma once

#include <string>
#include <vector>

#include "areas/pass.h"

class foreseenboard : public board_t {
 public:
  explicit foreseenboard(const config_t& c) : c_(c) {}

  bool open(const area_t& a, std::string& bytes, std::error_code& readerror) override;
  const boardview_t& view() const override { return view_; }
  std::string listingpath(const area_t&) const override { return listpath_; }
  void fail(failure_t why, const std::string& path, const std::string& reason) override;
  void lookedup(const area_t& a, const listing_t& l, const entries_t& es) override;
  void stamp(entries_t& es, const area_t& a) override;
  void analyzing() override {}
  bool transfer(const fl_t& e, const area_t& a) override;
  void stillover(std::int64_t over, std::int64_t maxkill) override;
  void sorting(bool) override {}
  bool place(const area_t& a, const made_t& made, std::string bytes) override;

  // Whether a pass printed a warning.
  bool warned() const { return warned_; }
  // The listing `dir` would hold by now: as a pass rewrote it, or as it is on disk.
  bool listing(const std::string& dir, std::string& bytes) const;

 private:
  // The listing of `dir` as an earlier pass would have rewritten it; false when none has.
  bool rewritten(const std::string& dir, std::string& bytes) const;
  // Foresees how the run settles what a rescue stopped half-way left in `dir`; false,
  // having warned, when the run would leave the area as it is.
  bool foreseeleft(const std::string& dir);

  const config_t& c_;
  boardview_t view_;
  std::string listpath_;  // the pass's listing as it is on disk
  // Deathrow's listing on disk, found once (empty: more than one name folds so).
  std::string drname_;
  std::vector<std::string> dralike_;
  bool drnamed_ = false;
  bool warned_ = false;
  bool deathrowmade_ = false;  // an ordinary pass would have created deathrow's listing
};
