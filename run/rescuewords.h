// What --rescue says, told to a teller.
#pragma once

#include <cstdint>
#include <string>

#include "settings/rules.h"

// Why a rescue stops, having changed nothing (but `deathrowkept` and
// `deathrowchanged`: the file is back, and deathrow's listing still lists it).
enum class rescuestop_t {
  noarea,
  alike,
  unreadable,
  outofmemory,
  notlisted,
  there,
  leftover,
  notopened,
  notplain,
  deathrowkept,
  deathrowchanged
};
// What the next run does with the rescued file: culls it again, keeps it though its
// area stays over its limit, or keeps it.
enum class forecast_t { cullsagain, keepsover, keeps };

class rescueteller {
 public:
  virtual ~rescueteller() = default;
  virtual void heading(const std::string& name) = 0;
  // `path` and `detail` as the reason has them: a directory, a listing, a name.
  virtual void stopped(rescuestop_t why, const std::string& path, const std::string& detail) = 0;
  virtual void forecast(forecast_t what, const std::string& name, std::int64_t overkb) = 0;
  // The next run's rule `r` takes the rescued file `name` again.
  virtual void forecastrule(const std::string& name, const rule_t& r) = 0;
  // A note of its own, whole lines, or nothing.
  virtual void noted(const std::string& text) = 0;
  virtual void nomemory() = 0;
};

// The words --rescue says it with.
class rescuewords : public rescueteller {
 public:
  void heading(const std::string& name) override;
  void stopped(rescuestop_t why, const std::string& path, const std::string& detail) override;
  void forecast(forecast_t what, const std::string& name, std::int64_t overkb) override;
  void forecastrule(const std::string& name, const rule_t& r) override;
  void noted(const std::string& text) override;
  void nomemory() override;
};
