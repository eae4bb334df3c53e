// Names told apart as DOS tells them: a-z and A-Z are one.
#pragma once

#include <cstddef>
#include <string_view>

// Folds a-z to A-Z; nothing else changes.
inline char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Whether two texts differ at most in the case of a-z.
inline bool samefolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upcase(a[i]) != upcase(b[i])) return false;
  }
  return true;
}
