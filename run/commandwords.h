// What each program says around its passes: its usage and version, what was wrong
// with its command line, its banners, CONFIG.AC's refusals and notes, the summary,
// and the preview's held details and report totals.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/args.h"
#include "run/summary.h"

// The program whose words they are, and the work it was asked for.
enum class program_t { areacull, preview };
enum class work_t { run, adopt, rescue, preview };

class commandwords {
 public:
  explicit commandwords(program_t program) : program_(program) {}

  // Answers what the command line asks that is not the program's work: the usage,
  // the version, or what is wrong with it (on standard error, with the usage). The
  // exit status to end with, or -1 when the program goes on.
  int answered(const cmdline_t& args);
  void begin(work_t work);
  void end(work_t work);
  // Text made whole elsewhere: a refusal, notes, warnings, the settings as read.
  void said(const std::string& text);
  void summary(const std::vector<arearow_t>& rows);
  // The preview's details, held while the passes ran, and the report's totals.
  void details(const platform::heldtext& held, const std::string& reporttext);

 private:
  program_t program_;
};
