// Files leaving an area: moved into deathrow with their listing line, or deleted
// from deathrow.
#include <cerrno>
#include <cstring>

#include "areas/areas.h"

namespace {

constexpr char kMoving[] = "   moving file <";
constexpr char kMovingEnd[] = "> - ";
constexpr char kMoveDone[] = "done\n";
constexpr char kRenameError[] = "error renaming!\n";
constexpr char kAppendError[] = "error writing <%s>!\n";
constexpr char kKilling[] = "   killing file <";
constexpr char kKillingEnd[] = "> -";
constexpr char kKillDone[] = "done.\n";
constexpr char kKillError[] = "error killing file.\n";
// A copy across file systems is made under this name in deathrow, then renamed.
constexpr char kCopyName[] = "AREACULL.MV$";
constexpr char kCtrlZ = 0x1a;

// Looks at the end of deathrow's listing once: a Ctrl-Z there would hide what is
// appended after it, and a last line without its line end would swallow the next.
std::error_code checkend(deathlog& log) {
  if (log.checked) return {};
  std::int64_t length = 0;
  if (std::error_code ec = platform::seekend(log.f, length)) return ec;
  std::int64_t end = length;
  char tail[512];
  while (end > 0) {
    std::int64_t from = end > static_cast<std::int64_t>(sizeof tail) ? end - sizeof tail : 0;
    std::size_t got = 0;
    if (std::error_code ec = platform::readat(log.f, from, tail,
                                              static_cast<std::size_t>(end - from), got)) {
      return ec;
    }
    if (got != static_cast<std::size_t>(end - from)) return std::make_error_code(std::errc::io_error);
    std::size_t i = got;
    while (i > 0 && tail[i - 1] == kCtrlZ) --i;
    end = from + static_cast<std::int64_t>(i);
    if (i > 0) {
      log.needbreak = tail[i - 1] != '\n';
      if (!log.needbreak) {
        std::string_view kept(tail, i - 1);
        std::size_t start = kept.rfind('\n');
        if (start != std::string_view::npos || from == 0) {
          log.lastline.assign(tail + (start == std::string_view::npos ? 0 : start + 1),
                              tail + i);
        }
      }
      break;
    }
  }
  if (end != length) {
    if (std::error_code ec = platform::truncatefile(log.f, end)) return ec;
  }
  log.checked = true;
  return {};
}

// Appends the entry's line; `before` receives the length to go back to.
std::error_code appendline(deathlog& log, const fl_t& e, std::int64_t& before) {
  if (std::error_code ec = checkend(log)) return ec;
  if (std::error_code ec = platform::seekend(log.f, before)) return ec;
  std::string line;
  for (char c : entryline(e.name, e.desc)) {
    if (c == '\n') line.push_back('\r');
    line.push_back(c);
  }
  // A run killed between writing a line and moving its file leaves the line last;
  // the run that moves the file after all does not list it twice.
  if (!log.needbreak && line == log.lastline) return {};
  std::string bytes = log.needbreak ? "\r\n" + line : line;
  std::error_code ec = platform::writebytes(log.f, bytes);
  if (!ec) ec = platform::syncfile(log.f);
  if (ec) {
    platform::truncatefile(log.f, before);
    return ec;
  }
  log.needbreak = false;
  log.lastline = std::move(line);
  return {};
}

// Whether `a` and `b` are two files holding the same bytes under the same date: the
// copy of an interrupted move that landed before its original could be removed.
// One file under two names (or one name written two ways) is never that.
bool identical(const std::string& a, const std::string& b) {
  platform::file fa, fb;
  platform::fileinfo ia, ib;
  if (platform::openfile(a, platform::openmode::readplain, fa) ||
      platform::openfile(b, platform::openmode::readplain, fb) || platform::statfile(fa, ia) ||
      platform::statfile(fb, ib) || !ia.regular || !ib.regular || ia.length != ib.length ||
      ia.mtime != ib.mtime || (ia.volume == ib.volume && ia.index == ib.index)) {
    return false;
  }
  char x[16384], y[16384];
  for (;;) {
    std::size_t gx = 0, gy = 0;
    if (platform::readbytes(fa, x, sizeof x, gx) || platform::readbytes(fb, y, sizeof y, gy) ||
        gx != gy) {
      return false;
    }
    if (gx == 0) return true;
    if (std::memcmp(x, y, gx) != 0) return false;
  }
}

// Moves a file to another file system: a flushed copy under a temporary name, put
// in place without replacing, and only then the original removed.
std::error_code moveacross(const std::string& from, const std::string& newdir,
                           const std::string& to) {
  const std::string temp = newdir + kCopyName;
  platform::removefile(temp);
  std::error_code ec = copyfile(from, temp, true);
  if (!ec) ec = platform::renamenoreplace(temp, to);
  if (ec) {
    platform::removefile(temp);
    return ec;
  }
  platform::syncdir(newdir);
  if ((ec = platform::removefile(from))) {
    platform::removefile(to);
    return ec;
  }
  return {};
}

}  // namespace

std::error_code opendeathlog(const std::string& path, deathlog& log) {
  log.path = path;
  log.checked = false;
  log.needbreak = false;
  std::error_code ec = platform::openfile(path, platform::openmode::update, log.f);
  if (ec) return ec;
  platform::fileinfo info;
  if ((ec = platform::statfile(log.f, info))) return ec;
  if (!info.regular) return std::make_error_code(std::errc::invalid_argument);
  return {};
}

bool movefile(const fl_t& fnode, const std::string& olddir, const std::string& newdir,
              deathlog& log) {
  platform::say(kMoving + fnode.name + kMovingEnd);
  const std::string from = olddir + fnode.file;
  const std::string to = newdir + fnode.file;
  // The line goes in first, so that a run killed at any point never leaves a moved
  // file listed nowhere; it is taken back when the file cannot be moved.
  std::int64_t before = 0;
  if (appendline(log, fnode, before)) {
    platform::say(fillin(kAppendError, log.path));
    return false;
  }
  std::error_code ec = platform::renamenoreplace(from, to);
  if (ec == std::errc::cross_device_link) ec = moveacross(from, newdir, to);
  // An earlier run that was stopped half-way may have left the whole copy in place.
  if (ec == std::errc::file_exists && identical(from, to)) {
    platform::syncdir(newdir);
    ec = platform::removefile(from);
  }
  if (ec) {
    platform::truncatefile(log.f, before);
    platform::say(kRenameError);
    return false;
  }
  platform::syncdir(newdir);
  platform::syncdir(olddir);
  platform::say(kMoveDone);
  return true;
}

bool killfile(const fl_t& fnode) {
  platform::say(kKilling + fnode.name + kKillingEnd);
  if (platform::removefile(cfgdata.deathrowdir + fnode.file)) {
    platform::say(kKillError);
    return false;
  }
  platform::say(kKillDone);
  return true;
}
