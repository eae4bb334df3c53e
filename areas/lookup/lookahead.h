// The look-ahead: while one area's pass runs, a few threads read the next areas'
// listings and look their listed names up, so that the pass does not wait on the
// disk one look-up at a time. It never writes, takes no lock, follows no link and
// opens nothing but plain files. The plain files it found are handed to the pass of
// their area, which looks up only the rest; what the pass does is what it does
// without it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "areas/lookup/lookup.h"
#include "vfs/vfs.h"

// How many threads a look-ahead gets: enough look-ups in flight for a cold disk,
// whatever the cores; and how many areas beyond the pass's it may warm.
inline constexpr std::size_t kLookaheadThreads = 8;
inline constexpr std::size_t kLookaheadAreas = 16;
// How many look-ups it holds for the passes to come, all areas together: beyond
// that an area is only warmed, so that big areas ahead cost no more memory than
// small ones.
inline constexpr std::size_t kLookaheadHeld = 1 << 15;

class lookahead {
 public:
  // Warms the directories `dirs` of `fs` in order, never more than `ahead` beyond the
  // one the pass is in, with `threads` threads, holding at most `held` look-ups.
  // `fs` is read from several threads at once: the disk's is.
  lookahead(vfs::filesystem& fs, std::vector<std::string> dirs, std::size_t threads,
            std::size_t ahead, std::size_t held = kLookaheadHeld);
  // Stops the threads, giving up what is being warmed, and waits for them.
  ~lookahead();
  lookahead(const lookahead&) = delete;
  lookahead& operator=(const lookahead&) = delete;

  // The pass has reached directory `n` of `dirs` (`dirs.size()` or more: it is past
  // them all, and nothing more is warmed). Returns once no thread is in that
  // directory or one before it, so that the pass never shares one with them.
  void reached(std::size_t n);
  // The look-ups of plain files made in directory `n`, once the pass has reached it;
  // empty for one warmed in part or not at all. The listing's name, where it was
  // found, in either case.
  lookedahead_t take(std::size_t n);
  // Runs `job` for each of `parts` parts on its threads and this one, and returns
  // once all are done: the pass's own look-ups of a big area, shared out. Its threads
  // leave what they warm to take a part.
  void share(std::size_t parts, const std::function<void(std::size_t)>& job);
  // share() as a look-up takes it.
  const sharing_t& sharing() const { return sharing_; }
  // The file system it looks on.
  const vfs::filesystem& on() const { return fs_; }

 private:
  void work(std::size_t me);
  // Takes parts of a shared job while there are any left; the lock is not held.
  void help();
  // Reads the listing of directory `k` a piece at a time and looks up each name its
  // lines give, until the pass reaches it.
  void warm(std::size_t k);
  // Looks up the names `line` gives in `d`, keeping the plain files in `found` while
  // `keep` and there is room.
  void lookupline(const vfs::dirhandle& d, std::string_view line, lookedahead_t& found, bool& keep);
  // Gives up the look-ups of directory `k`.
  void drop(std::size_t k);
  bool passed(std::size_t k) const { return reached_ >= k && started_; }

  vfs::filesystem& fs_;
  const std::vector<std::string> dirs_;
  const std::size_t ahead_;
  const std::size_t most_;            // look-ups held at most
  std::atomic<std::size_t> held_{0};  // look-ups held, not yet taken
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::size_t next_ = 0;                 // the next directory to warm
  std::atomic<std::size_t> reached_{0};  // the directory the pass is in
  std::atomic<bool> started_{false};     // the pass has reached one
  std::atomic<bool> stopping_{false};
  std::vector<std::size_t> busy_;  // the directory each thread warms; kIdle: none
  // A directory configured again is not warmed again: no thread is ever in the
  // directory of the pass, however it is spelt.
  std::vector<bool> again_;
  std::vector<lookedahead_t> found_;  // each directory's look-ups, made by one thread
  std::vector<bool> complete_;        // warmed to the end of its listing
  std::vector<std::thread> threads_;
  // The job being shared, its next part and how many are done; null: none.
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::atomic<bool> sharing_on_{false};
  std::size_t parts_ = 0;
  std::atomic<std::size_t> nextpart_{0};
  std::size_t partsdone_ = 0;
  std::condition_variable shared_;
  sharing_t sharing_;
  static constexpr std::size_t kIdle = static_cast<std::size_t>(-1);
};
