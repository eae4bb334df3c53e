// The number scanner.
#include "platform/scan.h"

#include <charconv>
#include <limits>

bool scanint(std::string_view text, std::size_t& pos, std::int64_t& value) {
  std::size_t i = pos;
  while (i < text.size() && isspacechar(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  // Accumulate toward the sign so that the most negative value is reachable;
  // beyond the range the value sticks at its end.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int d = text[i] - '0';
    if (negative) {
      v = (v < (kMin + d) / 10) ? kMin : v * 10 - d;
    } else {
      v = (v > (kMax - d) / 10) ? kMax : v * 10 + d;
    }
  }
  value = v;
  pos = i;
  return true;
}

bool wholenumber(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}
