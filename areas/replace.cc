// Putting a freshly written listing in place so that FILES.BBS is at every instant
// either the whole previous listing or the whole new one.
#include <algorithm>

#include "areas/deathrow.h"

namespace {

constexpr char kNotOwned[] = "   <%s> now belongs to %s\n";

bool isnotfound(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

// Keeps the current listing as the backup, which is replaced only once the new
// backup is whole.
std::error_code keepbackup(const std::string& dir) {
  const std::string bbs = dir + kListingName;
  const std::string bak = dir + kBackupName;
  std::error_code ec = platform::removefile(bak);
  if (ec && !isnotfound(ec)) return ec;
  ec = platform::linkfile(bbs, bak);
  if (!ec || ec == std::errc::file_exists) return ec;
  // No hard links here: a flushed copy instead.
  const std::string temp = dir + kBackupCopyName;
  ec = copyfile(bbs, temp, true);
  if (!ec) ec = platform::renamereplace(temp, bak);
  if (ec) platform::removefile(temp);
  return ec;
}

}  // namespace

std::error_code keepowners(const platform::file& f, const platform::fileinfo& was,
                           const std::string& path, std::string& said) {
  said.clear();
  bool owned = true;
  platform::fileinfo now;
  const std::error_code ec = platform::keepowner(f, was, owned);
  if (!owned && !platform::statfile(f, now)) {
    said = fillin(
        kNotOwned, path,
        "<" + platform::username(now.owner) + ">, not <" + platform::username(was.owner) + ">");
  }
  return ec;
}

std::error_code copyfile(const std::string& from, const std::string& to, bool keeptime,
                         std::int64_t* drift) {
  platform::file in;
  platform::fileinfo info;
  std::error_code ec = platform::openfile(from, platform::openmode::readplain, in);
  if (!ec) ec = platform::statfile(in, info);
  if (ec) return ec;
  platform::file out;
  // A leftover at `to` goes first; the copy is made only under a name no one holds.
  platform::removefile(to);
  if ((ec = platform::openfile(to, platform::openmode::create, out))) return ec;
  char buf[65536];
  for (;;) {
    std::size_t got = 0;
    if ((ec = platform::readbytes(in, buf, sizeof buf, got))) break;
    if (got == 0) break;
    if ((ec = platform::writebytes(out, std::string_view(buf, got)))) break;
  }
  // The copy is the original's in all but its name: its permission bits and, where
  // this process may give them, its owner and group.
  bool owned = true;
  if (!ec) ec = platform::keepowner(out, info, owned);
  if (!ec && keeptime) ec = platform::setmtime(out, info.mtime);
  // The date the copy has, read back: a file system may keep it more coarsely, and
  // one (FUSE's fusefat) sets no last-write time without the access time.
  platform::fileinfo copied;
  if (!ec && keeptime && !platform::statfile(out, copied) && copied.mtime != info.mtime) {
    ec = platform::settimes(out, info.mtime, info.mtime);
    if (!ec && !platform::statfile(out, copied) && drift != nullptr) {
      *drift = copied.mtime - info.mtime;
    }
  }
  if (!ec) ec = platform::syncfile(out);
  std::error_code closed = platform::closefile(out);
  if (!ec) ec = closed;
  if (ec) platform::removefile(to);
  return ec;
}

std::error_code replacelisting(const std::string& dir, const std::string& temp) {
  // The new listing is written next to the old one, so the final rename stays within
  // one directory; one written elsewhere moves there first, across file systems as
  // a copy.
  const std::string staged = dir + kTempName;
  std::error_code ec;
  if (staged != temp) {
    ec = platform::renamereplace(temp, staged);
    if (ec == std::errc::cross_device_link) {
      ec = copyfile(temp, staged, false);
      if (!ec) platform::removefile(temp);
    }
    if (ec) {
      platform::removefile(temp);
      return ec;
    }
  }
  if (!ec) ec = keepbackup(dir);
  if (!ec) ec = platform::renamereplace(staged, dir + kListingName);
  if (ec) {
    platform::removefile(staged);
    return ec;
  }
  // The new listing is in place; a directory that cannot be flushed must not make
  // the run say it was left as it was.
  platform::syncdir(dir);
  return {};
}

afterfail_t afterfailure(const std::string& dir, std::string_view oldbytes,
                         std::string_view newbytes) {
  const std::string bbs = dir + kListingName;
  std::string now;
  const std::error_code read = platform::readall(bbs, now);
  if (!read) {
    if (now == oldbytes) return afterfail_t::old;
    if (now == newbytes) return afterfail_t::fresh;
  }
  // A listing that someone else put there meanwhile (the board software, say) is
  // theirs: it stays.
  if (read != std::errc::no_such_file_or_directory) return afterfail_t::other;
  // FILES.BBS is gone: the old listing comes back from FILES.BAK when that holds it,
  // without replacing one that appears meanwhile.
  std::string bak;
  if (platform::readall(dir + kBackupName, bak) || bak != oldbytes) return afterfail_t::neither;
  const std::string staged = dir + kTempName;
  std::error_code ec = copyfile(dir + kBackupName, staged, true);
  if (!ec) ec = platform::renamenoreplace(staged, bbs);
  if (ec) {
    platform::removefile(staged);
    return afterfail_t::neither;
  }
  platform::syncdir(dir);
  return afterfail_t::restored;
}

namespace {

listingstate_t compared(const std::string& path, std::string_view seen, std::string& extra) {
  platform::file f;
  if (platform::openfile(path, platform::openmode::readplain, f)) return listingstate_t::changed;
  // Compared a piece at a time, so that the listing is not held twice.
  char piece[16384];
  std::size_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (platform::readat(f, static_cast<std::int64_t>(at), piece, sizeof piece, got)) {
      return listingstate_t::changed;
    }
    if (got == 0) break;
    const std::string_view now(piece, got);
    const std::size_t same = at < seen.size() ? std::min(got, seen.size() - at) : 0;
    if (now.substr(0, same) != seen.substr(std::min(at, seen.size()), same)) {
      return listingstate_t::changed;
    }
    extra.append(now.substr(same));
    at += got;
  }
  if (at < seen.size()) return listingstate_t::changed;
  return extra.empty() ? listingstate_t::same : listingstate_t::appended;
}

}  // namespace

listingstate_t listingnow(const std::string& path, std::string_view seen, std::string& extra) {
  extra.clear();
  const listingstate_t state = compared(path, seen, extra);
  if (state == listingstate_t::changed) extra.clear();
  return state;
}

std::error_code rewritelisting(const std::string& dir, std::string_view seen,
                               std::string_view bytes, bool& changed, std::string& notowned) {
  changed = false;
  notowned.clear();
  const std::string path = dir + kListingName;
  const std::string temp = dir + kTempName;
  platform::file f;
  platform::removefile(temp);
  std::error_code ec = platform::openfile(temp, platform::openmode::create, f);
  if (!ec) ec = platform::writebytes(f, bytes);
  {
    // Closed again at once: Windows replaces no file that is open. Owners and modes
    // come only from a plain listing.
    platform::file old;
    platform::fileinfo was;
    if (!ec && !platform::openfile(path, platform::openmode::readplain, old) &&
        !platform::statfile(old, was)) {
      ec = keepowners(f, was, path, notowned);
    }
  }
  if (!ec) ec = platform::syncfile(f);
  const std::error_code closed = platform::closefile(f);
  if (!ec) ec = closed;
  std::string extra;
  if (!ec && listingnow(path, seen, extra) != listingstate_t::same) changed = true;
  if (!ec && !changed) ec = replacelisting(dir, temp);
  if (ec || changed) {
    platform::removefile(temp);
    notowned.clear();
  }
  return ec;
}
