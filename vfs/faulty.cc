// The failing file system: every call counted, and handed on unless it is to fail.
#include "vfs/faulty.h"

std::error_code faultyfs::fault(op kind) {
  ++total_;
  const std::size_t n = ++counts_[static_cast<std::size_t>(kind)];
  // A stopped process makes no more calls: each fails, and nothing changes.
  if (stopnth_ != 0 && total_ >= stopnth_) return std::make_error_code(std::errc::interrupted);
  if (kind == failkind_ && n == failnth_) return std::make_error_code(error_);
  return {};
}

std::error_code faultyfs::opendir(const std::string& path, vfs::dirhandle& d) {
  // A directory that cannot be held is still reached by its path: the handle is
  // made either way, and its calls come back here.
  const std::error_code ec = fault(op::opendir);
  const std::error_code opened = inner_.opendir(path, d);
  d.fs = this;
  return ec ? ec : opened;
}

std::error_code faultyfs::list(const vfs::dirhandle& d, std::vector<std::string>& names) {
  if (std::error_code ec = fault(op::list)) return ec;
  return inner_.list(d, names);
}

std::error_code faultyfs::stat(const vfs::dirhandle& d, const std::string& name,
                               platform::fileinfo& info) {
  if (std::error_code ec = fault(op::stat)) return ec;
  return inner_.stat(d, name, info);
}

std::error_code faultyfs::open(const vfs::dirhandle& d, const std::string& name,
                               platform::openmode mode, vfs::file& f) {
  if (std::error_code ec = fault(op::open)) return ec;
  const std::error_code ec = inner_.open(d, name, mode, f);
  if (!ec) f.fs = this;
  return ec;
}

std::error_code faultyfs::remove(const vfs::dirhandle& d, const std::string& name) {
  if (std::error_code ec = fault(op::remove)) return ec;
  return inner_.remove(d, name);
}

std::error_code faultyfs::rename(const vfs::dirhandle& from, const std::string& a,
                                 const vfs::dirhandle& to, const std::string& b, bool replace) {
  if (std::error_code ec = fault(op::rename)) return ec;
  return inner_.rename(from, a, to, b, replace);
}

std::error_code faultyfs::link(const vfs::dirhandle& d, const std::string& from,
                               const std::string& to) {
  if (std::error_code ec = fault(op::link)) return ec;
  return inner_.link(d, from, to);
}

std::error_code faultyfs::stamp(const vfs::dirhandle& d, const std::string& name,
                                std::int64_t mtime) {
  if (std::error_code ec = fault(op::stamp)) return ec;
  return inner_.stamp(d, name, mtime);
}

std::error_code faultyfs::syncdir(const vfs::dirhandle& d) {
  if (std::error_code ec = fault(op::syncdir)) return ec;
  return inner_.syncdir(d);
}

std::error_code faultyfs::read(vfs::file& f, char* buf, std::size_t n, std::size_t& got) {
  got = 0;
  if (std::error_code ec = fault(op::read)) return ec;
  return inner_.read(f, buf, n, got);
}

std::error_code faultyfs::readat(const vfs::file& f, std::int64_t offset, char* buf, std::size_t n,
                                 std::size_t& got) {
  got = 0;
  if (std::error_code ec = fault(op::readat)) return ec;
  return inner_.readat(f, offset, buf, n, got);
}

std::error_code faultyfs::write(vfs::file& f, std::string_view data) {
  if (std::error_code ec = fault(op::write)) return ec;
  return inner_.write(f, data);
}

std::error_code faultyfs::seekend(vfs::file& f, std::int64_t& length) {
  if (std::error_code ec = fault(op::seekend)) return ec;
  return inner_.seekend(f, length);
}

std::error_code faultyfs::truncate(vfs::file& f, std::int64_t length) {
  if (std::error_code ec = fault(op::truncate)) return ec;
  return inner_.truncate(f, length);
}

std::error_code faultyfs::sync(vfs::file& f) {
  if (std::error_code ec = fault(op::sync)) return ec;
  return inner_.sync(f);
}

std::error_code faultyfs::close(vfs::file& f) {
  // A handle is let go of even when its close reports an error.
  const std::error_code ec = fault(op::close);
  const std::error_code closed = inner_.close(f);
  return ec ? ec : closed;
}

std::error_code faultyfs::statfile(const vfs::file& f, platform::fileinfo& info) {
  if (std::error_code ec = fault(op::statfile)) return ec;
  return inner_.statfile(f, info);
}

std::error_code faultyfs::settimes(vfs::file& f, std::int64_t mtime, bool both) {
  if (std::error_code ec = fault(op::settimes)) return ec;
  return inner_.settimes(f, mtime, both);
}

std::error_code faultyfs::setmode(vfs::file& f, std::uint32_t mode) {
  if (std::error_code ec = fault(op::setmode)) return ec;
  return inner_.setmode(f, mode);
}

std::error_code faultyfs::keepowner(vfs::file& f, const platform::fileinfo& like, bool& owned) {
  if (std::error_code ec = fault(op::keepowner)) return ec;
  return inner_.keepowner(f, like, owned);
}

std::error_code faultyfs::copydata(const vfs::file& in, vfs::file& out) {
  if (std::error_code ec = fault(op::copydata)) return ec;
  return inner_.copydata(in, out);
}

std::error_code faultyfs::samedata(const vfs::file& a, const vfs::file& b, bool& same) {
  same = false;
  if (std::error_code ec = fault(op::samedata)) return ec;
  return inner_.samedata(a, b, same);
}
