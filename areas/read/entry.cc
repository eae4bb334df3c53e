// Entries' own copies of their texts.
#include "areas/read/entry.h"

#include <algorithm>
#include <cstring>

// An entry costs little more than its line: a big area holds hundreds of thousands.
static_assert(sizeof(entry_t) <= 72);

namespace {

constexpr std::size_t kChunk = 1 << 16;

}  // namespace

char* textpool::room(std::size_t n) {
  if (chunks_.empty() || size_ - used_ < n) {
    // A text longer than a chunk gets one of its own size.
    size_ = std::max(n, kChunk);
    chunks_.emplace_back(new char[size_]);
    used_ = 0;
  }
  char* at = chunks_.back().get() + used_;
  used_ += n;
  return at;
}

void textpool::letgo() {
  chunks_.clear();
  used_ = size_ = 0;
}

void settext(entry_t& e, textpool& pool, std::string_view name, std::string_view desc,
             std::string_view more, std::string_view disk) {
  const std::size_t n = e.quoted + name.size() + desc.size() + more.size() + disk.size();
  char* at = pool.room(n);
  char* p = at;
  if (e.quoted) *p++ = '"';
  auto put = [&p](std::string_view s) {
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  put(name);
  put(desc);
  put(more);
  put(disk);
  e.base = at;
  e.namelen = static_cast<std::uint32_t>(name.size());
  e.descat = static_cast<std::uint32_t>(e.quoted + name.size());
  e.desclen = static_cast<std::uint32_t>(desc.size());
  e.eol = 0;
  e.morelen = static_cast<std::uint32_t>(more.size());
  e.folded = !disk.empty();
}
