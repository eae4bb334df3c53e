// What reading CONFIG.AC says as it goes, told to a teller so that every command
// says it alike.
#pragma once

#include <cstdint>
#include <string>

// How opening CONFIG.AC ended, where it did not open: not there, there but not
// opened (`reason`), or read only in part.
enum class confignot_t { found, opened, read };

class configteller {
 public:
  virtual ~configteller() = default;
  // The INITIALIZE heading, and opening begins.
  virtual void opening() = 0;
  // The step under way ended well.
  virtual void done() = 0;
  // Another run holds the lock; it was taken after `seconds`, or the wait gave up.
  virtual void waiting() = 0;
  virtual void locktaken(std::int64_t seconds) = 0;
  virtual void gaveup(std::int64_t seconds) = 0;
  virtual void reading() = 0;
  // The step under way failed, as `how` says, for `reason` where it has one.
  virtual void failed(confignot_t how, const std::string& reason) = 0;
};

// The words every command says them with.
class configwords : public configteller {
 public:
  void opening() override;
  void done() override;
  void waiting() override;
  void locktaken(std::int64_t seconds) override;
  void gaveup(std::int64_t seconds) override;
  void reading() override;
  void failed(confignot_t how, const std::string& reason) override;
};
