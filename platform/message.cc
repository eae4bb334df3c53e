#include "platform/message.h"

std::string fillin(std::string_view format, std::string_view a, std::string_view b) {
  std::string s(format);
  std::size_t at = s.find("%s");
  if (at == std::string::npos) return s;
  s.replace(at, 2, a);
  at = s.find("%s", at + a.size());
  if (at != std::string::npos) s.replace(at, 2, b);
  return s;
}
