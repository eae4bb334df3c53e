// A file system that fails on purpose, for tests: it hands every call to the file
// system it wraps, counts them, and fails the Nth call of a kind with an error
// (the board goes on), or stops at the Nth call of any kind: that call and every one
// after it fail and change nothing, as a process killed there would leave it.
#pragma once

#include <array>
#include <cstddef>

#include "vfs/vfs.h"

class faultyfs : public vfs::filesystem {
 public:
  enum class op {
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
  explicit faultyfs(vfs::filesystem& inner) : inner_(inner) {}

  // Fails the `n`th call (from 1) of `kind` with `error`.
  void failat(op kind, std::size_t n, std::errc error) {
    failkind_ = kind;
    failnth_ = n;
    error_ = error;
  }
  // Stops at the `n`th call of any kind (from 1).
  void stopat(std::size_t n) { stopnth_ = n; }
  std::size_t calls() const { return total_; }
  std::size_t calls(op kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  bool stopped() const { return stopnth_ != 0 && total_ >= stopnth_; }

  std::error_code opendir(const std::string& path, vfs::dirhandle& d) override;
  std::error_code list(const vfs::dirhandle& d, std::vector<std::string>& names) override;
  std::error_code stat(const vfs::dirhandle& d, const std::string& name,
                       platform::fileinfo& info) override;
  std::error_code open(const vfs::dirhandle& d, const std::string& name, platform::openmode mode,
                       vfs::file& f) override;
  std::error_code remove(const vfs::dirhandle& d, const std::string& name) override;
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
  bool coarsedates(const vfs::file& f) override { return inner_.coarsedates(f); }
  std::error_code copydata(const vfs::file& in, vfs::file& out) override;
  std::error_code samedata(const vfs::file& a, const vfs::file& b, bool& same) override;

 private:
  // Counts a call of `kind`; its error when it is to fail.
  std::error_code fault(op kind);

  vfs::filesystem& inner_;
  std::array<std::size_t, static_cast<std::size_t>(op::count)> counts_{};
  std::size_t total_ = 0;
  op failkind_ = op::count;
  std::size_t failnth_ = 0;
  std::errc error_ = std::errc::io_error;
  std::size_t stopnth_ = 0;
};
