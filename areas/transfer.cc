// Files leaving an area: moved into deathrow with their listing line, or deleted
// from deathrow.
#include <cerrno>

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
  std::string line = entryline(e.name, e.desc);
  std::string bytes = log.needbreak ? "\r\n" : "";
  for (char c : line) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  std::error_code ec = platform::writebytes(log.f, bytes);
  if (!ec) ec = platform::syncfile(log.f);
  if (ec) {
    platform::truncatefile(log.f, before);
    return ec;
  }
  return {};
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
