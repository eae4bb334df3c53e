// A foreseen file system: the disk as it stands, with every change made through it
// kept in memory and read back, so that code run on it does all it would do and
// the disk is never written. Renames between two file systems of the disk fail as
// they would there, and a directory that folds case (Windows, FAT) finds a name in
// any case.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "vfs/vfs.h"

class foreseenfs : public vfs::filesystem {
 public:
  // `keepflushed`: remember what was last flushed, so that a test can lose the rest
  // (loseunflushed), as a machine that stops does.
  explicit foreseenfs(bool keepflushed = false) : keepflushed_(keepflushed) {}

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
  bool coarsedates(const vfs::file& f) override;
  std::error_code copydata(const vfs::file& in, vfs::file& out) override;
  std::error_code samedata(const vfs::file& a, const vfs::file& b, bool& same) override;

  // Every file's bytes go back to what they held when last flushed (or to what the
  // disk holds, for one never written); needs `keepflushed`.
  void loseunflushed();

  // What the file system under a directory keeps, each told on its own.
  using facts_t = platform::fsfacts;

 protected:
  // The facts of the directory the disk holds as `d`; a test may tell others.
  virtual facts_t factsof(const platform::dirhandle& d) const;

 private:
  // A file: on the disk as it stands until it is written, then in memory.
  struct node_t {
    bool loaded = false;  // `bytes` hold it; otherwise the disk's file does
    std::string bytes;
    std::string flushed;  // with `keepflushed`: its bytes when last flushed
    platform::fileinfo info;
    std::size_t diskdir = 0;  // where the disk holds it, while not loaded
    std::string diskname;
    bool twoseconds = false;  // its file system keeps dates to two seconds
    // A copy of a file the disk holds, read from there: none of its bytes are held.
    // Until flushed (`synced`), a machine that stops loses it.
    bool copied = false;
    bool synced = false;
  };
  // A directory: the disk's names, with those changed laid over them.
  struct dir_t {
    platform::dirhandle disk;
    std::error_code opened;  // why it could not be held: its names are reached by path
    std::string path;
    std::uint64_t volume = 0, index = 0;
    bool folds = false;                        // names are one in any case of a-z
    bool twoseconds = false;                   // dates are kept to two seconds
    bool secondnames = true;                   // a file can be given a second name
    std::map<std::string, std::size_t> names;  // a node's number; 0: removed
  };

  dir_t& dirof(const vfs::dirhandle& d);
  node_t& nodeof(const vfs::file& f) { return nodes_[f.node - 1]; }
  // The entry laid over `name`, in any case where the directory folds it; none: end.
  std::map<std::string, std::size_t>::iterator entry(dir_t& d, const std::string& name);
  // The node `name` is, taken from the disk the first time a change reaches it.
  std::error_code take(std::size_t dir, const std::string& name, std::size_t& node);
  // Lays `node` (0: none) over `name`, in place of any spelling of it.
  void setname(dir_t& d, const std::string& name, std::size_t node);
  // Reads the node's bytes from the disk into memory, for a change.
  std::error_code load(node_t& n);
  platform::fileinfo infoof(const node_t& n) const;

  bool keepflushed_;
  std::deque<dir_t> dirs_;
  std::deque<node_t> nodes_;
  // The disk's files taken so far, by identity: one file under two names is one node.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> taken_;
  std::uint64_t made_ = 0;  // files made so far, for their identities
};
