// The failing file system: every call counted, and handed on unless it is to fail.
#include "vfs/faulty.h"

std::error_code faultyfs::admit(vfs::call kind) {
  ++total_;
  const std::size_t n = ++counts_[static_cast<std::size_t>(kind)];
  // A stopped process makes no more calls: each fails, and nothing changes.
  if (stopnth_ != 0 && total_ >= stopnth_) return std::make_error_code(std::errc::interrupted);
  if (kind == failkind_ && n == failnth_) return std::make_error_code(error_);
  return {};
}
