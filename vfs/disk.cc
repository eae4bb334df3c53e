// The disk as a file system: the platform's calls on the handles it holds.
#include "vfs/disk.h"

// Forwards each file system operation to the platform call that does it, passing along the
// platform handle kept inside the caller's directory or file handle. Opening a directory or a file
// fills that handle and sets its fs to this object; the other calls then work on what was filled
// in. No state is kept here between calls, and errors come back just as the platform gives them.
std::error_code diskfs::opendir(const std::string& path, vfs::dirhandle& d) {
  d.fs = this;
  d.path = path;
  // Whatever d held before is replaced by an empty handle first, so a failed opening can't leave
  // the previous directory's handle beside the new path.
  d.disk = platform::dirhandle();
  return platform::opendirectory(path, d.disk);
}

std::error_code diskfs::list(const vfs::dirhandle& d, std::vector<std::string>& names) {
  return platform::listdir(d.disk, names);
}

std::error_code diskfs::stat(const vfs::dirhandle& d, const std::string& name,
                             platform::fileinfo& info) {
  return platform::statat(d.disk, name, info);
}

std::error_code diskfs::open(const vfs::dirhandle& d, const std::string& name,
                             platform::openmode mode, vfs::file& f) {
  platform::file opened;
  // The platform opens into a local handle, so on failure the caller's f still holds what it held
  // before.
  if (std::error_code ec = platform::openin(d.disk, name, mode, opened)) return ec;
  f = vfs::file();
  f.fs = this;
  // The opened handle is moved, not copied: from here on f owns it. The fresh vfs::file assigned
  // above clears any position or flags of an earlier file.
  f.disk = std::move(opened);
  f.appending = mode == platform::openmode::append;
  return {};
}

std::error_code diskfs::remove(const vfs::dirhandle& d, const std::string& name) {
  return platform::removein(d.disk, name);
}

std::error_code diskfs::rename(const vfs::dirhandle& from, const std::string& a,
                               const vfs::dirhandle& to, const std::string& b, bool replace) {
  return platform::renamein(from.disk, a, to.disk, b, replace);
}

std::error_code diskfs::link(const vfs::dirhandle& d, const std::string& from,
                             const std::string& to) {
  return platform::linkin(d.disk, from, to);
}

std::error_code diskfs::stamp(const vfs::dirhandle& d, const std::string& name,
                              std::int64_t mtime) {
  return platform::stampin(d.disk, name, mtime);
}

std::error_code diskfs::syncdir(const vfs::dirhandle& d) { return platform::syncdir(d.disk); }

std::error_code diskfs::read(vfs::file& f, char* buf, std::size_t n, std::size_t& got) {
  return platform::readbytes(f.disk, buf, n, got);
}

std::error_code diskfs::readat(const vfs::file& f, std::int64_t offset, char* buf, std::size_t n,
                               std::size_t& got) {
  return platform::readat(f.disk, offset, buf, n, got);
}

std::error_code diskfs::write(vfs::file& f, std::string_view data) {
  return platform::writebytes(f.disk, data);
}

std::error_code diskfs::seekend(vfs::file& f, std::int64_t& length) {
  return platform::seekend(f.disk, length);
}

std::error_code diskfs::truncate(vfs::file& f, std::int64_t length) {
  return platform::truncatefile(f.disk, length);
}

std::error_code diskfs::sync(vfs::file& f) { return platform::syncfile(f.disk); }

std::error_code diskfs::close(vfs::file& f) { return platform::closefile(f.disk); }

std::error_code diskfs::statfile(const vfs::file& f, platform::fileinfo& info) {
  return platform::statfile(f.disk, info);
}

std::error_code diskfs::settimes(vfs::file& f, std::int64_t mtime, bool both) {
  // With both set, the same mtime is passed for the two times the platform call takes, so they end
  // up equal; otherwise the modification time alone is set.
  return both ? platform::settimes(f.disk, mtime, mtime) : platform::setmtime(f.disk, mtime);
}

std::error_code diskfs::setmode(vfs::file& f, std::uint32_t mode) {
  return platform::setmode(f.disk, mode);
}

std::error_code diskfs::keepowner(vfs::file& f, const platform::fileinfo& like, bool& owned) {
  return platform::keepowner(f.disk, like, owned);
}

bool diskfs::coarsedates(const vfs::file& f) { return platform::coarsedates(f.disk); }

std::error_code diskfs::copydata(const vfs::file& in, vfs::file& out) {
  // Both files must have been opened through a disk file system, since only their disk handles are
  // looked at.
  return platform::copydata(in.disk, out.disk);
}

std::error_code diskfs::samedata(const vfs::file& a, const vfs::file& b, bool& same) {
  return platform::samedata(a.disk, b.disk, same);
}
