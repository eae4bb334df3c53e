// The lines a move appends for its entry.
#include "areas/blocks.h"

bool endswithblock(std::string_view text, std::string_view block) {
  if (block.empty() || text.size() < block.size()) return false;
  const std::size_t at = text.size() - block.size();
  // The block's own last byte is the listing's line end.
  return text.substr(at) == block && (at == 0 || text[at - 1] == block.back());
}

std::string entryblock(const fl_t& e, platform::lineend style) {
  // The line names the file as it is on disk, so the pass that follows finds it.
  std::string block;
  appendentry(block, e.diskname(), e.quoted, e.desc(), e.more(), platform::endbytes(style));
  return block;
}

bool listsname(std::string_view bytes, const std::string& name) {
  platform::textreader r;
  platform::readfrom(r, bytes);
  std::string line;
  while (platform::readline(r, line)) {
    if (iscontinuation(line)) continue;
    for (naming how : {naming::cut, naming::whole, naming::quoted}) {
      if (listedname(line, how) == name) return true;
    }
  }
  return false;
}
