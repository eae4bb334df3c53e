// What writing the report says as it goes, told to a teller.
#pragma once

#include <string>

// How writing the report failed: its file could not be made, or not written and put
// in place.
enum class reportfail_t { opened, written };

class reportteller {
 public:
  virtual ~reportteller() = default;
  // The REPORT heading, and opening `path` begins.
  virtual void opening(const std::string& path) = 0;
  virtual void writing() = 0;
  virtual void done() = 0;
  virtual void failed(reportfail_t how, const std::string& path, const std::string& reason) = 0;
  // What stood at `path` was no plain file: the report took its name.
  virtual void replaced(const std::string& path) = 0;
};

// The run's words for it.
class reportwords : public reportteller {
 public:
  void opening(const std::string& path) override;
  void writing() override;
  void done() override;
  void failed(reportfail_t how, const std::string& path, const std::string& reason) override;
  void replaced(const std::string& path) override;
};
