// The disk as a file system a pass works on: each operation is the platform's call
// on the handles the disk holds.
#pragma once

#include "vfs/vfs.h"

// Implements the vfs::filesystem interface straight on the disk, so code written against that
// interface can work on real files. It has no members of its own: what is open lives in the
// vfs::dirhandle and vfs::file objects the caller holds. A directory is opened first, then names
// are looked up, opened or changed relative to its handle, and the calls on contents take the file
// handle that open filled. Changes made through it reach the disk, unlike those made through
// foreseenfs.
class diskfs : public vfs::filesystem {
 public:
  std::error_code opendir(const std::string& path, vfs::dirhandle& d) override;
  std::error_code list(const vfs::dirhandle& d, std::vector<std::string>& names) override;
  std::error_code stat(const vfs::dirhandle& d, const std::string& name,
                       platform::fileinfo& info) override;
  // On failure f is left as it was; on success its earlier contents are replaced.
  std::error_code open(const vfs::dirhandle& d, const std::string& name, platform::openmode mode,
                       vfs::file& f) override;
  std::error_code remove(const vfs::dirhandle& d, const std::string& name) override;
  // The two directories may be different ones, so each name goes with its own handle.
  std::error_code rename(const vfs::dirhandle& from, const std::string& a, const vfs::dirhandle& to,
                         const std::string& b, bool replace) override;
  std::error_code link(const vfs::dirhandle& d, const std::string& from,
                       const std::string& to) override;
  std::error_code stamp(const vfs::dirhandle& d, const std::string& name,
                        std::int64_t mtime) override;
  std::error_code syncdir(const vfs::dirhandle& d) override;
  std::error_code read(vfs::file& f, char* buf, std::size_t n, std::size_t& got) override;
  std::error_code readat(const vfs::file& f, std::int64_t offset, char* buf, std::size_t n,
                         std::size_t& got) override;
  std::error_code write(vfs::file& f, std::string_view data) override;
  std::error_code seekend(vfs::file& f, std::int64_t& length) override;
  std::error_code truncate(vfs::file& f, std::int64_t length) override;
  std::error_code sync(vfs::file& f) override;
  std::error_code close(vfs::file& f) override;
  std::error_code statfile(const vfs::file& f, platform::fileinfo& info) override;
  std::error_code settimes(vfs::file& f, std::int64_t mtime, bool both) override;
  std::error_code setmode(vfs::file& f, std::uint32_t mode) override;
  std::error_code keepowner(vfs::file& f, const platform::fileinfo& like, bool& owned) override;
  bool coarsedates(const vfs::file& f) override;
  std::error_code copydata(const vfs::file& in, vfs::file& out) override;
  std::error_code samedata(const vfs::file& a, const vfs::file& b, bool& same) override;
};
