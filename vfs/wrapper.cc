// The wrapper: each call admitted, then handed on.
#include "vfs/wrapper.h"

namespace vfs {

// Unlike most calls here, this one reaches the inner file system even when refused, because the
// caller may go on using the handle. If both fail, the refusal is the error returned.
std::error_code wrapperfs::opendir(const std::string& path, dirhandle& d) {
  const std::error_code refused = admit(call::opendir);
  const std::error_code opened = inner_.opendir(path, d);
  // Set on failure too; otherwise later calls on this directory could go past admit().
  d.fs = this;
  return refused ? refused : opened;
}

// The pattern of most calls below: a refusal returns before the inner file system is touched. The
// inner one receives handles whose fs points to this wrapper, so it cannot expect to find itself
// there.
std::error_code wrapperfs::list(const dirhandle& d, std::vector<std::string>& names) {
  if (std::error_code ec = admit(call::list)) return ec;
  return inner_.list(d, names);
}

std::error_code wrapperfs::stat(const dirhandle& d, const std::string& name,
                                platform::fileinfo& info) {
  if (std::error_code ec = admit(call::stat)) return ec;
  return inner_.stat(d, name, info);
}

std::error_code wrapperfs::open(const dirhandle& d, const std::string& name,
                                platform::openmode mode, file& f) {
  if (std::error_code ec = admit(call::open)) return ec;
  const std::error_code ec = inner_.open(d, name, mode, f);
  // Only a successful open is claimed; after a failure the file stays as the inner file system
  // left it.
  if (!ec) f.fs = this;
  return ec;
}

std::error_code wrapperfs::remove(const dirhandle& d, const std::string& name) {
  if (std::error_code ec = admit(call::remove)) return ec;
  return inner_.remove(d, name);
}

std::error_code wrapperfs::rename(const dirhandle& from, const std::string& a, const dirhandle& to,
                                  const std::string& b, bool replace) {
  // Asked once, although two directories are involved; vfs::renamein picks the file system of the
  // source directory.
  if (std::error_code ec = admit(call::rename)) return ec;
  return inner_.rename(from, a, to, b, replace);
}

std::error_code wrapperfs::link(const dirhandle& d, const std::string& from,
                                const std::string& to) {
  if (std::error_code ec = admit(call::link)) return ec;
  return inner_.link(d, from, to);
}

std::error_code wrapperfs::stamp(const dirhandle& d, const std::string& name, std::int64_t mtime) {
  if (std::error_code ec = admit(call::stamp)) return ec;
  return inner_.stamp(d, name, mtime);
}

std::error_code wrapperfs::syncdir(const dirhandle& d) {
  if (std::error_code ec = admit(call::syncdir)) return ec;
  return inner_.syncdir(d);
}

std::error_code wrapperfs::read(file& f, char* buf, std::size_t n, std::size_t& got) {
  // A refused read must report no bytes, also when called without going through vfs::readbytes.
  got = 0;
  if (std::error_code ec = admit(call::read)) return ec;
  return inner_.read(f, buf, n, got);
}

std::error_code wrapperfs::readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                                  std::size_t& got) {
  got = 0;
  if (std::error_code ec = admit(call::readat)) return ec;
  return inner_.readat(f, offset, buf, n, got);
}

std::error_code wrapperfs::write(file& f, std::string_view data) {
  // One question covers all of the data, however long, so a refusal means that none of it was
  // written.
  if (std::error_code ec = admit(call::write)) return ec;
  return inner_.write(f, data);
}

std::error_code wrapperfs::seekend(file& f, std::int64_t& length) {
  if (std::error_code ec = admit(call::seekend)) return ec;
  return inner_.seekend(f, length);
}

std::error_code wrapperfs::truncate(file& f, std::int64_t length) {
  if (std::error_code ec = admit(call::truncate)) return ec;
  return inner_.truncate(f, length);
}

std::error_code wrapperfs::sync(file& f) {
  if (std::error_code ec = admit(call::sync)) return ec;
  return inner_.sync(f);
}

// The inner close runs whatever admit() says, so that a refused close does not keep the file open.
// Its own error shows only when there was no refusal.
std::error_code wrapperfs::close(file& f) {
  const std::error_code refused = admit(call::close);
  const std::error_code closed = inner_.close(f);
  return refused ? refused : closed;
}

// One try of vfs::readsettled comes here three times: before reading, inside readall for the
// length, and after. Refusing the second does not fail the read, since readall then goes on with a
// length of 0.
std::error_code wrapperfs::statfile(const file& f, platform::fileinfo& info) {
  if (std::error_code ec = admit(call::statfile)) return ec;
  return inner_.statfile(f, info);
}

// Both vfs::setmtime and vfs::settimes arrive here as call::settimes; only `both` tells them
// apart, and admit() is not shown it.
std::error_code wrapperfs::settimes(file& f, std::int64_t mtime, bool both) {
  if (std::error_code ec = admit(call::settimes)) return ec;
  return inner_.settimes(f, mtime, both);
}

std::error_code wrapperfs::setmode(file& f, std::uint32_t mode) {
  if (std::error_code ec = admit(call::setmode)) return ec;
  return inner_.setmode(f, mode);
}

std::error_code wrapperfs::keepowner(file& f, const platform::fileinfo& like, bool& owned) {
  if (std::error_code ec = admit(call::keepowner)) return ec;
  return inner_.keepowner(f, like, owned);
}

std::error_code wrapperfs::copydata(const file& in, file& out) {
  if (std::error_code ec = admit(call::copydata)) return ec;
  return inner_.copydata(in, out);
}

std::error_code wrapperfs::samedata(const file& a, const file& b, bool& same) {
  // Set before admit(), so that a refused comparison never reads as equal files.
  same = false;
  if (std::error_code ec = admit(call::samedata)) return ec;
  return inner_.samedata(a, b, same);
}

}  // namespace vfs
