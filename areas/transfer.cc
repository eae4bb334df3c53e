// Files leaving an area: moved into deathrow with their listing line, or deleted
// from deathrow.
#include <algorithm>

#include "areas/deathrow.h"

namespace {

constexpr char kMoving[] = "   moving file <%s> - ";
constexpr char kMoveDone[] = "done\n";
constexpr char kRenameError[] = "error renaming: %s!\n";
constexpr char kNameHeld[] = "deathrow already holds <%s>!\n";
constexpr char kDrift[] =
    "   <%s> is dated %s seconds off its original: its file system keeps no finer date\n";
constexpr char kHeldUnread[] = "error reading <%s>: %s!\n";
constexpr char kAppendError[] = "error writing <%s>: %s!\n";
constexpr char kCopyLeft[] =
    "error renaming: %s! <%s> is the whole file: the next run puts it in place\n";
constexpr char kPutBack[] = "   <%s> put in place from <AREACULL.MV$>, where a rescue stopped\n";
constexpr char kNotPutBack[] =
    "   <%s> cannot be put in place from <AREACULL.MV$>: %s - listing left as it was\n";
constexpr char kCopyTaken[] =
    "   <%s> holds a rescued <%s>, but the area has that name by now - listing left as it "
    "was\n";
constexpr char kLeftUnreadable[] = "   <%s> cannot be looked at: %s - listing left as it was\n";
constexpr char kKilling[] = "   killing file <%s> -";
constexpr char kKillDone[] = "done.\n";
constexpr char kKillError[] = "error killing file: %s.\n";
// A run's transfers see the board itself.
const boardview_t kBoard{};

// Mends the end of deathrow's listing once: a Ctrl-Z that ends its text would hide
// what is appended after it, and a last line without its line end would swallow
// the next. Lines appended to a listing that ends its lines with CR alone do so too.
std::error_code checkend(deathrowlisting& log) {
  if (log.checked) return {};
  std::string bytes;
  if (std::error_code ec = platform::readall(log.f, bytes)) return ec;
  const std::size_t end = platform::textend(bytes);
  const std::string_view text(bytes.data(), end);
  log.cronly = platform::cronly(text);
  log.needbreak = !text.empty() && text.back() != (log.cronly ? '\r' : '\n');
  if (end != bytes.size()) {
    if (std::error_code ec = platform::truncatefile(log.f, static_cast<std::int64_t>(end))) {
      return ec;
    }
  }
  log.checked = true;
  return {};
}

// Whether the listing, `length` bytes long, already ends with `block`.
bool alreadylast(const deathrowlisting& log, std::int64_t length, const std::string& block) {
  if (log.needbreak || length < static_cast<std::int64_t>(block.size())) return false;
  const std::size_t want =
      block.size() + (length > static_cast<std::int64_t>(block.size()) ? 1 : 0);
  std::string tail(want, '\0');
  std::size_t got = 0;
  if (platform::readat(log.f, length - static_cast<std::int64_t>(want), tail.data(), want, got) ||
      got != want) {
    return false;
  }
  return endswithblock(tail, block);
}

// Appends the entry's lines in one write; `before` receives the length to go back
// to, which keeps a line end that completed the listing's last line. `appended`
// tells whether anything was written.
std::error_code appendline(deathrowlisting& log, const fl_t& e, std::int64_t& before,
                           bool& appended) {
  appended = false;
  if (std::error_code ec = checkend(log)) return ec;
  if (std::error_code ec = platform::seekend(log.f, before)) return ec;
  const std::string block = deathrowblock(e, log.cronly);
  // A run killed between writing a line and moving its file leaves the line last;
  // the run that moves the file after all does not list it twice.
  if (alreadylast(log, before, block)) return {};
  const std::string brk = log.needbreak ? (log.cronly ? "\r" : "\r\n") : "";
  std::error_code ec = platform::writebytes(log.f, brk + block);
  if (!ec) ec = platform::syncfile(log.f);
  if (ec) {
    platform::truncatefile(log.f, before);
    return ec;
  }
  before += static_cast<std::int64_t>(brk.size());
  log.needbreak = false;
  appended = true;
  return {};
}

// Whether deathrow's listing, up to `length`, already has a line for `name`.
bool listedbefore(const deathrowlisting& log, std::int64_t length, const std::string& name) {
  std::string bytes;
  if (platform::readall(log.f, bytes)) return false;
  bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(length)));
  return listsname(bytes, name);
}

// Moves a file to another file system: a flushed copy under a temporary name, put
// in place without replacing, and only then the original removed.
std::error_code moveacross(const std::string& from, const std::string& newdir,
                           const std::string& to, std::int64_t& drift) {
  const std::string temp = newdir + kCopyName;
  platform::removefile(temp);
  std::error_code ec = copyfile(from, temp, true, &drift);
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

// Writes the note that names a rescue's whole copy, flushed with its directory.
std::error_code writenote(const std::string& dir, const std::string& name) {
  platform::file f;
  platform::removefile(dir + kNoteName);
  std::error_code ec = platform::openfile(dir + kNoteName, platform::openmode::create, f);
  if (!ec) ec = platform::writebytes(f, copynote(name));
  if (!ec) ec = platform::syncfile(f);
  const std::error_code closed = platform::closefile(f);
  if (!ec) ec = closed;
  if (!ec) ec = platform::syncdir(dir);
  return ec;
}

// Brings a file back from another file system: a flushed copy under kCopyName, a
// note naming it, the original removed, the copy renamed into place, the note
// removed. `left` is set when the original is gone but the copy is not in place.
std::error_code bringacross(const std::string& olddir, const std::string& newdir,
                            const std::string& name, bool& left, std::int64_t& drift) {
  left = false;
  const std::string from = olddir + name;
  const std::string temp = newdir + kCopyName;
  // A note left from before goes first: it must never name a copy being made.
  std::error_code ec = platform::removefile(newdir + kNoteName);
  if (ec && ec != std::errc::no_such_file_or_directory) return ec;
  platform::removefile(temp);
  ec = copyfile(from, temp, true, &drift);
  if (!ec) ec = writenote(newdir, name);
  if (!ec && (ec = platform::removefile(from))) {
    platform::fileinfo info;
    if (platform::statpath(from, info) == std::errc::no_such_file_or_directory) ec.clear();
  }
  if (ec) {
    platform::removefile(newdir + kNoteName);
    platform::removefile(temp);
    return ec;
  }
  left = true;
  platform::syncdir(olddir);
  if ((ec = platform::renamenoreplace(temp, newdir + name))) return ec;
  left = false;
  platform::syncdir(newdir);
  platform::removefile(newdir + kNoteName);
  return {};
}

// The name deathrow holds that differs from `name` only in the case of a-z, or
// empty; the names are read once a pass. A directory that cannot be read tells
// nothing: its error, and no move.
std::string heldtwin(deathrowlisting& log, const std::string& dir, const std::string& name,
                     std::error_code& error) {
  if (!log.heldread) {
    log.heldread = true;
    log.helderror = platform::listdir(dir, log.held);
  }
  if ((error = log.helderror)) return "";
  for (const std::string& n : log.held) {
    if (n != name && samefolded(n, name)) return n;
  }
  return "";
}

}  // namespace

std::error_code opendeathrowlisting(const std::string& path, deathrowlisting& log, bool create) {
  log.path = path;
  log.checked = false;
  log.needbreak = false;
  log.held.clear();
  log.heldread = false;
  log.helderror.clear();
  std::error_code ec = platform::openfile(path, platform::openmode::append, log.f);
  if (ec != std::errc::no_such_file_or_directory || !create) return ec;
  // A new deathrow listing starts with the marker line, so that it can never be
  // taken for an area's listing that was never run.
  platform::file made;
  if (!(ec = platform::openfile(path, platform::openmode::create, made))) {
    ec = platform::writebytes(made, platform::dostext(markerline()));
    if (!ec) ec = platform::setmode(made, platform::newfilemode());
    if (!ec) ec = platform::syncfile(made);
    const std::error_code closed = platform::closefile(made);
    if (!ec) ec = closed;
    if (ec) {
      platform::removefile(path);
      return ec;
    }
    platform::syncdir(path.substr(0, path.size() - std::string_view(kListingName).size()));
  } else if (ec != std::errc::file_exists) {
    return ec;
  }
  return platform::openfile(path, platform::openmode::append, log.f);
}

bool movefile(const fl_t& fnode, const std::string& olddir, const std::string& newdir,
              deathrowlisting& log) {
  platform::say(fillin(kMoving, fnode.name));
  const std::string from = olddir + fnode.diskname;
  const std::string to = newdir + fnode.diskname;
  std::error_code twinerror;
  if (const std::string twin = heldtwin(log, newdir, fnode.diskname, twinerror); !twin.empty()) {
    platform::say(fillin(kNameHeld, twin));
    return false;
  }
  if (twinerror) {
    platform::say(fillin(kHeldUnread, newdir, twinerror.message()));
    return false;
  }
  // The line goes in first, so that a run killed at any point never leaves a moved
  // file listed nowhere; it is taken back when the file cannot be moved.
  std::int64_t before = 0;
  bool appended = false;
  if (std::error_code ec = appendline(log, fnode, before, appended)) {
    platform::say(fillin(kAppendError, log.path, ec.message()));
    return false;
  }
  std::error_code ec = platform::renamenoreplace(from, to);
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) ec = moveacross(from, newdir, to, drift);
  // An earlier run that was stopped half-way may have left the whole copy in place;
  // its line, if deathrow's listing has one already, is not added twice.
  if (ec == std::errc::file_exists && !movefails(kBoard, from, newdir, fnode.diskname)) {
    // A listing that cannot be cut back lists it twice, and its pass drops the second.
    if (appended && listedbefore(log, before, fnode.diskname))
      platform::truncatefile(log.f, before);
    platform::syncdir(newdir);
    ec = platform::removefile(from);
  }
  if (ec) {
    platform::truncatefile(log.f, before);
    platform::say(ec == std::errc::file_exists ? fillin(kNameHeld, fnode.diskname)
                                               : fillin(kRenameError, ec.message()));
    return false;
  }
  platform::syncdir(newdir);
  platform::syncdir(olddir);
  log.held.push_back(fnode.diskname);
  platform::say(kMoveDone);
  if (drift != 0) platform::say(fillin(kDrift, to, std::to_string(drift)));
  return true;
}

moved_t bringback(const fl_t& fnode, const std::string& olddir, const std::string& newdir,
                  deathrowlisting& log) {
  platform::say(fillin(kMoving, fnode.name));
  // The lines go in first, so that the file is listed wherever it is stopped.
  std::int64_t before = 0;
  bool appended = false;
  if (std::error_code ec = appendline(log, fnode, before, appended)) {
    platform::say(fillin(kAppendError, log.path, ec.message()));
    return moved_t::no;
  }
  std::error_code ec = platform::renamenoreplace(olddir + fnode.diskname, newdir + fnode.diskname);
  bool left = false;
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) {
    ec = bringacross(olddir, newdir, fnode.diskname, left, drift);
  }
  if (ec && left) {
    platform::say(fillin(kCopyLeft, ec.message(), newdir + kCopyName));
    return moved_t::noted;
  }
  if (ec) {
    platform::truncatefile(log.f, before);
    platform::say(fillin(kRenameError, ec.message()));
    return moved_t::no;
  }
  platform::syncdir(newdir);
  platform::syncdir(olddir);
  platform::say(kMoveDone);
  if (drift != 0) platform::say(fillin(kDrift, newdir + fnode.diskname, std::to_string(drift)));
  return moved_t::done;
}

bool settleleft(const std::string& dir, const std::string& deathrowdir) {
  std::string name;
  std::error_code ec;
  const std::string copy = dir + kCopyName;
  switch (leftcopy(kBoard, dir, deathrowdir, name, ec)) {
    case leftcopy_t::none:
      return true;
    case leftcopy_t::stale:
      platform::removefile(copy);
      platform::removefile(dir + kNoteName);
      return true;
    case leftcopy_t::noted:
      platform::removefile(dir + kNoteName);
      return true;
    case leftcopy_t::whole:
      if ((ec = platform::renamenoreplace(copy, dir + name))) {
        platform::say(fillin(kNotPutBack, dir + name, ec.message()));
        return false;
      }
      platform::syncdir(dir);
      platform::removefile(dir + kNoteName);
      platform::say(fillin(kPutBack, dir + name));
      return true;
    case leftcopy_t::taken:
      platform::say(fillin(kCopyTaken, copy, name));
      return false;
    case leftcopy_t::unreadable:
      platform::say(fillin(kLeftUnreadable, dir + name, ec.message()));
      return false;
  }
  return false;
}

bool killfile(const fl_t& fnode, const std::string& dir) {
  platform::say(fillin(kKilling, fnode.name));
  if (std::error_code ec = platform::removefile(dir + fnode.diskname)) {
    platform::say(fillin(kKillError, ec.message()));
    return false;
  }
  platform::say(kKillDone);
  return true;
}
