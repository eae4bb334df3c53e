// A file system that fails on purpose, for tests: it hands every call to the file
// system it wraps, counts them, and fails the Nth call of a kind with an error
// (the board goes on), or stops at the Nth call of any kind: that call and every one
// after it fail and change nothing, as a process killed there would leave it.
#pragma once

#include <array>
#include <cstddef>

#include "vfs/wrapper.h"

class faultyfs : public vfs::wrapperfs {
 public:
  explicit faultyfs(vfs::filesystem& inner) : wrapperfs(inner) {}

  // Fails the `n`th call (from 1) of `kind` with `error`.
  void failat(vfs::call kind, std::size_t n, std::errc error) {
    failkind_ = kind;
    failnth_ = n;
    error_ = error;
  }
  // Stops at the `n`th call of any kind (from 1).
  void stopat(std::size_t n) { stopnth_ = n; }
  std::size_t calls() const { return total_; }
  std::size_t calls(vfs::call kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  bool stopped() const { return stopnth_ != 0 && total_ >= stopnth_; }

 protected:
  // Counts a call of `kind`; its error when it is to fail.
  std::error_code admit(vfs::call kind) override;

 private:
  std::array<std::size_t, static_cast<std::size_t>(vfs::call::count)> counts_{};
  std::size_t total_ = 0;
  vfs::call failkind_ = vfs::call::count;
  std::size_t failnth_ = 0;
  std::errc error_ = std::errc::io_error;
  std::size_t stopnth_ = 0;
};
