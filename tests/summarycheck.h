// The preview's summary held against what the run then did: each line's figures
// against the run's moves and deletions in that area and the statistics line its
// pass wrote.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "areas/read/listing.h"
#include "tests/board.h"
#include "tests/runs.h"

namespace testing_summary {
namespace fs = std::filesystem;
using testing_board::readfile;

// One line of the summary as printed; "-" where the pass got no figure.
struct sumline {
  std::string name, now, limit, out, outkb, after, flags;
};

// The summary's lines in `text`, the totals last; none when there is no summary.
inline std::vector<sumline> summarylines(const std::string& text) {
  std::vector<sumline> out;
  const std::size_t at = text.find("\n   *** SUMMARY ***\n");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(at + 20));
  std::string line;
  std::getline(in, line);  // the column heads
  while (std::getline(in, line) && line.rfind("   FILL:", 0) != 0) {
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    sumline s;
    std::size_t i = 0;
    const auto next = [&]() { return i < t.size() ? t[i++] : std::string("<none>"); };
    s.name = next();
    s.now = next();
    s.limit = next();
    if (s.limit == "no") s.limit += " " + next();
    if (i < t.size() && t[i][0] == '[') ++i;  // the bar
    s.out = next();
    s.outkb = next();
    s.after = next();
    if (i < t.size()) s.flags = next();
    out.push_back(s);
  }
  return out;
}

// The summary's lines as text, between its heading and the key: to compare two.
inline std::string summaryblock(const std::string& text) {
  const std::size_t at = text.find("\n   *** SUMMARY ***\n");
  const std::size_t end = text.find("   FILL:", at);
  return at == std::string::npos || end == std::string::npos ? "<no summary>"
                                                             : text.substr(at, end - at);
}

// The kilobytes of every file of the board, by its path below `root`.
inline std::map<std::string, std::int64_t> kbof(const std::string& root) {
  std::map<std::string, std::int64_t> kb;
  for (const std::string& p : testing_board::listtree(root)) {
    std::error_code ec;
    const auto bytes = fs::file_size(root + p, ec);
    if (!ec) kb[p] = std::max<std::int64_t>(1, static_cast<std::int64_t>(bytes / 1024));
  }
  return kb;
}

// The kilobytes of the file a line names `name` in `dir`: the name as it stands,
// else the one file that folds alike; -1 for none.
inline std::int64_t kbnamed(const std::map<std::string, std::int64_t>& kb, const std::string& dir,
                            const std::string& name) {
  if (auto it = kb.find(dir + name); it != kb.end()) return it->second;
  std::int64_t found = -1;
  int n = 0;
  for (const auto& [path, k] : kb) {
    if (path.size() == dir.size() + name.size() && path.rfind(dir, 0) == 0 &&
        samefolded(path.substr(dir.size()), name)) {
      found = k;
      ++n;
    }
  }
  return n == 1 ? found : -1;
}

// The text of each pass in the run's transcript, in order: between its heading and
// the next, the configuration's aside, up to the report.
inline std::vector<std::string> passesof(const std::string& run) {
  std::vector<std::string> out;
  std::istringstream in(run);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line == "   *** REPORT ***") break;
    if (line.rfind("   *** ", 0) == 0 && line.size() >= 11 &&
        line.substr(line.size() - 4) == " ***") {
      if (!first) out.emplace_back();
      first = false;
      continue;
    }
    if (!out.empty()) out.back() += line + "\n";
  }
  return out;
}

// The files and kilobytes of the statistics line in `dir`'s listing, by the name it
// has on disk; false where there is none.
inline bool statsof(const std::string& root, const std::string& dir, std::int64_t& kb,
                    std::int64_t& limit) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root + dir, ec)) {
    if (!samefolded(e.path().filename().string(), kListingName)) continue;
    std::smatch m;
    const std::string bytes = readfile(e.path().string());
    static const std::regex stats(" Below -?[0-9]+ files use (-?[0-9]+)/(-?[0-9]+)Kb;");
    if (!std::regex_search(bytes, m, stats)) return false;
    kb = std::stoll(m[1]);
    limit = std::stoll(m[2]);
    return true;
  }
  return false;
}

// Where the summary `text` and the run's transcript `run` of the board in `root`
// disagree, said; empty when they agree. `before` holds the board's kilobytes
// before the run.
inline std::string disagreement(const std::string& text, const std::string& root,
                                const std::vector<area_t>& areas,
                                const std::map<std::string, std::int64_t>& before,
                                const std::string& run) {
  const std::vector<sumline> lines = summarylines(text);
  const std::vector<std::string> passes = passesof(run);
  if (lines.size() != areas.size() + 1 || passes.size() != areas.size()) {
    return "lines " + std::to_string(lines.size()) + ", passes " + std::to_string(passes.size());
  }
  std::map<std::string, std::int64_t> arrived;  // tonight's moves, by name
  std::int64_t sums[4] = {0, 0, 0, 0};          // now, out, their kilobytes, after
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const area_t& a = areas[i];
    const sumline& s = lines[i];
    const std::string said = "line " + std::to_string(i) + " <" + s.name + ">: ";
    const std::vector<std::string> went =
        a.deathrow ? testing_runs::named(passes[i], "   killing file <", "-done.")
                   : testing_runs::named(passes[i], "   moving file <", "- done");
    std::int64_t wentkb = 0;
    for (const std::string& n : went) {
      std::int64_t k = kbnamed(before, a.dir, n);
      if (a.deathrow && arrived.count(n)) k = arrived[n];
      if (!a.deathrow) arrived[n] = k;
      if (k < 0) return said + "no file for <" + n + ">";
      wentkb += k;
    }
    const bool notfound = passes[i].find("file not found!!!") != std::string::npos ||
                          passes[i].find("directory not found!!!") != std::string::npos;
    if ((s.flags.find('M') != std::string::npos) != notfound) return said + "flags " + s.flags;
    if (s.now == "-") {
      if (!went.empty() || s.after != "-") return said + "figures without a count";
      continue;
    }
    if (s.out != std::to_string(went.size())) return said + "out " + s.out;
    if (s.outkb != std::to_string(wentkb)) return said + "out kb " + s.outkb;
    sums[0] += std::stoll(s.now);
    sums[1] += std::stoll(s.out);
    sums[2] += wentkb;
    if (s.after == "-") continue;
    sums[3] += std::stoll(s.after);
    std::int64_t kb = 0, limit = 0;
    if (s.flags.find('E') == std::string::npos) {
      if (!statsof(root, a.dir, kb, limit)) return said + "no statistics line";
      if (s.after != std::to_string(kb)) return said + "after " + s.after;
      if (s.limit != (limit > 0 ? std::to_string(limit) : "no limit")) return said + s.limit;
    }
    if (std::stoll(s.now) != std::stoll(s.after) + wentkb) return said + "now " + s.now;
  }
  const sumline& t = lines.back();
  if (t.name != "total") return "no totals";
  if (t.now != "-" && (t.now != std::to_string(sums[0]) || t.out != std::to_string(sums[1]) ||
                       t.outkb != std::to_string(sums[2]) ||
                       (t.after != "-" && t.after != std::to_string(sums[3])))) {
    return "the totals";
  }
  return "";
}

}  // namespace testing_summary
