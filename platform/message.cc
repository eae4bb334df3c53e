// The transcript's messages filled in, with control bytes shown in caret notation.
#include "platform/message.h"

#include <new>

#include "platform/platform.h"

std::string fillin(std::string_view format, std::string_view a, std::string_view b) {
  std::string s(format);
  std::size_t at = s.find("%s");
  if (at == std::string::npos) return s;
  const std::string first = shown(a);
  s.replace(at, 2, first);
  at = s.find("%s", at + first.size());
  if (at != std::string::npos) s.replace(at, 2, shown(b));
  return s;
}

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out.push_back('^');
      out.push_back(u == 0x7f ? '?' : static_cast<char>(u + 0x40));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace platform {
namespace {
heldtext* held = nullptr;
}  // namespace

void holdsay(heldtext* into) { held = into; }

bool heldaside(std::string_view text) {
  if (held == nullptr) return false;
  if (!held->keep || held->lost) return true;
  // Words that do not fit are lost, not the pass that says them: it may be telling
  // that memory ran out.
  try {
    held->text.append(text);
  } catch (const std::bad_alloc&) {
    held->lost = true;
  }
  return true;
}
}  // namespace platform
