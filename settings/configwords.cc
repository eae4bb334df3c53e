// The words of reading CONFIG.AC.
#include "settings/configwords.h"

#include "platform/fold.h"
#include "platform/message.h"
#include "platform/platform.h"

namespace {
// Prints the progress of reading CONFIG.AC through platform::say, keeping no state between calls.
// The texts of opening and reading end without a newline, so a call to done or failed has to
// follow each to finish its line.
constexpr char kHeading[] = "\n   *** INITIALIZE ***\n";
constexpr char kOpening[] = "   opening configuration file - ";
constexpr char kNotFound[] = "<CONFIG.AC> FILE NOT FOUND!!!\n";
constexpr char kCannotOpen[] = "<CONFIG.AC> CANNOT BE OPENED: %s!!!\n";
constexpr char kReadError[] = "<CONFIG.AC> READ ERROR!!!\n";
constexpr char kDone[] = "done\n";
constexpr char kReading[] = "   reading configuration file - ";
constexpr char kWaiting[] = "   waiting for the run that holds <CONFIG.AC>'s lock\n";
constexpr char kLockTaken[] = "   lock taken after %s s\n";
constexpr char kGaveUp[] = "   gave up waiting after %s s: nothing was changed\n";
}  // namespace

void configwords::opening() {
  platform::say(kHeading);
  platform::say(kOpening);
}

void configwords::done() { platform::say(kDone); }

void configwords::waiting() { platform::say(kWaiting); }

void configwords::locktaken(std::int64_t seconds) {
  // The number fills the text's `%s`: 3 gives `lock taken after 3 s`.
  platform::say(fillin(kLockTaken, std::to_string(seconds)));
}

void configwords::gaveup(std::int64_t seconds) {
  platform::say(fillin(kGaveUp, std::to_string(seconds)));
}

void configwords::reading() { platform::say(kReading); }

void configwords::failed(confignot_t how, const std::string& reason) {
  // There is no default case: a new confignot_t value would print nothing and leave the step's
  // line open until it gets a case here.
  switch (how) {
    case confignot_t::found:
      platform::say(kNotFound);
      break;
    case confignot_t::opened: {
      // Only this case uses `reason`; it is upper-cased in a copy to match the capitals around it.
      std::string upper = reason;
      for (char& ch : upper) ch = upcase(ch);
      platform::say(fillin(kCannotOpen, upper));
      break;
    }
    case confignot_t::read:
      platform::say(kReadError);
      break;
  }
}
