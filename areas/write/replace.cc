// Putting a freshly written listing in place so that FILES.BBS is at every instant
// either the whole previous listing or the whole new one.
#include "areas/write/replace.h"

#include <algorithm>

#include "areas/read/listing.h"
#include "areas/read/listingname.h"

namespace {

constexpr char kNotOwned[] = "   <%s> now belongs to %s\n";
constexpr char kLate[] = "   %s lines appended while the listing was replaced carried from <%s>\n";
constexpr char kLateKept[] = "   lines appended while the listing was replaced stay in <%s>: %s\n";

// How often a pass looks again for uploads appended while it wrote its listing.
constexpr int kChecks = 100;

bool isnotfound(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

// Keeps the current listing as the backup, which is replaced only once the new
// backup is whole.
std::error_code keepbackup(const vfs::dirhandle& d, const std::string& bbs) {
  const std::string bak = backupname(bbs);
  std::error_code ec = vfs::removein(d, bak);
  if (ec && !isnotfound(ec)) return ec;
  ec = vfs::linkin(d, bbs, bak);
  if (!ec || ec == std::errc::file_exists) return ec;
  // No hard links here: a flushed copy instead.
  ec = copyfile(d, bbs, d, kBackupCopyName, true);
  if (!ec) ec = vfs::renamein(d, kBackupCopyName, d, bak, true);
  if (ec) vfs::removein(d, kBackupCopyName);
  return ec;
}

}  // namespace

namespace {

// Bytes the board software appended as CR LF lines, whether it ended them with LF
// alone or, in a listing that ends its lines so (`cronly`), with CR alone.
std::string withcrlf(std::string_view extra, bool cronly) {
  std::string out;
  out.reserve(extra.size() + extra.size() / 16);
  for (const char c : extra) {
    if (c == '\r' && cronly) {
      out += "\r\n";
    } else if (c == '\n' && (out.empty() || out.back() != '\r')) {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Whether `extra`, found behind the bytes `seen`, can be what the board software
// appends: whole lines behind a whole last line, none the program's own. A listing
// read while it was being rewritten ends mid-line, or lacks lines the rest of the
// rewrite holds (the uploads marker among them): taken for appended uploads, its
// entries would come back as new ones.
bool appendedonly(std::string_view seen, std::string_view extra) {
  const std::string_view text = seen.substr(0, platform::textend(seen));
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') return false;
  for (std::size_t at = 0; at < extra.size();) {
    std::size_t end = extra.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = extra.size();
    const std::string_view line = extra.substr(at, end - at);
    if (ismarker(line) || isuploads(line)) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

namespace {
std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}
}  // namespace

void madelisting_t::add(std::string_view bytes) {
  std::size_t i = 0;
  // The word begun by the pieces before is filled first.
  for (; i < bytes.size() && length % 8 != 0; ++i, ++length) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (length % 8));
    if (length % 8 == 7) {
      hash = mix(hash, word);
      word = 0;
    }
  }
  for (; i + 8 <= bytes.size(); i += 8, length += 8) {
    std::uint64_t w = 0;
    for (int k = 7; k >= 0; --k) w = w << 8 | static_cast<unsigned char>(bytes[i + k]);
    hash = mix(hash, w);
  }
  for (; i < bytes.size(); ++i, ++length) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (length % 8));
  }
}

std::uint64_t madelisting_t::sum() const { return length % 8 == 0 ? hash : mix(hash, word); }

bool madelisting_t::is(std::string_view bytes) const {
  if (bytes.size() != length) return false;
  madelisting_t other;
  other.add(bytes);
  return other.sum() == sum();
}

std::string carried(std::string_view extra, std::string_view seen) {
  const std::string_view text = seen.substr(0, platform::textend(seen));
  const bool cr = platform::cronly(text) && extra.find('\n') == std::string_view::npos;
  return platform::inlineends(withcrlf(extra, cr), platform::lineendof(text));
}

std::string carrybackuploads(const vfs::dirhandle& d, const std::string& bbs, std::string_view seen,
                             const platform::fileinfo& was) {
  // The old listing is the backup now, under a second name; what the board software
  // appended to it after the pass's last look stands behind what the pass read.
  // Read only when it has grown (most nights nothing is there), and only when it is
  // the very file that was the listing: anything put at its name since is no one's
  // uploads.
  platform::fileinfo info;
  std::string bak;
  vfs::file old;
  if (vfs::statat(d, backupname(bbs), info) ||
      info.length <= static_cast<std::int64_t>(seen.size()) ||
      vfs::openin(d, backupname(bbs), platform::openmode::readplain, old) ||
      vfs::statfile(old, info) || info.volume != was.volume || info.index != was.index ||
      vfs::readsettled(old, bak) || bak.size() <= seen.size() ||
      std::string_view(bak).substr(0, seen.size()) != seen ||
      !appendedonly(seen, std::string_view(bak).substr(seen.size()))) {
    return "";
  }
  vfs::closefile(old);
  const std::string lines = carried(std::string_view(bak).substr(seen.size()), seen);
  vfs::file f;
  std::int64_t end = 0;
  std::error_code ec = vfs::openin(d, bbs, platform::openmode::append, f);
  if (!ec) ec = vfs::seekend(f, end);
  if (!ec) ec = vfs::writebytes(f, lines);
  if (!ec) ec = vfs::syncfile(f);
  const std::error_code closed = vfs::closefile(f);
  if (!ec) ec = closed;
  if (ec) return fillin(kLateKept, d.path + backupname(bbs), ec.message());
  const char eol = platform::endbytes(platform::fileends(seen)).back();
  const auto n = std::count(lines.begin(), lines.end(), eol);
  return fillin(kLate, std::to_string(n), d.path + backupname(bbs));
}

std::error_code keepowners(vfs::file& f, const platform::fileinfo& was, const std::string& path,
                           std::string& said) {
  said.clear();
  bool owned = true;
  platform::fileinfo now;
  const std::error_code ec = vfs::keepowner(f, was, owned);
  if (!owned && !vfs::statfile(f, now)) {
    said = fillin(
        kNotOwned, path,
        "<" + platform::username(now.owner) + ">, not <" + platform::username(was.owner) + ">");
  }
  return ec;
}

std::error_code copyfile(const vfs::dirhandle& fromdir, const std::string& from,
                         const vfs::dirhandle& todir, const std::string& to, bool keeptime,
                         std::int64_t* drift) {
  vfs::file in;
  platform::fileinfo info;
  std::error_code ec = vfs::openin(fromdir, from, platform::openmode::readplain, in);
  if (!ec) ec = vfs::statfile(in, info);
  if (ec) return ec;
  vfs::file out;
  // A leftover at `to` goes first; the copy is made only under a name no one holds.
  vfs::removein(todir, to);
  if ((ec = vfs::openin(todir, to, platform::openmode::create, out))) return ec;
  // Holes stay holes: a sparse file's copy takes no more room than it does.
  ec = vfs::copydata(in, out);
  // The copy is the original's in all but its name: its permission bits and, where
  // this process may give them, its owner and group.
  bool owned = true;
  if (!ec) ec = vfs::keepowner(out, info, owned);
  if (!ec && keeptime) ec = vfs::setmtime(out, info.mtime);
  // The date the copy has, read back: a file system may keep it more coarsely, and
  // one (FUSE's fusefat) sets no last-write time without the access time.
  platform::fileinfo copied;
  if (!ec && keeptime && !vfs::statfile(out, copied) && copied.mtime != info.mtime) {
    ec = vfs::settimes(out, info.mtime);
    if (!ec && !vfs::statfile(out, copied) && drift != nullptr) {
      *drift = copied.mtime - info.mtime;
    }
  }
  if (!ec) ec = vfs::syncfile(out);
  std::error_code closed = vfs::closefile(out);
  if (!ec) ec = closed;
  if (ec) vfs::removein(todir, to);
  return ec;
}

std::error_code replacelisting(const vfs::dirhandle& d, const std::string& bbs) {
  // The new listing is written next to the old one, so the final rename stays within
  // one directory.
  std::error_code ec = keepbackup(d, bbs);
  if (!ec) ec = vfs::renamein(d, kTempName, d, bbs, true);
  if (ec) {
    vfs::removein(d, kTempName);
    return ec;
  }
  // The new listing is in place; a directory that cannot be flushed must not make
  // the run say it was left as it was.
  vfs::syncdir(d);
  return {};
}

place_t afterfailure(const vfs::dirhandle& d, const std::string& bbs, std::string_view oldbytes,
                     const madelisting_t& made) {
  std::string now;
  const std::error_code read = vfs::readall(d, bbs, now);
  if (!read) {
    if (now == oldbytes) return place_t::old;
    if (made.is(now)) return place_t::fresh;
  }
  // A listing that someone else put there meanwhile (the board software, say) is
  // theirs: it stays.
  if (read != std::errc::no_such_file_or_directory) return place_t::other;
  // FILES.BBS is gone: the old listing comes back from FILES.BAK when that holds it,
  // without replacing one that appears meanwhile.
  std::string bak;
  if (vfs::readall(d, backupname(bbs), bak) || bak != oldbytes) return place_t::neither;
  std::error_code ec = copyfile(d, backupname(bbs), d, kTempName, true);
  if (!ec) ec = vfs::renamein(d, kTempName, d, bbs, false);
  if (ec) {
    vfs::removein(d, kTempName);
    return place_t::neither;
  }
  vfs::syncdir(d);
  return place_t::restored;
}

namespace {

listingstate_t compared(const vfs::dirhandle& d, const std::string& bbs, std::string_view seen,
                        std::string& extra, platform::fileinfo& info) {
  vfs::file f;
  platform::fileinfo before;
  if (vfs::openin(d, bbs, platform::openmode::readplain, f) || vfs::statfile(f, before)) {
    return listingstate_t::changed;
  }
  // Compared a piece at a time, so that the listing is not held twice.
  char piece[16384];
  std::size_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (vfs::readat(f, static_cast<std::int64_t>(at), piece, sizeof piece, got)) {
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
  // A listing written to while it was compared is not the one compared.
  if (vfs::statfile(f, info) || info.changed != before.changed || info.length != before.length) {
    return listingstate_t::changed;
  }
  return extra.empty() ? listingstate_t::same : listingstate_t::appended;
}

}  // namespace

listingstate_t listingnow(const vfs::dirhandle& d, const std::string& bbs, std::string_view seen,
                          std::string& extra, const platform::fileinfo& read,
                          platform::fileinfo* now) {
  extra.clear();
  platform::fileinfo info;
  listingstate_t state = compared(d, bbs, seen, extra, info);
  if (state == listingstate_t::appended && !appendedonly(seen, extra)) {
    state = listingstate_t::changed;
  }
  // The same bytes written again since they were read (the board software rewriting
  // the listing in place, maybe caught half-way once more) are a rewrite.
  if (state == listingstate_t::same && read.changed != 0 && info.changed != read.changed) {
    state = listingstate_t::changed;
  }
  if (now != nullptr) *now = info;
  if (state == listingstate_t::changed) extra.clear();
  return state;
}

std::error_code endlisting(const vfs::dirhandle& d, const std::string& bbs, vfs::file& temp,
                           std::error_code written, std::string_view seen, bool carry,
                           lateuploads_t& late, bool& changed, std::string& notowned) {
  changed = false;
  notowned.clear();
  std::error_code ec = written;
  if (!ec) ec = vfs::syncfile(temp);
  listingstate_t state = listingstate_t::same;
  std::string extra;
  for (int round = 0; !ec && round < kChecks; ++round) {
    const std::string_view now = late.seen.empty() ? seen : std::string_view(late.seen);
    platform::fileinfo found;
    state = listingnow(d, bbs, now, extra, late.read, &found);
    // What the next look and the replacement hold it to.
    if (late.read.changed != 0) late.read = found;
    if (state != listingstate_t::appended || !carry) break;
    const std::string lines = carried(extra, now);
    ec = vfs::writebytes(temp, lines);
    if (!ec) ec = vfs::syncfile(temp);
    late.lines += lines;
    if (late.seen.empty()) late.seen.assign(seen);
    late.seen += extra;
  }
  changed = state != listingstate_t::same;
  {
    // Owners and modes come only from a plain listing; it is closed again at once,
    // as Windows replaces no file that is open.
    vfs::file old;
    platform::fileinfo was;
    std::error_code oec = vfs::openin(d, bbs, platform::openmode::readplain, old);
    if (!oec) oec = vfs::statfile(old, was);
    if (oec == std::errc::no_such_file_or_directory) changed = true;
    if (!oec && late.read.changed != 0 && was.changed != late.read.changed) changed = true;
    if (!oec) late.was = was;
    if (!ec && !changed) ec = oec ? oec : keepowners(temp, was, d.path + bbs, notowned);
  }
  const std::error_code closed = vfs::closefile(temp);
  if (!ec) ec = closed;
  return ec;
}

std::error_code rewritelisting(const vfs::dirhandle& d, const std::string& bbs,
                               std::string_view seen, std::string_view bytes, bool& changed,
                               std::string& notowned) {
  vfs::file f;
  vfs::removein(d, kTempName);
  std::error_code ec = vfs::openin(d, kTempName, platform::openmode::create, f);
  lateuploads_t late;
  changed = false;
  if (!ec)
    ec = endlisting(d, bbs, f, vfs::writebytes(f, bytes), seen, false, late, changed, notowned);
  if (!ec && !changed) ec = replacelisting(d, bbs);
  if (ec || changed) {
    vfs::removein(d, kTempName);
    notowned.clear();
    return ec;
  }
  notowned += carrybackuploads(d, bbs, seen, late.was);
  return ec;
}
