// The file calls, on the file system each open file belongs to.
#include "vfs/vfs.h"

#include "platform/textfile.h"

namespace vfs {

namespace {

// The answer for a file whose fs is null: one never opened, moved from, or already closed through
// closefile().
std::error_code notopen() { return std::make_error_code(std::errc::bad_file_descriptor); }

}  // namespace

// Written out because a defaulted move would copy the plain pointer and number, leaving two
// objects that both claim the open file. Clearing fs is what makes the source count as not open;
// its pos and appending stay behind unused.
file::file(file&& other) noexcept
    : fs(other.fs),
      disk(std::move(other.disk)),
      node(other.node),
      pos(other.pos),
      appending(other.appending) {
  other.fs = nullptr;
  other.node = 0;
}

file& file::operator=(file&& other) noexcept {
  // Without this check, moving a file onto itself would clear its own fs and node below.
  if (this != &other) {
    fs = other.fs;
    disk = std::move(other.disk);
    node = other.node;
    pos = other.pos;
    appending = other.appending;
    other.fs = nullptr;
    other.node = 0;
  }
  return *this;
}

std::error_code readbytes(file& f, char* buf, std::size_t n, std::size_t& got) {
  // Set before fs is tested, so that a file that is not open reports no bytes along with its
  // error.
  got = 0;
  return f.fs ? f.fs->read(f, buf, n, got) : notopen();
}

std::error_code readat(const file& f, std::int64_t offset, char* buf, std::size_t n,
                       std::size_t& got) {
  got = 0;
  return f.fs ? f.fs->readat(f, offset, buf, n, got) : notopen();
}

std::error_code writebytes(file& f, std::string_view data) {
  return f.fs ? f.fs->write(f, data) : notopen();
}

std::error_code seekend(file& f, std::int64_t& length) {
  return f.fs ? f.fs->seekend(f, length) : notopen();
}

std::error_code truncatefile(file& f, std::int64_t length) {
  return f.fs ? f.fs->truncate(f, length) : notopen();
}

std::error_code syncfile(file& f) { return f.fs ? f.fs->sync(f) : notopen(); }

// A pass works on one file system: two files of two are never copied or compared.
std::error_code copydata(const file& in, file& out) {
  // The pointers themselves are compared, so a file opened through a wrapper and one opened
  // directly on the file system inside it count as two file systems and are refused.
  if (!in.fs || in.fs != out.fs) return notopen();
  return out.fs->copydata(in, out);
}

std::error_code samedata(const file& a, const file& b, bool& same) {
  // A comparison that fails must not leave an earlier true behind.
  same = false;
  if (!a.fs || a.fs != b.fs) return notopen();
  return a.fs->samedata(a, b, same);
}

std::error_code closefile(file& f) {
  // Closing a file that is not open succeeds, so a second closefile() does no harm.
  if (!f.fs) return {};
  filesystem* fs = f.fs;
  const std::error_code ec = fs->close(f);
  // Cleared even when the close failed: the error is reported this once, and a repeated call
  // returns success.
  f.fs = nullptr;
  f.node = 0;
  return ec;
}

std::error_code statfile(const file& f, platform::fileinfo& info) {
  return f.fs ? f.fs->statfile(f, info) : notopen();
}

std::error_code setmtime(file& f, std::int64_t mtime) {
  return f.fs ? f.fs->settimes(f, mtime, false) : notopen();
}

std::error_code settimes(file& f, std::int64_t mtime) {
  return f.fs ? f.fs->settimes(f, mtime, true) : notopen();
}

std::error_code setmode(file& f, std::uint32_t mode) {
  return f.fs ? f.fs->setmode(f, mode) : notopen();
}

std::error_code keepowner(file& f, const platform::fileinfo& like, bool& owned) {
  owned = true;
  return f.fs ? f.fs->keepowner(f, like, owned) : notopen();
}

bool coarsedates(const file& f) { return f.fs && f.fs->coarsedates(f); }

std::error_code readall(const file& f, std::string& bytes) {
  platform::fileinfo info;
  // A failed statfile is not reported here; it only makes the length passed on 0. Reading goes
  // through readat, which leaves the file's position alone.
  return platform::readwhole(
      statfile(f, info) ? 0 : info.length,
      [&f](std::int64_t at, char* buf, std::size_t n, std::size_t& got) {
        return readat(f, at, buf, n, got);
      },
      bytes);
}

namespace {

// How often a file that changes while it is read is read again.
constexpr int kReadTries = 5;

// What keeps a listing from being read whole, each with its words.
enum class refusedread { unsettled = 1, toolarge, secondname, toomanylines };

class readcategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "areacull.read"; }
  std::string message(int code) const override {
    switch (static_cast<refusedread>(code)) {
      case refusedread::unsettled:
        return "it kept changing while it was read";
      case refusedread::toolarge:
        // The shift turns bytes into MiB: 64 << 20 is 67108864, and shifted back it prints 64.
        return "it is larger than the " + std::to_string(kMostListingBytes >> 20) +
               " MiB a listing may hold";
      case refusedread::secondname:
        return "it has another name too (a hard link)";
      case refusedread::toomanylines:
        return "it holds more lines than a listing of its size is given room for";
    }
    // Reached only by a code that is none of the enumerators.
    return "it cannot be read";
  }
};

std::error_code refused(refusedread why) {
  // An error_code keeps a pointer to its category, and categories are equal only when they are the
  // same object. The one static object therefore outlives each call and lets two toolarge()
  // results compare equal. The codes start at 1 because a value of 0 would test as no error.
  static const readcategory category;
  return std::error_code(static_cast<int>(why), category);
}

}  // namespace

std::error_code secondname() { return refused(refusedread::secondname); }
std::error_code toolarge() { return refused(refusedread::toolarge); }
std::error_code unsettled() { return refused(refusedread::unsettled); }
std::error_code toomanylines() { return refused(refusedread::toomanylines); }

std::error_code readsettled(const file& f, std::string& bytes, platform::fileinfo* info) {
  for (int tries = 0; tries < kReadTries; ++tries) {
    platform::fileinfo before, after;
    if (std::error_code ec = statfile(f, before)) return ec;
    // Checked again on each try, since the file may have grown in between; exactly 64 MiB is still
    // accepted.
    if (before.length > kMostListingBytes) return toolarge();
    if (std::error_code ec = readall(f, bytes)) return ec;
    if (std::error_code ec = statfile(f, after)) return ec;
    // The byte count catches what the two stats cannot: with a length of 100 before and after but
    // only 80 bytes read, the file is read again.
    if (before.changed == after.changed && before.length == after.length &&
        after.length == static_cast<std::int64_t>(bytes.size())) {
      if (info != nullptr) *info = after;
      return {};
    }
  }
  // The last try filled this with bytes that cannot be relied on.
  bytes.clear();
  return unsettled();
}

std::error_code readall(const dirhandle& d, const std::string& name, std::string& bytes) {
  // Emptied first, so that a failed open does not leave the caller with old contents.
  bytes.clear();
  file f;
  if (std::error_code ec = openin(d, name, platform::openmode::readplain, f)) return ec;
  return readsettled(f, bytes);
}

}  // namespace vfs
