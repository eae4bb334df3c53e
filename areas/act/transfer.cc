// Files leaving an area: moved into deathrow with their listing line, or deleted
// from deathrow.
#include "areas/act/transfer.h"

#include <algorithm>

#include "areas/act/leftcopy.h"
#include "areas/read/blocks.h"
#include "areas/read/listingname.h"
#include "areas/write/replace.h"

namespace {

// Mends the end of deathrow's listing once: a Ctrl-Z that ends its text would hide
// what is appended after it, and a last line without its line end would swallow
// the next. Lines appended to a listing that ends its lines with CR alone do so too.
std::error_code checkend(appendlisting& appendto) {
  if (appendto.checked) return {};
  std::string bytes;
  if (std::error_code ec = vfs::readsettled(appendto.f, bytes)) return ec;
  const std::size_t end = platform::textend(bytes);
  const std::string_view text(bytes.data(), end);
  appendto.style = platform::lineendof(text);
  appendto.needbreak = !text.empty() && text.back() != platform::endbytes(appendto.style).back();
  if (end != bytes.size()) {
    if (std::error_code ec = vfs::truncatefile(appendto.f, static_cast<std::int64_t>(end))) {
      return ec;
    }
  }
  appendto.checked = true;
  return {};
}

// Whether the listing, `length` bytes long, already ends with `block`.
bool alreadylast(const appendlisting& appendto, std::int64_t length, const std::string& block) {
  if (appendto.needbreak || length < static_cast<std::int64_t>(block.size())) return false;
  const std::size_t want =
      block.size() + (length > static_cast<std::int64_t>(block.size()) ? 1 : 0);
  std::string tail(want, '\0');
  std::size_t got = 0;
  if (vfs::readat(appendto.f, length - static_cast<std::int64_t>(want), tail.data(), want, got) ||
      got != want) {
    return false;
  }
  return endswithblock(tail, block);
}

// Keeps `appendto` on the file its name holds: a listing put in its place since it was
// opened (rewritten by the board's user or software) gets the next lines, its end
// mended first, so that no line goes into a file that is no longer the listing.
std::error_code followname(appendlisting& appendto, const vfs::dirhandle& d) {
  if (appendto.name.empty()) return {};
  vfs::file now;
  platform::fileinfo named, held;
  std::error_code ec = vfs::openin(d, appendto.name, platform::openmode::append, now);
  if (!ec) ec = vfs::statfile(now, named);
  if (!ec) ec = vfs::statfile(appendto.f, held);
  if (ec) return ec;
  if (named.volume == held.volume && named.index == held.index) return {};
  if ((ec = onename(d, appendto.name, now))) return ec;
  appendto.f = std::move(now);
  appendto.checked = false;
  appendto.needbreak = false;
  return {};
}

// Appends the entry's lines in one write; `before` receives the length to go back
// to, which keeps a line end that completed the listing's last line. `appended`
// tells whether anything was written.
std::error_code appendline(appendlisting& appendto, const vfs::dirhandle& d, const entry_t& e,
                           std::int64_t& before, bool& appended) {
  appended = false;
  if (std::error_code ec = followname(appendto, d)) return ec;
  if (std::error_code ec = checkend(appendto)) return ec;
  if (std::error_code ec = vfs::seekend(appendto.f, before)) return ec;
  const std::string block = entryblock(e, appendto.style);
  // A run killed between writing a line and moving its file leaves the line last;
  // the run that moves the file after all does not list it twice.
  if (alreadylast(appendto, before, block)) return {};
  const std::string brk(appendto.needbreak ? platform::endbytes(appendto.style) : "");
  std::error_code ec = vfs::writebytes(appendto.f, brk + block);
  if (!ec) ec = vfs::syncfile(appendto.f);
  if (ec) {
    vfs::truncatefile(appendto.f, before);
    return ec;
  }
  before += static_cast<std::int64_t>(brk.size());
  appendto.needbreak = false;
  appended = true;
  return {};
}

// Whether deathrow's listing, up to `length`, already holds the very lines `block`.
bool holdsbefore(const appendlisting& appendto, std::int64_t length, const std::string& block) {
  std::string bytes;
  if (vfs::readsettled(appendto.f, bytes)) return false;
  bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(length)));
  return holdsblock(std::string_view(bytes).substr(0, platform::textend(bytes)), block);
}

// Moves a file to another file system: a flushed copy under a temporary name, put
// in place without replacing, and only then the original removed.
std::error_code moveacross(const vfs::dirhandle& from, const vfs::dirhandle& to,
                           const std::string& name, std::int64_t& drift) {
  vfs::removein(to, kCopyName);
  std::error_code ec = copyfile(from, name, to, kCopyName, true, &drift);
  if (!ec) ec = vfs::renamein(to, kCopyName, to, name, false);
  if (ec) {
    vfs::removein(to, kCopyName);
    return ec;
  }
  vfs::syncdir(to);
  if ((ec = vfs::removein(from, name))) {
    vfs::removein(to, name);
    return ec;
  }
  return {};
}

// Writes the note that names a rescue's whole copy, flushed with its directory.
std::error_code writenote(const vfs::dirhandle& d, const std::string& name) {
  vfs::file f;
  vfs::removein(d, kNoteName);
  std::error_code ec = vfs::openin(d, kNoteName, platform::openmode::create, f);
  if (!ec) ec = vfs::writebytes(f, copynote(name));
  if (!ec) ec = vfs::syncfile(f);
  const std::error_code closed = vfs::closefile(f);
  if (!ec) ec = closed;
  if (!ec) ec = vfs::syncdir(d);
  return ec;
}

// Brings a file back from another file system: a flushed copy under kCopyName, a
// note naming it, the original removed, the copy renamed into place, the note
// removed. `left` is set when the original is gone but the copy is not in place.
std::error_code bringacross(const vfs::dirhandle& from, const vfs::dirhandle& to,
                            const std::string& name, bool& left, std::int64_t& drift) {
  left = false;
  // A note left from before goes first: it must never name a copy being made.
  std::error_code ec = vfs::removein(to, kNoteName);
  if (ec && ec != std::errc::no_such_file_or_directory) return ec;
  vfs::removein(to, kCopyName);
  ec = copyfile(from, name, to, kCopyName, true, &drift);
  if (!ec) ec = writenote(to, name);
  if (!ec && (ec = vfs::removein(from, name))) {
    platform::fileinfo info;
    if (vfs::statat(from, name, info) == std::errc::no_such_file_or_directory) ec.clear();
  }
  if (ec) {
    vfs::removein(to, kNoteName);
    vfs::removein(to, kCopyName);
    return ec;
  }
  left = true;
  vfs::syncdir(from);
  if ((ec = vfs::renamein(to, kCopyName, to, name, false))) return ec;
  left = false;
  vfs::syncdir(to);
  vfs::removein(to, kNoteName);
  return {};
}

// The name deathrow holds that differs from `name` only in the case of a-z, or
// empty; the names are read once a pass. A directory that cannot be read tells
// nothing: its error, and no move.
std::string deathrowtwin(appendlisting& appendto, const vfs::dirhandle& dir,
                         const std::string& name, std::error_code& error) {
  if (!appendto.heldread) {
    appendto.heldread = true;
    appendto.helderror = vfs::listdir(dir, appendto.held);
  }
  if ((error = appendto.helderror)) return "";
  for (const std::string& n : appendto.held) {
    if (n != name && samefolded(n, name)) return n;
  }
  return "";
}

// Checks, right before a transfer, that the entry's name in `d` holds still the
// plain file the look-up found: done when it does; otherwise what it holds now, said.
// Nothing is moved or deleted on an old answer.
move_t stillthere(const entry_t& e, const vfs::dirhandle& d, bool kill, teller_t& tell) {
  platform::fileinfo now;
  switch (recheck(d, e, now)) {
    case stillthere_t::same:
      return move_t::done;
    case stillthere_t::gone:
      tell.moved(e, kill, move_t::gone, "", "");
      return move_t::gone;
    case stillthere_t::other:
      break;
  }
  tell.moved(e, kill, move_t::other, d.path + std::string(e.diskname()), "");
  return move_t::other;
}

// Makes deathrow's listing where it is not there: it starts with deathrow's marker
// line, so that it can never be taken for an area's listing.
std::error_code makelisting(const vfs::dirhandle& d, const std::string& bbs) {
  vfs::file made;
  std::error_code ec = vfs::openin(d, bbs, platform::openmode::create, made);
  if (ec) return ec == std::errc::file_exists ? std::error_code() : ec;
  ec = vfs::writebytes(made, platform::dostext(deathrowmarkerline()));
  if (!ec) ec = vfs::setmode(made, platform::newfilemode());
  if (!ec) ec = vfs::syncfile(made);
  const std::error_code closed = vfs::closefile(made);
  if (!ec) ec = closed;
  if (ec) {
    vfs::removein(d, bbs);
    return ec;
  }
  vfs::syncdir(d);
  return {};
}

}  // namespace

std::error_code openappend(const vfs::dirhandle& d, const std::string& bbs, appendlisting& appendto,
                           bool create) {
  appendto.name = bbs;
  appendto.path = d.path + bbs;
  appendto.checked = false;
  appendto.needbreak = false;
  appendto.held.clear();
  appendto.heldread = false;
  appendto.helderror.clear();
  std::error_code ec = vfs::openin(d, bbs, platform::openmode::append, appendto.f);
  if (ec == std::errc::no_such_file_or_directory && create && !(ec = makelisting(d, bbs))) {
    ec = vfs::openin(d, bbs, platform::openmode::append, appendto.f);
  }
  // A listing with another name may be any file of the machine: never written through.
  if (!ec) ec = onename(d, bbs, appendto.f);
  if (ec) appendto.f = vfs::file();
  return ec;
}

move_t movefile(const entry_t& e, const vfs::dirhandle& from, const vfs::dirhandle& to,
                appendlisting& appendto, teller_t& tell) {
  if (const move_t how = stillthere(e, from, false, tell); how != move_t::done) return how;
  tell.moving(e, false);
  const std::string name(e.diskname());
  std::error_code twinerror;
  if (const std::string twin = deathrowtwin(appendto, to, name, twinerror); !twin.empty()) {
    // An identical copy under the name itself, left by a move stopped half-way,
    // settles as always: deathrow takes in no new name.
    const bool copied =
        std::find(appendto.held.begin(), appendto.held.end(), name) != appendto.held.end() &&
        identical(from, name, to, name);
    if (!copied) {
      tell.moved(e, false, move_t::nameheld, twin, "");
      return move_t::nameheld;
    }
  }
  if (twinerror) {
    tell.moved(e, false, move_t::unreadable, to.path, twinerror.message());
    return move_t::unreadable;
  }
  // The line goes in first, so that a run killed at any point never leaves a moved
  // file listed nowhere; it is taken back when the file cannot be moved.
  std::int64_t before = 0;
  bool appended = false;
  if (std::error_code ec = appendline(appendto, to, e, before, appended)) {
    tell.moved(e, false, move_t::appendfailed, appendto.path, ec.message());
    return move_t::appendfailed;
  }
  std::error_code ec = vfs::renamein(from, name, to, name, false);
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) ec = moveacross(from, to, name, drift);
  // An earlier run that was stopped half-way may have left the whole copy in place,
  // its line appended first: only where deathrow's listing holds that very line is
  // the copy this file's. The same upload culled from another area is a name taken.
  if (ec == std::errc::file_exists && identical(from, name, to, name)) {
    const std::string block = entryblock(e, appendto.style);
    if (!appended || holdsbefore(appendto, before, block)) {
      // A listing that cannot be cut back lists it twice, and its pass drops the second.
      if (appended) vfs::truncatefile(appendto.f, before);
      vfs::syncdir(to);
      ec = vfs::removein(from, name);
    }
  }
  if (ec) {
    vfs::truncatefile(appendto.f, before);
    const move_t how = ec == std::errc::file_exists ? move_t::nameheld : move_t::renamefailed;
    tell.moved(e, false, how, how == move_t::nameheld ? name : "",
               how == move_t::nameheld ? "" : ec.message());
    return how;
  }
  vfs::syncdir(to);
  vfs::syncdir(from);
  appendto.held.push_back(name);
  tell.moved(e, false, move_t::done, "", "");
  if (drift != 0) tell.drifted(to.path + name, drift);
  return move_t::done;
}

broughtback_t bringback(const entry_t& e, const vfs::dirhandle& from, const vfs::dirhandle& to,
                        appendlisting& appendto, teller_t& tell) {
  tell.moving(e, false);
  const std::string name(e.diskname());
  // The lines go in first, so that the file is listed wherever it is stopped.
  std::int64_t before = 0;
  bool appended = false;
  if (std::error_code ec = appendline(appendto, to, e, before, appended)) {
    tell.moved(e, false, move_t::appendfailed, appendto.path, ec.message());
    return broughtback_t::no;
  }
  std::error_code ec = vfs::renamein(from, name, to, name, false);
  bool left = false;
  std::int64_t drift = 0;
  if (ec == std::errc::cross_device_link) ec = bringacross(from, to, name, left, drift);
  if (ec && left) {
    tell.moved(e, false, move_t::noted, to.path + kCopyName, ec.message());
    return broughtback_t::noted;
  }
  if (ec) {
    vfs::truncatefile(appendto.f, before);
    tell.moved(e, false, move_t::renamefailed, "", ec.message());
    return broughtback_t::no;
  }
  vfs::syncdir(to);
  vfs::syncdir(from);
  tell.moved(e, false, move_t::done, "", "");
  if (drift != 0) tell.drifted(to.path + name, drift);
  return broughtback_t::done;
}

bool settleleft(const vfs::dirhandle& d, const vfs::dirhandle& deathrow, teller_t& tell,
                bool& changed) {
  std::string name;
  std::error_code ec;
  const leftcopy_t how = leftcopy(d, deathrow, name, ec);
  changed = how != leftcopy_t::none;
  switch (how) {
    case leftcopy_t::none:
      return true;
    case leftcopy_t::stale:
      vfs::removein(d, kCopyName);
      vfs::removein(d, kNoteName);
      return true;
    case leftcopy_t::noted:
      vfs::removein(d, kNoteName);
      return true;
    case leftcopy_t::whole:
      if ((ec = vfs::renamein(d, kCopyName, d, name, false))) {
        tell.settled(how, d.path + name, name, ec);
        return false;
      }
      vfs::syncdir(d);
      vfs::removein(d, kNoteName);
      tell.settled(how, d.path + name, name, ec);
      return true;
    case leftcopy_t::taken:
      tell.settled(how, d.path + kCopyName, name, ec);
      return false;
    case leftcopy_t::unreadable:
      tell.settled(how, d.path + name, name, ec);
      return false;
  }
  return false;
}

move_t killfile(const entry_t& e, const vfs::dirhandle& d, teller_t& tell) {
  if (const move_t how = stillthere(e, d, true, tell); how != move_t::done) return how;
  tell.moving(e, true);
  if (std::error_code ec = vfs::removein(d, std::string(e.diskname()))) {
    tell.moved(e, true, move_t::renamefailed, "", ec.message());
    return move_t::renamefailed;
  }
  tell.moved(e, true, move_t::done, "", "");
  return move_t::done;
}
