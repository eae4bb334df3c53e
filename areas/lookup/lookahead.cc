// The look-ahead's threads: each takes the next directory the pass has not passed
// and warms it.
#include "areas/lookup/lookahead.h"

#include <algorithm>
#include <system_error>

#include "areas/lookup/lookup.h"
#include "areas/lookup/samedirectory.h"
#include "areas/read/listingname.h"

namespace {

// Pieces a listing is read in: a thread never holds more of it.
constexpr std::size_t kPiece = 65536;

}  // namespace

lookahead::lookahead(vfs::filesystem& fs, std::vector<std::string> dirs, std::size_t threads,
                     std::size_t ahead, std::size_t held)
    : fs_(fs), dirs_(std::move(dirs)), ahead_(ahead), most_(held) {
  again_ = seenbefore(dirs_);
  found_.resize(dirs_.size());
  complete_.assign(dirs_.size(), false);
  sharing_ = [this](std::size_t parts, const std::function<void(std::size_t)>& job) {
    share(parts, job);
  };
  // Even one area has all the threads: its own look-ups are shared out among them.
  const std::size_t n = dirs_.empty() ? 0 : threads;
  busy_.assign(n, kIdle);
  threads_.reserve(n);
  // A thread the system will not start (a limit on threads or on memory) is one
  // fewer: the run goes on with those it has, or with none.
  for (std::size_t i = 0; i < n; ++i) {
    try {
      threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

lookahead::~lookahead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  shared_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void lookahead::reached(std::size_t n) {
  std::unique_lock<std::mutex> hold(lock_);
  reached_ = n;
  started_ = true;
  if (next_ <= n) next_ = n + 1;
  wake_.notify_all();
  // A thread still in directory `n` or one before it gives up at its next name.
  idle_.wait(hold, [this, n] {
    return std::all_of(busy_.begin(), busy_.end(),
                       [n](std::size_t k) { return k == kIdle || k > n; });
  });
  // What was found in the directories passed, which their passes did not take (one
  // that ended early), makes room for the next.
  for (std::size_t k = 0; k < n && k < found_.size(); ++k) drop(k);
}

void lookahead::drop(std::size_t k) {
  held_ -= found_[k].found.size();
  found_[k] = lookedahead_t();
}

lookedahead_t lookahead::take(std::size_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  if (n >= found_.size()) return {};
  // No thread is in the directory by now: what it found there is the pass's.
  lookedahead_t out;
  if (complete_[n]) out.found.swap(found_[n].found);
  out.listing.swap(found_[n].listing);
  held_ -= out.found.size();
  drop(n);
  return out;
}

void lookahead::work(std::size_t me) {
  for (;;) {
    std::size_t k = 0;
    bool warming = false;
    {
      std::unique_lock<std::mutex> hold(lock_);
      busy_[me] = kIdle;
      idle_.notify_all();
      // Nothing is warmed before the pass has begun: it begins in the first area. A
      // thread with nothing to warm waits for parts of a shared job too.
      wake_.wait(hold, [this] {
        return stopping_ || job_ != nullptr ||
               (next_ < dirs_.size() && started_ && next_ <= reached_ + ahead_);
      });
      if (stopping_) return;
      if (job_ == nullptr) {
        k = next_++;
        busy_[me] = k;
        warming = true;
      }
    }
    if (!warming) {
      help();
      // Nothing more to warm: the thread stays for shared jobs, waiting without
      // spinning until the next one.
      std::unique_lock<std::mutex> hold(lock_);
      shared_.wait(hold, [this] { return stopping_ || job_ == nullptr; });
      continue;
    }
    warm(k);
  }
}

void lookahead::help() {
  for (;;) {
    std::size_t k = 0;
    const std::function<void(std::size_t)>* job = nullptr;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (job_ == nullptr || nextpart_ >= parts_) return;
      k = nextpart_++;
      job = job_;
    }
    (*job)(k);
    std::lock_guard<std::mutex> hold(lock_);
    if (++partsdone_ == parts_) shared_.notify_all();
  }
}

void lookahead::share(std::size_t parts, const std::function<void(std::size_t)>& job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    job_ = &job;
    parts_ = parts;
    nextpart_ = 0;
    partsdone_ = 0;
    sharing_on_ = true;
  }
  wake_.notify_all();
  help();
  std::unique_lock<std::mutex> hold(lock_);
  shared_.wait(hold, [this] { return partsdone_ == parts_; });
  job_ = nullptr;
  sharing_on_ = false;
  shared_.notify_all();
}

void lookahead::warm(std::size_t k) {
  if (again_[k]) return;
  vfs::dirhandle d;
  if (fs_.opendir(dirs_[k], d)) return;
  std::vector<std::string> alike;
  std::error_code unread;
  const std::string name = listingname(d, alike, unread);
  platform::fileinfo info;
  // Only a plain file is opened: never a pipe, a device or a link.
  if (name.empty() || unread || vfs::statat(d, name, info) || !info.regular) return;
  found_[k].listing = name;
  vfs::file f;
  if (passed(k) || vfs::openin(d, name, platform::openmode::readplain, f)) return;
  lookedahead_t& found = found_[k];
  bool keep = true;
  // Only the names the pass looks up: none in the head above the marker line, which
  // may name any path at all.
  bool marked = false;
  const auto take = [&](std::string_view text) {
    if (!marked) {
      marked = ismarker(text);
      return;
    }
    lookupline(d, text, found, keep);
  };
  std::string piece(kPiece, '\0'), line;
  std::int64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (stopping_ || passed(k) || vfs::readat(f, at, piece.data(), piece.size(), got) || got == 0) {
      break;
    }
    at += static_cast<std::int64_t>(got);
    std::string_view rest(piece.data(), got);
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
      if (stopping_ || passed(k)) return;
      // The pass's own look-ups come before warming ahead.
      if (sharing_on_) help();
      line.append(rest.substr(0, nl));
      take(line);
      line.clear();
      rest.remove_prefix(nl + 1);
    }
    // A line longer than a listing's should be is no name worth looking up.
    if (line.size() < kPiece) line.append(rest);
  }
  if (stopping_ || passed(k)) return;
  take(line);
  if (!keep) return;
  // Sorted by name for the pass, each name once.
  std::sort(found.found.begin(), found.found.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  found.found.erase(std::unique(found.found.begin(), found.found.end(),
                                [](const auto& x, const auto& y) { return x.first == y.first; }),
                    found.found.end());
  found.found.shrink_to_fit();
  std::lock_guard<std::mutex> hold(lock_);
  complete_[k] = true;
}

void lookahead::lookupline(const vfs::dirhandle& d, std::string_view line, lookedahead_t& found,
                           bool& keep) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  platform::fileinfo info;
  std::string_view last;  // the ways often give one name: it is looked up once
  for (naming how : {naming::quoted, naming::whole, naming::cut}) {
    const std::string_view name = listedname(line, how);
    if (name.empty() || name == last || unsafename(name) || isreserved(name)) continue;
    last = name;
    std::string key(name);
    if (vfs::statat(d, key, info) || !info.regular || !keep) continue;
    // Past the room for look-ups the area is only warmed, and hands the pass nothing.
    if (held_++ >= most_) {
      held_ -= found.found.size() + 1;
      found = lookedahead_t();
      keep = false;
      continue;
    }
    found.found.emplace_back(std::move(key), info);
  }
}
