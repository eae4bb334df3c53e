// What --adopt says of each area, told to a teller.
#pragma once

#include <string>

#include "areas/teller.h"

// How adopting one area's listing ended: the marker line put in (`detail`: above
// which line); left as it was, for it has its marker line, names no file of the
// area, is not there, cannot be read, has a twin that folds alike, a look-up failed,
// replacing it failed, or it changed meanwhile.
enum class adopted_t {
  put,
  marked,
  noentry,
  notfound,
  unreadable,
  alike,
  lookerror,
  replacefailed,
  changed
};

class adoptteller {
 public:
  virtual ~adoptteller() = default;
  virtual void heading(const area_t& a) = 0;
  virtual void adopted(adopted_t how, const std::string& path, const std::string& detail) = 0;
  // A note of its own, whole lines, or nothing.
  virtual void noted(const std::string& text) = 0;
  virtual void nomemory() = 0;
};

// The words --adopt says it with.
class adoptwords : public adoptteller {
 public:
  void heading(const area_t& a) override;
  void adopted(adopted_t how, const std::string& path, const std::string& detail) override;
  void noted(const std::string& text) override;
  void nomemory() override;
};
