// The rules file read into rules, and names matched against their patterns.
#include "settings/rules.h"

#include "platform/fold.h"
#include "platform/scan.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: from a `;` that opens it (blanks aside) or follows a
// blank.
std::string_view uncommented(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  for (std::size_t i = line.find(';'); i != std::string_view::npos; i = line.find(';', i + 1)) {
    if (i == first || blank(line[i - 1])) return line.substr(0, i);
  }
  return line;
}

// The fields of a line, split at blanks and TABs.
std::vector<std::string_view> fieldsof(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A whole number of at least 1, digits alone, in range.
bool count(std::string_view s, std::int64_t& v) { return wholenumber(s, v) && v >= 1; }

// Reads one line's fields into `r`; the slip's kind when it is no rule.
ruleslip_t::why readrule(const std::vector<std::string_view>& f, rule_t& r) {
  r.pattern = std::string(f[0]);
  if (r.pattern.find_first_of("/\\:") != std::string::npos) return ruleslip_t::why::path;
  if (f.size() < 2) return ruleslip_t::why::word;
  std::size_t next = 2;
  if (samefolded(f[1], "keep")) {
    r.what = rule_t::kind::keep;
  } else if (samefolded(f[1], "newest") || samefolded(f[1], "days")) {
    r.what = samefolded(f[1], "newest") ? rule_t::kind::newest : rule_t::kind::days;
    if (f.size() < 3 || !count(f[2], r.n)) return ruleslip_t::why::number;
    next = 3;
  } else {
    return ruleslip_t::why::word;
  }
  for (std::size_t i = next; i < f.size(); ++i) r.areas.emplace_back(f[i]);
  return ruleslip_t::why::none;
}

}  // namespace

bool parserules(std::string_view bytes, std::vector<rule_t>& rules, ruleslip_t& slip) {
  rules.clear();
  slip = ruleslip_t{};
  std::size_t at = 0, number = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = uncommented(bytes.substr(at, end - at));
    at = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
    ++number;
    const std::vector<std::string_view> f = fieldsof(line);
    if (f.empty()) continue;
    rule_t r;
    r.line = number;
    r.text = std::string(f[0]);
    for (std::size_t i = 1; i < f.size(); ++i) r.text += " " + std::string(f[i]);
    if (const ruleslip_t::why why = readrule(f, r); why != ruleslip_t::why::none) {
      slip = ruleslip_t{why, number, r.text};
      return false;
    }
    rules.push_back(std::move(r));
  }
  return true;
}

bool matchespattern(std::string_view pattern, std::string_view name) {
  // The last `*` met and where the name stood then: a mismatch goes back there and
  // lets the star take one character more.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || upcase(pattern[p]) == upcase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
