// The words of --rescue.
#include "run/rescuewords.h"

#include "platform/message.h"
#include "platform/platform.h"
#include "run/runwords.h"

namespace {
// Most of these are whole lines with their own line break, and the values fill the %s marks in the
// order they are passed. Three are only phrases that go into another text's mark: kOutOfMemory,
// kNotPlain and kChangedMeanwhile.
constexpr char kHeading[] = "\n   *** RESCUE <%s> ***\n";
constexpr char kNoArea[] = "   <%s> is no area of CONFIG.AC - nothing was changed\n";
constexpr char kUnreadable[] = "   <%s> cannot be read: %s - nothing was changed\n";
constexpr char kOutOfMemory[] = "out of memory";
constexpr char kNotListed[] =
    "   <%s> is not listed in deathrow, or its file is not there - nothing was changed\n";
constexpr char kThere[] = "   <%s> holds <%s> already - nothing was changed\n";
constexpr char kNotOpened[] = "   <%s> cannot be opened: %s - nothing was changed\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kAlike[] = "   <%s> holds more than one listing: %s - nothing was changed\n";
constexpr char kLeftOver[] =
    "   <%s> holds a file a rescue stopped half-way left: a run puts it in place first - "
    "nothing was changed\n";
// Does not say that nothing was changed: bringin() reaches it only after the file has moved back,
// when deathrow's listing alone is out of date.
constexpr char kDeathrowKept[] =
    "   <%s> still lists it: %s - the next run drops that line, as its file is gone\n";
constexpr char kChangedMeanwhile[] = "it changed meanwhile";
constexpr char kCullsAgain[] =
    "   the next run would cull <%s> again: its area is %sKb over its limit with it\n";
constexpr char kOver[] =
    "   the next run keeps <%s>, but its area is %sKb over its limit: older files go first\n";
constexpr char kKeeps[] = "   the next run keeps <%s>: its area is within its limit\n";
constexpr char kRuleTakes[] =
    "   the next run would cull <%s> again: line %s of RULES.AC takes it (it is an upload then, "
    "dated as it is unless touchdate is 1)\n";
}  // namespace

void rescuewords::heading(const std::string& name) { platform::say(fillin(kHeading, name)); }

// `path` always fills the first mark. `detail` is dropped where the reason is already known: out
// of memory, not a plain file and a changed deathrow listing each put a fixed phrase in the second
// mark. There is no default, so a reason added without a case would stop a rescue without a word.
void rescuewords::stopped(rescuestop_t why, const std::string& path, const std::string& detail) {
  switch (why) {
    case rescuestop_t::noarea:
      platform::say(fillin(kNoArea, path));
      break;
    case rescuestop_t::alike:
      platform::say(fillin(kAlike, path, detail));
      break;
    case rescuestop_t::unreadable:
      platform::say(fillin(kUnreadable, path, detail));
      break;
    case rescuestop_t::outofmemory:
      platform::say(fillin(kUnreadable, path, kOutOfMemory));
      break;
    case rescuestop_t::notlisted:
      platform::say(fillin(kNotListed, path));
      break;
    case rescuestop_t::there:
      platform::say(fillin(kThere, path, detail));
      break;
    case rescuestop_t::leftover:
      platform::say(fillin(kLeftOver, path));
      break;
    case rescuestop_t::notopened:
      platform::say(fillin(kNotOpened, path, detail));
      break;
    case rescuestop_t::notplain:
      platform::say(fillin(kNotOpened, path, kNotPlain));
      break;
    case rescuestop_t::deathrowkept:
      platform::say(fillin(kDeathrowKept, path, detail));
      break;
    case rescuestop_t::deathrowchanged:
      platform::say(fillin(kDeathrowKept, path, kChangedMeanwhile));
      break;
  }
}

// `overkb` is printed only where the area is over its limit or the file is culled again. With
// 1200Kb in an area limited to 1000Kb it is 200; for `keeps` it is not above zero and goes unsaid.
void rescuewords::forecast(forecast_t what, const std::string& name, std::int64_t overkb) {
  switch (what) {
    case forecast_t::cullsagain:
      platform::say(fillin(kCullsAgain, name, std::to_string(overkb)));
      break;
    case forecast_t::keepsover:
      platform::say(fillin(kOver, name, std::to_string(overkb)));
      break;
    case forecast_t::keeps:
      platform::say(fillin(kKeeps, name));
      break;
  }
}

void rescuewords::forecastrule(const std::string& name, const rule_t& r) {
  platform::say(fillin(kRuleTakes, name, std::to_string(r.line) + " <" + r.text + ">"));
}

// bringin() calls this even with an empty text, so nothing is put around it, not even a line
// break.
void rescuewords::noted(const std::string& text) { platform::say(text); }

void rescuewords::nomemory() { saynomemory(); }
