// CONFIG.AC read into the settings record, and the lock that makes runs take turns.
#include "settings/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

#include "platform/message.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kConfigRoom = 255;  // a longer line reads as two

constexpr char kShifted[] =
    "   <CONFIG.AC> LINE 6 NAMES NO REPORT FILE (%s): A LINE MISSING OR EXTRA? NOTHING WAS "
    "CHANGED!!!\n";
constexpr char kNotPlain[] = "not a plain file";
constexpr char kGlued[] =
    "   <CONFIG.AC> LINE %s: <%s> IS NO NUMBER, AND A NUMBER BELONGS THERE: NOTHING WAS "
    "CHANGED!!!\n";
constexpr char kWordNumber[] =
    "   line %s of CONFIG.AC: <%s> is no number: taken as 0; write a number\n";
constexpr char kWordLimit[] =
    "   line %s of CONFIG.AC: <%s> is no number: taken as no limit; write 0 for no limit\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How often a waiting run asks for the lock again.
constexpr std::chrono::milliseconds kLockPoll{200};

// Line 2: a single opening character, the blanks that follow it, and the closing
// character after them. Anything else turns counters off.
void setbraces(std::string_view line, config_t& c) {
  c.lbrace.clear();
  c.rbrace.clear();
  c.ibrace.clear();
  std::size_t pos = 0;
  std::string_view w = scanword(line, pos);
  if (w.size() != 1 || w == "!") return;
  std::string empty(w);
  std::size_t i = pos;  // just after the opening character
  while (i < line.size() && line[i] == ' ') {
    empty.push_back(' ');
    ++i;
  }
  // No closing character before the end of the line: not a counter field.
  if (i >= line.size() || isspacechar(line[i])) return;
  empty.push_back(line[i]);
  c.lbrace = std::string(w);
  c.rbrace = std::string(1, line[i]);
  c.ibrace = empty;
}

order_t sortword(std::string_view line) {
  std::size_t pos = 0;
  std::string_view w = scanword(line, pos);
  if (samefolded(w, "NAME")) return order_t::name;
  if (samefolded(w, "AGE")) return order_t::youngest;
  if (samefolded(w, "RAGE")) return order_t::oldest;
  return order_t::asculled;
}

// Reads the number at `pos` of line `n` into `field`, noting a line that holds no
// plain number there: a word (the field keeps its value), or digits with more glued
// to them. Text after a blank behind the number is a comment.
void takenumber(std::string_view line, std::size_t n, std::size_t& pos, std::int64_t& field,
                bool limit, config_t& c) {
  const std::size_t start = pos;
  std::int64_t v = field;
  const bool read = scanint(line, pos, v);
  std::size_t at = start;
  const std::string_view word = scanword(line, at);
  if (read && (pos >= line.size() || isspacechar(line[pos]))) {
    field = v;
    return;
  }
  if (word.empty()) return;  // nothing there: the setting's default, said by nobody
  // The word the documents give for no limit is no slip.
  if (limit && !read && samefolded(word, "none")) return;
  c.slips.push_back(numberslip_t{n, std::string(word), read, limit});
}

void setint(std::string_view line, std::size_t n, std::int64_t& field, config_t& c) {
  std::size_t pos = 0;
  takenumber(line, n, pos, field, false, c);
}

}  // namespace

std::string asdirectory(std::string_view word) {
  std::string dir(word);
  if (!dir.empty() && !platform::isseparator(dir.back())) dir.push_back(platform::kSeparator);
  return dir;
}

void loadconfig(platform::textreader& r, config_t& c, std::vector<std::string>* lines) {
  // Settings end at the first Ctrl-Z, whatever follows it; a byte-order mark that a
  // Windows editor put in front is no part of them.
  platform::endatctrlz(r);
  if (r.data.substr(0, 3) == kByteOrderMark) r.data.remove_prefix(3);
  std::string line;
  const auto next = [&r, &line, lines] {
    if (!platform::readpiece(r, line, kConfigRoom)) return false;
    if (lines) lines->push_back(line);
    return true;
  };
  c.slips.clear();
  if (!next()) return;
  setint(line, kDfactorLine, c.dfactor, c);
  if (!next()) return;
  setbraces(line, c);
  if (!next()) return;
  c.sortby = sortword(line);
  if (!next()) return;
  setint(line, kTouchdateLine, c.touchdate, c);
  if (!next()) return;
  setint(line, kMaxkillLine, c.maxkill, c);
  if (!next()) return;
  std::size_t pos = 0;
  c.report = std::string(scanword(line, pos));
  if (!next()) return;
  pos = 0;
  c.deathrowdir = asdirectory(scanword(line, pos));
  takenumber(line, kDeathrowLine, pos, c.deathrowlmt, true, c);

  // Every line counts as an area, an empty one too (the current directory).
  c.numdirs = 0;
  c.areadirs.clear();
  c.arealimits.clear();
  while (c.numdirs < kMaxAreas && next()) {
    pos = 0;
    std::string_view dir = scanword(line, pos);
    std::int64_t limit = 0;
    takenumber(line, kFirstAreaLine + static_cast<std::size_t>(c.numdirs), pos, limit, true, c);
    c.areadirs.push_back(asdirectory(dir));
    c.arealimits.push_back(limit);
    ++c.numdirs;
  }
}

namespace {
// CONFIG.AC, kept open for the run's lock.
platform::file runlock;

// Takes the lock on CONFIG.AC, waiting at most `waitseconds` for the run that holds
// it and saying so. False when the wait ran out. Where the file system has no locks
// the run goes on unguarded.
bool takelock(const platform::file& f, std::int64_t waitseconds, configteller& tell) {
  bool taken = false;
  if (platform::trylockfile(f, taken) || taken) return true;
  tell.waiting();
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  // Counted in milliseconds, so a wait of any length cannot overflow.
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 1000;
  const std::int64_t limitms = waitseconds >= kMost ? kMost * 1000 : waitseconds * 1000;
  for (;;) {
    const std::int64_t waitedms =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
    if (waitedms >= limitms) {
      tell.gaveup(waitedms / 1000);
      return false;
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<std::int64_t>(kLockPoll.count(), limitms - waitedms)));
    if (platform::trylockfile(f, taken) || taken) {
      const auto waited = std::chrono::duration_cast<std::chrono::seconds>(clock::now() - start);
      tell.locktaken(waited.count());
      return true;
    }
  }
}
}  // namespace

int initialize(config_t& c, std::int64_t waitseconds, configteller& tell,
               std::vector<std::string>* lines) {
  tell.opening();
  platform::file f;
  platform::fileinfo info;
  std::error_code ec = platform::openfile(kConfigName, platform::openmode::read, f);
  if (!ec) ec = platform::statfile(f, info);
  if (ec || !info.regular) {
    if (ec == std::errc::no_such_file_or_directory) {
      tell.failed(confignot_t::found, "");
    } else {
      // A directory, say, which Windows will not even open.
      const bool plain = platform::statpath(kConfigName, info) || info.regular;
      tell.failed(confignot_t::opened, ec && plain ? ec.message() : kNotPlain);
    }
    return 3;
  }
  tell.done();
  // Held until the process ends: a second run in this directory waits here, so two
  // runs never share the temporary file and the listings.
  if (!takelock(f, waitseconds, tell)) return 3;
  tell.reading();
  platform::textreader r;
  platform::readfrom(r, f);
  loadconfig(r, c, lines);
  if (r.error) {
    tell.failed(confignot_t::read, "");
    return 3;
  }
  tell.done();
  runlock = std::move(f);
  loadrules(c);
  return 0;
}

void loadrules(config_t& c) {
  using why = ruleslip_t::why;
  // Opened as a plain file alone: a link may lead anywhere, a pipe would wait.
  platform::file f;
  std::error_code ec = platform::openfile(kRulesName, platform::openmode::readplain, f);
  if (ec == std::errc::no_such_file_or_directory) return;
  c.rulesfile = true;
  platform::fileinfo info;
  if (!ec) ec = platform::statfile(f, info);
  if (!ec && info.length > kMostRulesBytes) {
    c.ruleslip.what = why::toolarge;
    return;
  }
  std::string bytes;
  if (!ec) ec = platform::readall(f, bytes);
  if (ec) {
    c.ruleslip.what = ec == platform::notplain() ? why::notplain : why::unreadable;
    c.ruleslip.text = ec.message();
    return;
  }
  parserules(bytes, c.rules, c.ruleslip);
}

std::string numbersign(const config_t& c) {
  for (const numberslip_t& s : c.slips) {
    if (s.glued) return fillin(kGlued, std::to_string(s.line), s.text);
  }
  return "";
}

std::string numbernotes(const config_t& c) {
  std::string out;
  for (const numberslip_t& s : c.slips) {
    if (!s.glued) {
      out += fillin(s.limit ? kWordLimit : kWordNumber, std::to_string(s.line), s.text);
    }
  }
  return out;
}

std::string shiftsign(const config_t& c) {
  platform::fileinfo info;
  // A number there is the limit of a line 7 that moved up; a link is followed to
  // what it names.
  const bool digits =
      !c.report.empty() && c.report.find_first_not_of("0123456789") == std::string::npos;
  if (c.report.empty() || digits || platform::isseparator(c.report.back()) ||
      (!platform::statfollow(c.report, info) && info.directory)) {
    return fillin(kShifted, c.report);
  }
  return "";
}

std::vector<area_t> areasof(const config_t& c) {
  std::vector<area_t> areas;
  for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
    areas.push_back(area_t{c.areadirs[i], c.arealimits[i], false, i});
  }
  areas.push_back(area_t{c.deathrowdir, c.deathrowlmt, true, c.areadirs.size()});
  return areas;
}
