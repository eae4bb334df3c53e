// Names told apart as DOS tells them: a-z and A-Z are one.
#pragma once

#include <cstddef>
#include <string_view>

// Folds a-z to A-Z; nothing else changes.
inline char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Byte comparison with a-z folded to A-Z; a prefix sorts first.
inline int namecmp(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upcase(a[i]));
    const auto y = static_cast<unsigned char>(upcase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
// Whether two texts differ at most in the case of a-z.
inline bool samefolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upcase(a[i]) != upcase(b[i])) return false;
  }
  return true;
}
