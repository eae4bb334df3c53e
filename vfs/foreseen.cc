// The foreseen file system: the disk read as it stands, every change laid over it
// in memory.
#include "vfs/foreseen.h"

#include <algorithm>
#include <cstring>

#include "platform/fold.h"
#include "platform/textfile.h"

namespace {

// Answers file system calls from the disk until something is changed, and from memory after that.
// Each directory has a map from names to node numbers laid over the disk's own names: a number
// stands for a node, 0 for a removed name, and no entry means the disk decides. A node keeps a
// file's facts and, once it is loaded, its bytes; until then it remembers where on the disk to
// read them. Handles carry node numbers counted from 1, so opendir must come before any call on a
// directory, and open before any call on a file.
std::error_code error(std::errc e) { return std::make_error_code(e); }

// The identities of files made here stand apart from any the disk gives.
constexpr std::uint64_t kMadeIndex = std::uint64_t{1} << 63;

}  // namespace

foreseenfs::dir_t& foreseenfs::dirof(const vfs::dirhandle& d) { return dirs_[d.node - 1]; }

std::error_code foreseenfs::opendir(const std::string& path, vfs::dirhandle& d) {
  d = vfs::dirhandle();
  d.fs = this;
  d.path = path;
  // One directory however it is spelt: by the identity of what the path leads to.
  platform::fileinfo info;
  // An empty path is looked up as the current directory. If the look-up fails or tells no
  // identity, directories are matched by the text of their path instead.
  const bool known = !platform::statfollow(path.empty() ? "." : path, info) && info.directory &&
                     (info.volume | info.index) != 0;
  for (std::size_t i = 0; i < dirs_.size(); ++i) {
    const dir_t& x = dirs_[i];
    if (known ? x.volume == info.volume && x.index == info.index : x.path == path) {
      d.node = i + 1;
      // A directory opened again shares the entry, and so the changes already laid over it, and
      // gets the result of its first opening.
      return x.opened;
    }
  }
  // A deque doesn't move its elements when one is added at the end, so references to directories
  // and nodes held across such an addition stay good.
  dir_t& made = dirs_.emplace_back();
  made.path = path;
  made.volume = known ? info.volume : 0;
  made.index = known ? info.index : 0;
  made.opened = platform::opendirectory(path, made.disk);
  const facts_t facts = factsof(made.disk);
  made.twoseconds = facts.twoseconds;
  made.secondnames = facts.secondnames;
  made.folds = facts.folds;
  d.node = dirs_.size();
  return made.opened;
}

// An exact match is tried first, and the whole map is searched only where the directory folds
// case. The end iterator means nothing is laid over the name, which differs from an entry of 0, a
// removed name.
std::map<std::string, std::size_t>::iterator foreseenfs::entry(dir_t& d, const std::string& name) {
  auto it = d.names.find(name);
  if (it != d.names.end() || !d.folds) return it;
  for (it = d.names.begin(); it != d.names.end(); ++it) {
    if (samefolded(it->first, name)) return it;
  }
  return it;
}

// A removal is stored as 0 rather than erased, or the disk's name would show through again. Where
// case folds, other spellings are dropped first: laying FOO beside foo would otherwise list one
// file twice.
void foreseenfs::setname(dir_t& d, const std::string& name, std::size_t node) {
  if (d.folds) {
    for (auto it = d.names.begin(); it != d.names.end();) {
      it = it->first != name && samefolded(it->first, name) ? d.names.erase(it) : std::next(it);
    }
  }
  d.names[name] = node;
}

// Once a node is loaded its stored length is out of date: a file of 100 bytes with 20 appended
// still has 100 in info, while bytes gives the right 120.
platform::fileinfo foreseenfs::infoof(const node_t& n) const {
  platform::fileinfo info = n.info;
  if (n.loaded) info.length = static_cast<std::int64_t>(n.bytes.size());
  return info;
}

std::error_code foreseenfs::take(std::size_t dir, const std::string& name, std::size_t& node) {
  dir_t& d = dirs_[dir];
  if (auto it = entry(d, name); it != d.names.end()) {
    if (it->second == 0) return error(std::errc::no_such_file_or_directory);
    node = it->second;
    return {};
  }
  platform::fileinfo info;
  if (std::error_code ec = platform::statat(d.disk, name, info)) return ec;
  // Where a name's look-up tells no identity (Windows), the open file does: a copy is
  // never taken for its original.
  if (info.regular && (info.volume | info.index) == 0) {
    platform::file f;
    platform::fileinfo opened;
    if (!platform::openin(d.disk, name, platform::openmode::readplain, f) &&
        !platform::statfile(f, opened)) {
      info.volume = opened.volume;
      info.index = opened.index;
    }
  }
  const auto id = std::make_pair(info.volume, info.index);
  // An identity of all zeros means none was told. Such files must each get a node of their own, or
  // the second one met would be taken for the first.
  if (auto it = taken_.find(id); it != taken_.end() && (info.volume | info.index) != 0) {
    node = it->second;
  } else {
    node_t& n = nodes_.emplace_back();
    n.info = info;
    // The place on the disk stays valid whatever is renamed here, because renames touch only the
    // name maps: a file renamed from A to B is still read from the disk as A.
    n.diskdir = dir;
    n.diskname = name;
    n.twoseconds = d.twoseconds;
    node = nodes_.size();
    taken_[id] = node;
  }
  // The search above found no spelling of this name, so there is none to clear and setname isn't
  // needed.
  d.names[name] = node;
  return {};
}

std::error_code foreseenfs::load(node_t& n) {
  if (n.loaded) return {};
  platform::file f;
  std::error_code ec =
      platform::openin(dirs_[n.diskdir].disk, n.diskname, platform::openmode::readplain, f);
  if (!ec) ec = platform::readall(f, n.bytes);
  if (ec) return ec;
  // Set only after the whole file has been read; after a failure the node still counts as the
  // disk's.
  n.loaded = true;
  if (keepflushed_) n.flushed = n.bytes;
  return {};
}

std::error_code foreseenfs::list(const vfs::dirhandle& d, std::vector<std::string>& names) {
  dir_t& dir = dirof(d);
  if (std::error_code ec = platform::listdir(dir.disk, names)) return ec;
  // Names with an entry are taken out of the disk's list, then those with a node are added. With A
  // and B on the disk, A removed and C made, the disk's A goes, B stays and C is added.
  names.erase(
      std::remove_if(names.begin(), names.end(),
                     [&](const std::string& n) { return entry(dir, n) != dir.names.end(); }),
      names.end());
  for (const auto& [name, node] : dir.names) {
    if (node != 0) names.push_back(name);
  }
  return {};
}

std::error_code foreseenfs::stat(const vfs::dirhandle& d, const std::string& name,
                                 platform::fileinfo& info) {
  dir_t& dir = dirof(d);
  if (auto it = entry(dir, name); it != dir.names.end()) {
    if (it->second == 0) return error(std::errc::no_such_file_or_directory);
    info = infoof(nodes_[it->second - 1]);
    return {};
  }
  // A mere look-up makes no node, so a file nobody has opened or changed is still reported as the
  // disk has it now.
  return platform::statat(dir.disk, name, info);
}

std::error_code foreseenfs::open(const vfs::dirhandle& d, const std::string& name,
                                 platform::openmode mode, vfs::file& f) {
  dir_t& dir = dirof(d);
  std::size_t id = 0;
  if (mode == platform::openmode::create) {
    platform::fileinfo info;
    // Only a clear answer that the name doesn't exist lets the file be made; any other error is
    // passed on.
    if (std::error_code ec = stat(d, name, info); !ec) {
      return error(std::errc::file_exists);
    } else if (ec != std::errc::no_such_file_or_directory) {
      return ec;
    }
    node_t& n = nodes_.emplace_back();
    n.loaded = true;
    n.info.regular = true;
    n.info.mode = 0600;
    n.info.mtime = platform::now();
    n.info.volume = dir.volume;
    // The count goes below the top bit, so the first file made gets 2^63 + 1 and the second 2^63 +
    // 2.
    n.info.index = kMadeIndex | ++made_;
    n.twoseconds = dir.twoseconds;
    id = nodes_.size();
    setname(dir, name, id);
    f = vfs::file();
  } else {
    // Opening for reading takes a node too, because the handle refers to the file by its node
    // number.
    if (std::error_code ec = take(d.node - 1, name, id)) return ec;
    node_t& n = nodes_[id - 1];
    if (!n.info.regular) return platform::notplain();
    const bool writes = mode == platform::openmode::readwrite || mode == platform::openmode::append;
    platform::file disk;
    std::error_code ec;
    // A file opened for writing is read into memory now, so a file that can't be read fails here
    // and not at the first write. One opened for reading keeps a disk handle instead, unless its
    // bytes are already in memory.
    if (writes) {
      ec = load(n);
    } else if (!n.loaded) {
      ec = platform::openin(dirs_[n.diskdir].disk, n.diskname, platform::openmode::readplain, disk);
    }
    if (ec) return ec;
    f = vfs::file();
    f.disk = std::move(disk);
  }
  f.fs = this;
  // Nodes are never erased, so the handle goes on working after the file is renamed or removed.
  f.node = id;
  f.appending = mode == platform::openmode::append;
  return {};
}

std::error_code foreseenfs::remove(const vfs::dirhandle& d, const std::string& name) {
  platform::fileinfo info;
  if (std::error_code ec = stat(d, name, info)) return ec;
  if (info.directory) return error(std::errc::is_a_directory);
  // Only the name goes: the node stays, for open handles and for any other name that leads to it.
  setname(dirof(d), name, 0);
  return {};
}

std::error_code foreseenfs::rename(const vfs::dirhandle& from, const std::string& a,
                                   const vfs::dirhandle& to, const std::string& b, bool replace) {
  dir_t& fromdir = dirof(from);
  dir_t& todir = dirof(to);
  // Tested before anything is taken, so a caller sees the same refusal as between two real volumes
  // and has to copy instead.
  if (fromdir.volume != todir.volume) return error(std::errc::cross_device_link);
  std::size_t id = 0;
  if (std::error_code ec = take(from.node - 1, a, id)) return ec;
  platform::fileinfo info;
  if (std::error_code ec = stat(to, b, info); !ec) {
    if (!replace) return error(std::errc::file_exists);
    if (info.directory) return error(std::errc::is_a_directory);
    // One file under both names: renaming it over itself changes nothing.
    const auto it = entry(todir, b);
    if (it != todir.names.end() && it->second == id) return {};
  } else if (ec != std::errc::no_such_file_or_directory) {
    return ec;
  }
  // Everything that can fail is behind us, so the two names change together. No bytes move: if A
  // was node 3, A becomes 0 and B becomes 3.
  setname(fromdir, a, 0);
  setname(todir, b, id);
  return {};
}

std::error_code foreseenfs::link(const vfs::dirhandle& d, const std::string& from,
                                 const std::string& to) {
  dir_t& dir = dirof(d);
  if (!dir.secondnames) return error(std::errc::operation_not_permitted);
  std::size_t id = 0;
  if (std::error_code ec = take(d.node - 1, from, id)) return ec;
  platform::fileinfo info;
  if (std::error_code ec = stat(d, to, info); !ec) {
    return error(std::errc::file_exists);
  } else if (ec != std::errc::no_such_file_or_directory) {
    return ec;
  }
  // Both names now lead to one node, so a write or a new date through either shows under the
  // other.
  setname(dir, to, id);
  return {};
}

std::error_code foreseenfs::stamp(const vfs::dirhandle& d, const std::string& name,
                                  std::int64_t mtime) {
  std::size_t id = 0;
  if (std::error_code ec = take(d.node - 1, name, id)) return ec;
  nodes_[id - 1].info.mtime = mtime;
  return {};
}

// Names live in memory only, so there is nothing to flush; loseunflushed leaves them alone as
// well.
std::error_code foreseenfs::syncdir(const vfs::dirhandle&) { return {}; }

std::error_code foreseenfs::read(vfs::file& f, char* buf, std::size_t n, std::size_t& got) {
  const std::error_code ec = readat(f, f.pos, buf, n, got);
  // The position moves by what was read, not by what was asked for: at 8 in a file of 10 bytes,
  // asking for 4 gives 2 and leaves it at 10, where the next read gives 0.
  if (!ec) f.pos += static_cast<std::int64_t>(got);
  return ec;
}

std::error_code foreseenfs::readat(const vfs::file& f, std::int64_t offset, char* buf,
                                   std::size_t n, std::size_t& got) {
  got = 0;
  const node_t& node = nodes_[f.node - 1];
  if (offset < 0) return error(std::errc::invalid_argument);
  // The node is asked, not the handle: when another handle has since loaded the file for writing,
  // this one reads the changed bytes from memory too.
  if (!node.loaded) return platform::readat(f.disk, offset, buf, n, got);
  const auto at = static_cast<std::uint64_t>(offset);
  // Reading at or past the end is no error; got stays 0, which is how callers see the end.
  if (at >= node.bytes.size()) return {};
  got = std::min<std::size_t>(n, node.bytes.size() - static_cast<std::size_t>(at));
  std::memcpy(buf, node.bytes.data() + at, got);
  return {};
}

std::error_code foreseenfs::write(vfs::file& f, std::string_view data) {
  node_t& n = nodeof(f);
  if (std::error_code ec = load(n)) return ec;
  // The end is looked up at each write, so an appending handle follows what other handles have
  // added.
  if (f.appending) f.pos = static_cast<std::int64_t>(n.bytes.size());
  const auto at = static_cast<std::size_t>(f.pos);
  // Growing first keeps replace within the string, which would throw for a start past its end.
  // Writing 4 bytes at 8 in a file of 10 makes it 12; if the file was cut below the position, the
  // gap is filled with zero bytes.
  if (n.bytes.size() < at + data.size()) n.bytes.resize(at + data.size());
  n.bytes.replace(at, data.size(), data);
  f.pos += static_cast<std::int64_t>(data.size());
  n.info.mtime = platform::now();
  return {};
}

std::error_code foreseenfs::seekend(vfs::file& f, std::int64_t& length) {
  length = infoof(nodeof(f)).length;
  f.pos = length;
  return {};
}

std::error_code foreseenfs::truncate(vfs::file& f, std::int64_t length) {
  node_t& n = nodeof(f);
  if (length < 0) return error(std::errc::invalid_argument);
  if (std::error_code ec = load(n)) return ec;
  // A length beyond the end grows the file with zero bytes. The handle's position isn't moved.
  n.bytes.resize(static_cast<std::size_t>(length));
  n.info.mtime = platform::now();
  return {};
}

std::error_code foreseenfs::sync(vfs::file& f) {
  node_t& n = nodeof(f);
  if (keepflushed_ && n.loaded) n.flushed = n.bytes;
  n.synced = true;
  return {};
}

std::error_code foreseenfs::close(vfs::file& f) {
  // Only the disk handle is let go. The node keeps its bytes, so opening the name again finds what
  // was written.
  f.disk = platform::file();
  return {};
}

std::error_code foreseenfs::statfile(const vfs::file& f, platform::fileinfo& info) {
  info = infoof(nodes_[f.node - 1]);
  return {};
}

std::error_code foreseenfs::settimes(vfs::file& f, std::int64_t mtime, bool) {
  // One date is kept for each file, so the last argument makes no difference here.
  nodeof(f).info.mtime = mtime;
  return {};
}

std::error_code foreseenfs::setmode(vfs::file& f, std::uint32_t mode) {
  nodeof(f).info.mode = mode;
  return {};
}

std::error_code foreseenfs::keepowner(vfs::file& f, const platform::fileinfo& like, bool& owned) {
  platform::fileinfo& info = nodeof(f).info;
  info.mode = like.mode;
  info.owner = like.owner;
  info.group = like.group;
  // Changing the facts in memory can't be refused, so the owner always counts as kept.
  owned = true;
  return {};
}

bool foreseenfs::coarsedates(const vfs::file& f) { return nodes_[f.node - 1].twoseconds; }

foreseenfs::facts_t foreseenfs::factsof(const platform::dirhandle& d) const {
  // A directory reached by path alone is told by the system's own rule for names.
  if (d.f.fd != platform::kNoHandle) return platform::factsof(d.f);
  facts_t facts;
  facts.folds = platform::kNamesFoldCase;
  return facts;
}

void foreseenfs::loseunflushed() {
  for (node_t& n : nodes_) {
    // After writing abc, flushing and adding def, the file goes back to abc; one made here and
    // never flushed becomes empty but keeps its name. Without keepflushed, flushed is never filled
    // and every loaded file would be emptied.
    if (n.loaded) n.bytes = n.flushed;
    if (!n.loaded && n.copied && !n.synced) {
      // Marked as loaded with no bytes, the lost copy reads as an empty file; left unloaded it
      // would still show the original's contents from the disk.
      n.loaded = true;
      n.bytes.clear();
    }
  }
}

std::error_code foreseenfs::copydata(const vfs::file& in, vfs::file& out) {
  node_t& from = nodes_[in.node - 1];
  node_t& to = nodeof(out);
  to.info.mtime = platform::now();
  // Bytes in memory may differ from the disk's, so they have to be copied from there.
  if (from.loaded) {
    to.bytes = from.bytes;
    return {};
  }
  // The disk's file as it stands: the copy reads it from there, so that a preview
  // never holds a file's bytes to foresee its copy.
  const std::int64_t length = from.info.length;
  to.loaded = false;
  to.copied = true;
  to.synced = false;
  to.bytes.clear();
  to.diskdir = from.diskdir;
  to.diskname = from.diskname;
  // While a node isn't loaded, infoof gives this stored length, so it must be the original's. A
  // later write to the copy loads the bytes first and leaves the original alone.
  to.info.length = length;
  return platform::openin(dirs_[from.diskdir].disk, from.diskname, platform::openmode::readplain,
                          out.disk);
}

std::error_code foreseenfs::samedata(const vfs::file& a, const vfs::file& b, bool& same) {
  same = false;
  // With neither file in memory the platform can compare the two disk handles itself.
  if (!nodes_[a.node - 1].loaded && !nodes_[b.node - 1].loaded) {
    return platform::samedata(a.disk, b.disk, same);
  }
  char x[16384], y[16384];
  // Both files are read at the same offset, block by block. Two equal files of 40000 bytes give
  // blocks of 16384, 16384 and 7232, then 0 from both, and only that end sets same; a difference
  // or an error leaves it false.
  for (std::int64_t at = 0;;) {
    std::size_t gx = 0, gy = 0;
    if (std::error_code ec = readat(a, at, x, sizeof x, gx)) return ec;
    if (std::error_code ec = readat(b, at, y, sizeof y, gy)) return ec;
    if (gx != gy || std::memcmp(x, y, gx) != 0) return {};
    if (gx == 0) break;
    at += static_cast<std::int64_t>(gx);
  }
  same = true;
  return {};
}
