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
  log.style = platform::lineendof(text);
  log.needbreak = !text.empty() && text.back() != platform::endbytes(log.style).back();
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
  const std::string block = deathrowblock(e, log.style);
  // A run killed between writing a line and moving its file leaves the line last;
  // the run that moves the file after all does not list it twice.
  if (alreadylast(log, before, block)) return {};
  const std::string brk(log.needbreak ? platform::endbytes(log.style) : "");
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
std::error_code moveacross(const platform::dirhandle& from, const platform::dirhandle& to,
                           const std::string& name, std::int64_t& drift) {
  platform::removein(to, kCopyName);
  std::error_code ec = copyfile(from, name, to, kCopyName, true, &drift);
  if (!ec) ec = platform::renamein(to, kCopyName, to, name, false);
  if (ec) {
    platform::removein(to, kCopyName);
    return ec;
  }
  platform::syncdir(to);
  if ((ec = platform::removein(from, name))) {
    platform::removein(to, name);
    return ec;
  }
  return {};
}

// Writes the note that names a rescue's whole copy, flushed with its directory.
std::error_code writenote(const platform::dirhandle& d, const std::string& name) {
  platform::file f;
  platform::removein(d, kNoteName);
  std::error_code ec = platform::openin(d, kNoteName, platform::openmode::create, f);
  if (!ec) ec = platform::writebytes(f, copynote(name));
  if (!ec) ec = platform::syncfile(f);
  const std::error_code closed = platform::closefile(f);
  if (!ec) ec = closed;
  if (!ec) ec = platform::syncdir(d);
  return ec;
}

// Brings a file back from another file system: a flushed copy under kCopyName, a
// note naming it, the original removed, the copy renamed into place, the note
// removed. `left` is set when the original is gone but the copy is not in place.
std::error_code bringacross(const platform::dirhandle& from, const platform::dirhandle& to,
                            const std::string& name, bool& left, std::int64_t& drift) {
  left = false;
  // A note left from before goes first: it must never name a copy being made.
  std::error_code ec = platform::removein(to, kNoteName);
  if (ec && ec != std::errc::no_such_file_or_directory) return ec;
  platform::removein(to, kCopyName);
  ec = copyfile(from, name, to, kCopyName, true, &drift);
  if (!ec) ec = writenote(to, name);
  if (!ec && (ec = platform::removein(from, name))) {
    platform::fileinfo info;
    if (platform::statat(from, name, info) == std::errc::no_such_file_or_directory) ec.clear();
  }
  if (ec) {
    platform::removein(to, kNoteName);
    platform::removein(to, kCopyName);
    return ec;
  }
  left = true;
  platform::syncdir(from);
  if ((ec = platform::renamein(to, kCopyName, to, name, false))) return ec;
  left = false;
  platform::syncdir(to);
  platform::removein(to, kNoteName);
  return {};
}

// The name deathrow holds that differs from `name` only in the case of a-z, or
// empty; the names are read once a pass. A directory that cannot be read tells
// nothing: its error, and no move.
std::string heldtwin(deathrowlisting& log, const platform::dirhandle& dir, const std::string& name,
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

std::error_code opendeathrowlisting(const platform::dirhandle& d, const std::string& bbs,
                                    deathrowlisting& log, bool create) {
  log.path = d.path + bbs;
  log.checked = false;
  log.needbreak = false;
  log.held.clear();
  log.heldread = false;
  log.helderror.clear();
  std::error_code ec = platform::openin(d, bbs, platform::openmode::append, log.f);
  if (ec != std::errc::no_such_file_or_directory || !create) return ec;
  // A new deathrow listing starts with the marker line, so that it can never be
  // taken for an area's listing that was never run.
  platform::file made;
  if (!(ec = platform::openin(d, bbs, platform::openmode::create, made))) {
    ec = platform::writebytes(made, platform::dostext(markerline()));
    if (!ec) ec = platform::setmode(made, platform::newfilemode());
    if (!ec) ec = platform::syncfile(made);
    const std::error_code closed = platform::closefile(made);
    if (!ec) ec = closed;
    if (ec) {
      platform::removein(d, bbs);
      return ec;
    }
    platform::syncdir(d);
  } else if (ec != std::errc::file_exists) {
    return ec;
  }
  return platform::openin(d, bbs, platform::openmode::append, log.f);
}

bool movefile(const fl_t& fnode, const platform::dirhandle& from, const platform::dirhandle& to,
              deathrowlisting& log) {
  platform::say(fillin(kMoving, fnode.name));
  const std::string& name = fnode.diskname;
  std::error_code twinerror;
  if (const std::string twin = heldtwin(log, to, name, twinerror); !twin.empty()) {
    // An identical copy under the name itself, left by a move stopped half-way,
    // settles as always: deathrow takes in no new name.
    const bool copied = std::find(log.held.begin(), log.held.end(), name) != log.held.end() &&
                        identical(from.path + name, to.path + name);
    if (!copied) {
      platform::say(fillin(kNameHeld, twin));
      return false;
    }
  }
  if (twinerror) {
    platform::say(fillin(kHeldUnread, to.path, twinerror.message()));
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
  std::error_code ec = platform::renamein(from, name, to, name, false);
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) ec = moveacross(from, to, name, drift);
  // An earlier run that was stopped half-way may have left the whole copy in place;
  // its line, if deathrow's listing has one already, is not added twice.
  if (ec == std::errc::file_exists && !movefails(kBoard, from.path + name, to.path, name)) {
    // A listing that cannot be cut back lists it twice, and its pass drops the second.
    if (appended && listedbefore(log, before, name)) platform::truncatefile(log.f, before);
    platform::syncdir(to);
    ec = platform::removein(from, name);
  }
  if (ec) {
    platform::truncatefile(log.f, before);
    platform::say(ec == std::errc::file_exists ? fillin(kNameHeld, name)
                                               : fillin(kRenameError, ec.message()));
    return false;
  }
  platform::syncdir(to);
  platform::syncdir(from);
  log.held.push_back(name);
  platform::say(kMoveDone);
  if (drift != 0) platform::say(fillin(kDrift, to.path + name, std::to_string(drift)));
  return true;
}

moved_t bringback(const fl_t& fnode, const platform::dirhandle& from, const platform::dirhandle& to,
                  deathrowlisting& log) {
  platform::say(fillin(kMoving, fnode.name));
  const std::string& name = fnode.diskname;
  // The lines go in first, so that the file is listed wherever it is stopped.
  std::int64_t before = 0;
  bool appended = false;
  if (std::error_code ec = appendline(log, fnode, before, appended)) {
    platform::say(fillin(kAppendError, log.path, ec.message()));
    return moved_t::no;
  }
  std::error_code ec = platform::renamein(from, name, to, name, false);
  bool left = false;
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) ec = bringacross(from, to, name, left, drift);
  if (ec && left) {
    platform::say(fillin(kCopyLeft, ec.message(), to.path + kCopyName));
    return moved_t::noted;
  }
  if (ec) {
    platform::truncatefile(log.f, before);
    platform::say(fillin(kRenameError, ec.message()));
    return moved_t::no;
  }
  platform::syncdir(to);
  platform::syncdir(from);
  platform::say(kMoveDone);
  if (drift != 0) platform::say(fillin(kDrift, to.path + name, std::to_string(drift)));
  return moved_t::done;
}

bool settleleft(const platform::dirhandle& d, const std::string& deathrowdir) {
  std::string name;
  std::error_code ec;
  const std::string& dir = d.path;
  switch (leftcopy(kBoard, dir, deathrowdir, name, ec)) {
    case leftcopy_t::none:
      return true;
    case leftcopy_t::stale:
      platform::removein(d, kCopyName);
      platform::removein(d, kNoteName);
      return true;
    case leftcopy_t::noted:
      platform::removein(d, kNoteName);
      return true;
    case leftcopy_t::whole:
      if ((ec = platform::renamein(d, kCopyName, d, name, false))) {
        platform::say(fillin(kNotPutBack, dir + name, ec.message()));
        return false;
      }
      platform::syncdir(d);
      platform::removein(d, kNoteName);
      platform::say(fillin(kPutBack, dir + name));
      return true;
    case leftcopy_t::taken:
      platform::say(fillin(kCopyTaken, dir + kCopyName, name));
      return false;
    case leftcopy_t::unreadable:
      platform::say(fillin(kLeftUnreadable, dir + name, ec.message()));
      return false;
  }
  return false;
}

bool killfile(const fl_t& fnode, const platform::dirhandle& d) {
  platform::say(fillin(kKilling, fnode.name));
  if (std::error_code ec = platform::removein(d, fnode.diskname)) {
    platform::say(fillin(kKillError, ec.message()));
    return false;
  }
  platform::say(kKillDone);
  return true;
}
