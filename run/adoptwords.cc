// The words of --adopt.
#include "run/adoptwords.h"

#include "platform/message.h"
#include "platform/platform.h"
#include "run/runwords.h"

namespace {
constexpr char kNotFound[] = "   <%s> file not found - left as it is\n";
constexpr char kCannotRead[] = "   <%s> cannot be read: %s - left as it is\n";
constexpr char kMarked[] = "   <%s> has its marker line already - left as it is\n";
constexpr char kNoEntry[] = "   <%s> names no file of the area - left as it is\n";
constexpr char kAdopted[] = "   <%s>: the marker line put above line %s\n";
constexpr char kChanged[] = "   <%s> changed meanwhile - left as it is\n";
constexpr char kAlike[] = "   <%s> holds more than one listing: %s - left as it is\n";
// The path here is the file whose look-up failed, not the listing.
constexpr char kLookError[] = "   <%s> cannot be looked at: %s - left as it is\n";
constexpr char kReplaceError[] = "   error replacing <%s>: %s - left as it is\n";

// The message of each outcome.
const char* wordsof(adopted_t how) {
  switch (how) {
    case adopted_t::put:
      return kAdopted;
    case adopted_t::marked:
      return kMarked;
    case adopted_t::noentry:
      return kNoEntry;
    case adopted_t::notfound:
      return kNotFound;
    case adopted_t::unreadable:
      return kCannotRead;
    case adopted_t::alike:
      return kAlike;
    case adopted_t::lookerror:
      return kLookError;
    case adopted_t::replacefailed:
      return kReplaceError;
    case adopted_t::changed:
      return kChanged;
  }
  // Reached only by a value that is none of the enumerators; the function must still return a
  // string, as running off its end would be undefined.
  return kChanged;
}
}  // namespace

void adoptwords::heading(const area_t& a) { sayheading(a); }

void adoptwords::adopted(adopted_t how, const std::string& path, const std::string& detail) {
  // Path and detail are handed over for every outcome, path first. A message with a single %s has
  // no place for the detail, so the system's reason given with notfound is not shown.
  platform::say(fillin(wordsof(how), path, detail));
}

// The text arrives already filled in and is often empty, since adoptone passes on the result of
// counternotes without testing it.
void adoptwords::noted(const std::string& text) { platform::say(text); }

void adoptwords::nomemory() { saynomemory(); }
