// Scanning text for words and numbers, as CONFIG.AC and a listing's lines are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// White space as a scan for words and numbers knows it.
inline bool isspacechar(char c) {
  // TAB, LF, VT, FF and CR are the codes 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}
// Whether `text` is a whole number alone, digits and nothing else, within the 64-bit
// range; `value` receives it.
bool wholenumber(std::string_view text, std::int64_t& value);
// Skips white space at `pos`, then reads a decimal integer with optional sign,
// clamped to the 64-bit range. False, with `pos` and `value` untouched, when none.
bool scanint(std::string_view text, std::size_t& pos, std::int64_t& value);
// Skips white space at `pos`, then takes the run of characters up to the next
// white space (empty at the end of the text).
inline std::string_view scanword(std::string_view text, std::size_t& pos) {
  std::size_t i = pos;
  while (i < text.size() && isspacechar(text[i])) ++i;
  const std::size_t start = i;
  while (i < text.size() && !isspacechar(text[i])) ++i;
  pos = i;
  return text.substr(start, i - start);
}
