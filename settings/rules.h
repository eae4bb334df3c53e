// RULES.AC: culling rules by name, an optional file beside CONFIG.AC. One rule a
// line, `PATTERN RULE [AREA ...]`: a file name with `*` and `?`, matched in any
// case; `keep`, `newest N` or `days N`; the areas it applies to (all without).
// Fields are separated by blanks or TABs; blank lines, lines whose first character
// that is not a blank is `;`, and the rest of a line from a `;` behind a blank are
// comments. Lines end in CR LF, LF or CR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kRulesName[] = "RULES.AC";

// One rule as written.
struct rule_t {
  enum class kind { keep, newest, days };
  std::size_t line = 0;  // numbered from 1
  std::string text;      // the line as written, comment and ends dropped
  std::string pattern;
  kind what = kind::keep;
  std::int64_t n = 0;              // newest's count, days' days
  std::vector<std::string> areas;  // the directories named, as written; none: every area
  std::vector<std::size_t> at;     // those areas' places among CONFIG.AC's, once matched
};

// Why a line is no rule; `line` and `text` say which line and what stands there.
struct ruleslip_t {
  enum class why { none, word, number, path, notplain, unreadable, toolarge };
  why what = why::none;
  std::size_t line = 0;
  std::string text;
};

// The most bytes a rules file may hold; a larger one is refused unread.
inline constexpr std::int64_t kMostRulesBytes = std::int64_t{1} << 20;

// Reads the rules of `bytes`; false, with `slip` saying the first line that is none.
bool parserules(std::string_view bytes, std::vector<rule_t>& rules, ruleslip_t& slip);
// Whether `name` matches `pattern`: `*` any run of characters, dots too, `?` one
// character, a-z and A-Z alike.
bool matchespattern(std::string_view pattern, std::string_view name);
