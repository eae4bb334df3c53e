// The lines a move appends for its entry.
#include "areas/read/blocks.h"

bool endswithblock(std::string_view text, std::string_view block) {
  if (block.empty() || text.size() < block.size()) return false;
  const std::size_t at = text.size() - block.size();
  // The block's own last byte is the listing's line end.
  return text.substr(at) == block && (at == 0 || text[at - 1] == block.back());
}

std::string entryblock(const entry_t& e, platform::lineend style) {
  // The line names the file as it is on disk, so the pass that follows finds it.
  std::string block;
  appendentry(block, e.diskname(), e.quoted, e.desc(), e.more(), platform::endbytes(style));
  return block;
}

bool holdsblock(std::string_view text, std::string_view block) {
  if (block.empty()) return false;
  for (std::size_t at = text.find(block); at != std::string_view::npos;
       at = text.find(block, at + 1)) {
    if (at == 0 || text[at - 1] == block.back()) return true;
  }
  return false;
}
