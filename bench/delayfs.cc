// The benchmark's network share: a FUSE file system that passes every call through
// to a directory after a fixed delay, as a share where each look-up, read, flush and
// rename is a round trip. Nothing is cached by the kernel beyond one call, so what
// counts on it is how many calls a program keeps in flight.
//
// usage: delayfs DIRECTORY MOUNTPOINT [DELAY_MICROSECONDS]   (default 1000; runs in
// the foreground until unmounted)
#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string backing;
std::chrono::microseconds delay{1000};

// The round trip every call pays first.
std::string there(const char* path) {
  std::this_thread::sleep_for(delay);
  return backing + path;
}

int result(int r) { return r < 0 ? -errno : r; }

void* oninit(fuse_conn_info*, fuse_config* cfg) {
  // The inode numbers of the directory underneath, which programs compare; no
  // kernel caching of names or attributes, so every look-up reaches the share.
  cfg->use_ino = 1;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  return nullptr;
}

int ongetattr(const char* path, struct stat* st, fuse_file_info* fi) {
  const std::string p = there(path);
  return result(fi != nullptr ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(p.c_str(), st));
}

int onreaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* d = ::opendir(there(path).c_str());
  if (d == nullptr) return -errno;
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    st.st_ino = e->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
    if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  ::closedir(d);
  return 0;
}

int onopen(const char* path, fuse_file_info* fi) {
  const int fd = ::open(there(path).c_str(), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int oncreate(const char* path, mode_t mode, fuse_file_info* fi) {
  const int fd = ::open(there(path).c_str(), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int onread(const char*, char* buf, size_t n, off_t at, fuse_file_info* fi) {
  there("");
  return result(static_cast<int>(::pread(static_cast<int>(fi->fh), buf, n, at)));
}

int onwrite(const char*, const char* buf, size_t n, off_t at, fuse_file_info* fi) {
  there("");
  return result(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buf, n, at)));
}

int onrelease(const char*, fuse_file_info* fi) { return result(::close(static_cast<int>(fi->fh))); }

int onfsync(const char*, int datasync, fuse_file_info* fi) {
  there("");
  const int fd = static_cast<int>(fi->fh);
  return result(datasync ? ::fdatasync(fd) : ::fsync(fd));
}

int onfsyncdir(const char* path, int, fuse_file_info*) {
  const int fd = ::open(there(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  const int r = result(::fsync(fd));
  ::close(fd);
  return r;
}

int onrename(const char* from, const char* to, unsigned int flags) {
  const std::string a = there(from), b = backing + to;
  return result(static_cast<int>(
      ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), flags)));
}

int onlink(const char* from, const char* to) {
  const std::string a = there(from), b = backing + to;
  return result(::link(a.c_str(), b.c_str()));
}

int onunlink(const char* path) { return result(::unlink(there(path).c_str())); }
int onmkdir(const char* path, mode_t mode) { return result(::mkdir(there(path).c_str(), mode)); }
int onrmdir(const char* path) { return result(::rmdir(there(path).c_str())); }

int onutimens(const char* path, const struct timespec tv[2], fuse_file_info* fi) {
  const std::string p = there(path);
  if (fi != nullptr) return result(::futimens(static_cast<int>(fi->fh), tv));
  return result(::utimensat(AT_FDCWD, p.c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int onchmod(const char* path, mode_t mode, fuse_file_info* fi) {
  const std::string p = there(path);
  if (fi != nullptr) return result(::fchmod(static_cast<int>(fi->fh), mode));
  return result(::chmod(p.c_str(), mode));
}

int onchown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  const std::string p = there(path);
  if (fi != nullptr) return result(::fchown(static_cast<int>(fi->fh), uid, gid));
  return result(::lchown(p.c_str(), uid, gid));
}

int ontruncate(const char* path, off_t n, fuse_file_info* fi) {
  const std::string p = there(path);
  if (fi != nullptr) return result(::ftruncate(static_cast<int>(fi->fh), n));
  return result(::truncate(p.c_str(), n));
}

int onstatfs(const char* path, struct statvfs* st) {
  return result(::statvfs(there(path).c_str(), st));
}

off_t onlseek(const char*, off_t at, int whence, fuse_file_info* fi) {
  there("");
  const off_t r = ::lseek(static_cast<int>(fi->fh), at, whence);
  return r < 0 ? -errno : r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: delayfs DIRECTORY MOUNTPOINT [DELAY_MICROSECONDS]\n");
    return 2;
  }
  backing = argv[1];
  while (backing.size() > 1 && backing.back() == '/') backing.pop_back();
  if (argc == 4) delay = std::chrono::microseconds(std::atoll(argv[3]));
  fuse_operations ops{};
  ops.init = oninit;
  ops.getattr = ongetattr;
  ops.readdir = onreaddir;
  ops.open = onopen;
  ops.create = oncreate;
  ops.read = onread;
  ops.write = onwrite;
  ops.release = onrelease;
  ops.fsync = onfsync;
  ops.fsyncdir = onfsyncdir;
  ops.rename = onrename;
  ops.link = onlink;
  ops.unlink = onunlink;
  ops.mkdir = onmkdir;
  ops.rmdir = onrmdir;
  ops.utimens = onutimens;
  ops.chmod = onchmod;
  ops.chown = onchown;
  ops.truncate = ontruncate;
  ops.statfs = onstatfs;
  ops.lseek = onlseek;
  // Foreground, many threads (each call waits its delay on a thread of its own);
  // other users may reach it, as a share's users do.
  char name[] = "delayfs";
  char fg[] = "-f";
  char o[] = "-o";
  char opts[] = "allow_other,default_permissions";
  char* args[] = {name, fg, o, opts, argv[2], nullptr};
  return fuse_main(5, args, &ops, nullptr);
}
