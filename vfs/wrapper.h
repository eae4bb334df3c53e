// A file system that hands every call to another: the base of test doubles, which
// override only what they change.
#pragma once

#include "vfs/vfs.h"

namespace vfs {

// The kinds of call a file system takes, for a wrapper that counts or fails them.
enum class call {
  opendir,
  list,
  stat,
  open,
  remove,
  rename,
  link,
  stamp,
  syncdir,
  read,
  readat,
  write,
  seekend,
  truncate,
  sync,
  close,
  statfile,
  settimes,
  setmode,
  keepowner,
  copydata,
  samedata,
  count
};

// Hands each call to `inner`. The handles it makes are its own, so their calls come
// back here. Before each call it asks admit(): an error fails the call in its place,
// which then changes nothing; but a refused opendir still makes its handle (its
// names are reached by path), and a refused close still lets the file go.
class wrapperfs : public filesystem {
 public:
  explicit wrapperfs(filesystem& inner) : inner_(inner) {}

  std::error_code opendir(const std::string& path, dirhandle& d) override;
  std::error_code list(const dirhandle& d, std::vector<std::string>& names) override;
  std::error_code stat(const dirhandle& d, const std::string& name,
                       platform::fileinfo& info) override;
  std::error_code open(const dirhandle& d, const std::string& name, platform::openmode mode,
                       file& f) override;
  std::error_code remove(const dirhandle& d, const std::string& name) override;
  std::error_code rename(const dirhandle& from, const std::string& a, const dirhandle& to,
                         const std::string& b, bool replace) override;
  std::error_code link(const dirhandle& d, const std::string& from, const std::string& to) override;
  std::error_code stamp(const dirhandle& d, const std::string& name, std::int64_t mtime) override;
  std::error_code syncdir(const dirhandle& d) override;
  std::error_code read(file& f, char* buf, std::size_t n, std::size_t& got) override;
  std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                         std::size_t& got) override;
  std::error_code write(file& f, std::string_view data) override;
  std::error_code seekend(file& f, std::int64_t& length) override;
  std::error_code truncate(file& f, std::int64_t length) override;
  std::error_code sync(file& f) override;
  std::error_code close(file& f) override;
  std::error_code statfile(const file& f, platform::fileinfo& info) override;
  std::error_code settimes(file& f, std::int64_t mtime, bool both) override;
  std::error_code setmode(file& f, std::uint32_t mode) override;
  std::error_code keepowner(file& f, const platform::fileinfo& like, bool& owned) override;
  bool coarsedates(const file& f) override { return inner_.coarsedates(f); }
  std::error_code copydata(const file& in, file& out) override;
  std::error_code samedata(const file& a, const file& b, bool& same) override;

 protected:
  // Asked before each call is handed on; an error fails the call.
  virtual std::error_code admit(call) { return {}; }

  filesystem& inner_;
};

}  // namespace vfs
