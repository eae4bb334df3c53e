// Listings put in place behind the pass: each new listing, once written, is
// flushed, checked, backed up, renamed and its directory flushed on one of a few
// threads, while the pass goes on to the next areas. The passes' words said after
// one was handed on are held back until its outcome is told, so the transcript
// reads as one pass at a time, byte for byte.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "areas/teller.h"
#include "areas/write/placement.h"
#include "platform/platform.h"
#include "settings/settings.h"

// How many listings may be on their way into place at once: each keeps a flush or
// a rename in flight, so this is chosen for waiting on storage, not for the cores.
inline constexpr std::size_t kPlacingThreads = 8;
// How many bytes of old listings may wait behind the pass, beyond the first: a board
// of big listings takes no more memory for them than a pass holding one.
inline constexpr std::size_t kPlacingBytes = std::size_t{16} << 20;

class behind_t {
 public:
  // Puts listings in place with `threads` threads; their outcomes are told by `tell`.
  behind_t(teller_t& tell, std::size_t threads);
  // Waits for the threads; what they did is told by settle() before.
  ~behind_t();
  behind_t(const behind_t&) = delete;
  behind_t& operator=(const behind_t&) = delete;

  // Takes `p`, the new listing of `a`, to be put in place on a thread, waiting for
  // room first. False, `p` untouched, where no thread runs: the pass puts it in place.
  bool post(const area_t& a, placement_t& p);
  // Tells in order each outcome there is by now, and with `all` waits for every one
  // first. False when any told did not go in place.
  bool settle(bool all);

 private:
  enum class state_t { free, queued, running, done };
  struct slot_t {
    state_t state = state_t::free;
    area_t area;
    placement_t p;
    platform::heldtext after;  // what the passes said after it was handed on
  };
  void work(std::size_t me);
  // Tells the oldest one and what was said after it; the lock is held.
  bool tellfront(std::unique_lock<std::mutex>& hold);

  teller_t& tell_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::vector<slot_t> slots_;  // a ring, oldest at `head_`
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t heldbytes_ = 0;  // the old listings' bytes the slots hold
  bool stopping_ = false;
  bool failed_ = false;  // one told while waiting for room did not go in place
  std::vector<std::thread> threads_;
};

// Says what putting `p` in place for `a` came to; false when it is not in place.
bool tellplaced(const area_t& a, const placement_t& p, teller_t& tell);
