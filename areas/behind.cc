// The threads that put listings in place, and the held words that keep the
// transcript in the order of the passes.
#include "areas/behind.h"

#include <system_error>

bool tellplaced(const area_t& a, const placement_t& p, teller_t& tell) {
  tell.placed(a, p.how, p.path, p.reason);
  if (p.how != place_t::done) return false;
  tell.noted(p.notowned);
  tell.noted(p.carried);
  return true;
}

behind_t::behind_t(teller_t& tell, std::size_t threads) : tell_(tell), slots_(threads) {
  threads_.reserve(threads);
  // A thread the system will not start is one fewer; with none, the pass puts its
  // listings in place itself.
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

behind_t::~behind_t() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : threads_) t.join();
  platform::holdsay(nullptr);
}

void behind_t::work(std::size_t me) {
  // Each thread serves one slot of the ring: the listings a thread puts in place
  // are the same on every run of one board, whatever the timing.
  slot_t& s = slots_[me];
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    queued_.wait(hold, [&] { return s.state == state_t::queued || stopping_; });
    // One handed on is put in place even when stopping: none is given up half-way.
    if (s.state != state_t::queued) return;
    s.state = state_t::running;
    hold.unlock();
    place(s.p);
    hold.lock();
    s.state = state_t::done;
    done_.notify_all();
  }
}

bool behind_t::post(const area_t& a, placement_t& p) {
  if (threads_.size() < slots_.size()) return false;
  std::unique_lock<std::mutex> hold(lock_);
  bool clean = true;
  // No room: the oldest is waited for and told.
  while (count_ == slots_.size() ||
         (count_ > 0 && heldbytes_ + p.seen.size() > kPlacingBytes)) {
    done_.wait(hold, [this] { return slots_[head_].state == state_t::done; });
    clean = tellfront(hold) && clean;
  }
  slot_t& s = slots_[(head_ + count_) % slots_.size()];
  s.area = a;
  ++count_;
  heldbytes_ += p.seen.size();
  s.p = std::move(p);
  s.after = platform::heldtext();
  s.state = state_t::queued;
  // From here the passes' words wait behind this one's outcome.
  platform::holdsay(&s.after);
  queued_.notify_all();
  failed_ = failed_ || !clean;
  return true;
}

bool behind_t::tellfront(std::unique_lock<std::mutex>& hold) {
  slot_t& s = slots_[head_];
  // Told with the lock let go: the words go straight out, and the threads go on.
  hold.unlock();
  platform::holdsay(nullptr);
  const bool placed = tellplaced(s.area, s.p, tell_);
  platform::sayheld(s.after);
  hold.lock();
  heldbytes_ -= s.p.seen.size();
  s.p = placement_t();
  s.after = platform::heldtext();
  s.state = state_t::free;
  head_ = (head_ + 1) % slots_.size();
  --count_;
  // What is said from now on waits behind the newest still on its way, if any.
  if (count_ > 0) platform::holdsay(&slots_[(head_ + count_ - 1) % slots_.size()].after);
  return placed;
}

bool behind_t::settle(bool all) {
  std::unique_lock<std::mutex> hold(lock_);
  bool clean = !failed_;
  failed_ = false;
  while (count_ > 0) {
    if (all) done_.wait(hold, [this] { return slots_[head_].state == state_t::done; });
    if (slots_[head_].state != state_t::done) break;
    clean = tellfront(hold) && clean;
  }
  return clean;
}
