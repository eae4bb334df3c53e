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

namespace {

// How many bytes the well-formed UTF-8 sequence at `at` takes, or 0.
std::size_t utf8length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (n == 0 || text.size() - at < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// A C1 control as `cat -v` shows it: its code less 0x80 in caret notation behind "M-".
void addc1(std::string& out, unsigned char code) {
  out += "M-^";
  out.push_back(static_cast<char>(code - 0x80 + 0x40));
}

}  // namespace

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f) {
      out.push_back('^');
      out.push_back(u == 0x7f ? '?' : static_cast<char>(u + 0x40));
      continue;
    }
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    // U+0080-U+009F written in UTF-8 are C1 controls to a UTF-8 terminal; the lone
    // byte 0x9B is one (CSI) to an 8-bit terminal. Other bytes of old code pages pass.
    const std::size_t n = utf8length(text, i);
    if (n == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      addc1(out, static_cast<unsigned char>(text[i + 1]));
    } else if (n == 0 && u == 0x9B) {
      addc1(out, u);
    } else {
      out.append(text.substr(i, n == 0 ? 1 : n));
    }
    if (n > 1) i += n - 1;
  }
  return out;
}

namespace platform {
namespace {
heldtext* held = nullptr;
}  // namespace

void holdsay(heldtext* into) { held = into; }

void sayheld(const heldtext& text) {
  std::size_t at = 0;
  for (const std::size_t end : text.ends) {
    say(std::string_view(text.text).substr(at, end - at));
    at = end;
  }
  if (at < text.text.size()) say(std::string_view(text.text).substr(at));
}

bool heldaside(std::string_view text) {
  if (held == nullptr) return false;
  if (!held->keep || held->lost) return true;
  // Words that do not fit are lost, not the pass that says them: it may be telling
  // that memory ran out.
  try {
    held->text.append(text);
    held->ends.push_back(held->text.size());
  } catch (const std::bad_alloc&) {
    held->lost = true;
  }
  return true;
}
}  // namespace platform
