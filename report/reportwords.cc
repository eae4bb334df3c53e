// The words of writing the report.
#include "report/reportwords.h"

#include "platform/message.h"
#include "platform/platform.h"

namespace {
constexpr char kHeading[] = "\n   *** REPORT ***";
// Leaves the screen line open after the dash; the "done" that kWriting starts with, or kOpenError,
// finishes it.
constexpr char kOpening[] = "\n   opening <%s> - ";
constexpr char kOpenError[] = "<%s> cannot be opened: %s!!!\n";
constexpr char kWriteError[] = "error writing <%s>: %s!\n";
// Ends the opening line and leaves one of its own open, which kDone or kWriteError finishes. The
// calls therefore have to come in the order opening, writing, done, with failed standing in for
// whichever step broke off.
constexpr char kWriting[] = "done\n   writing report - ";
constexpr char kDone[] = "done\n";
constexpr char kReplaced[] = "   <%s> was not a plain file: the report took its name\n";
}  // namespace

void reportwords::opening(const std::string& path) {
  platform::say(kHeading);
  platform::say(fillin(kOpening, path));
}

void reportwords::writing() { platform::say(kWriting); }

void reportwords::done() { platform::say(kDone); }

void reportwords::failed(reportfail_t how, const std::string& path, const std::string& reason) {
  // A new reportfail_t value needs its own case here; without one the failure would pass unsaid.
  switch (how) {
    case reportfail_t::opened:
      platform::say(fillin(kOpenError, path, reason));
      break;
    case reportfail_t::written:
      platform::say(fillin(kWriteError, path, reason));
      break;
  }
}

void reportwords::replaced(const std::string& path) { platform::say(fillin(kReplaced, path)); }
