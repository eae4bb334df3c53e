// Helpers of the whole-run tests: golden boards laid out and run, the built
// programs, small boards and the transcripts they print.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "areas/lookup/filedate.h"
#include "areas/pass.h"
#include "areas/read/listing.h"
#include "areas/read/listingname.h"
#include "run/previewwords.h"
#include "run/refusal.h"
#include "run/summary.h"
#include "tests/board.h"
#include "vfs/foreseen.h"

namespace testing_runs {
namespace fs = std::filesystem;
using testing_board::readfile;
using testing_board::writefile;

inline const std::string kExe = AREACULL_EXE;
inline const std::string kPreview = AREACULL_PREVIEW;

inline std::string fixture(const std::string& name) {
  return std::string(AREACULL_FIXTURES) + "/" + name;
}

inline void copytree(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), from, ec).generic_string();
    if (it->is_directory(ec)) {
      testing_board::makedir(to + rel);
    } else {
      writefile(to + rel, readfile(it->path().string()));
    }
  }
  if (ec) ADD_FAILURE() << "copying " << from << " to " << to << ": " << ec.message();
}

// Creates the files a manifest names.
inline void makefiles(const std::string& board, const std::string& manifest) {
  std::istringstream in(manifest);
  std::string path;
  long bytes;
  int days;
  while (in >> path) {
    if (path.back() == '/') {
      testing_board::makedir(board + path);
      continue;
    }
    in >> bytes >> days;
    testing_board::makedir(fs::path(board + path).parent_path().string());
    writefile(board + path, std::string(static_cast<std::size_t>(bytes), 'z'));
    testing_board::setage(board + path, days);
  }
}

inline std::string treeof(const std::string& board) {
  std::string out;
  for (const std::string& p : testing_board::listtree(board)) {
    out += p + " " + std::to_string(fileage(testing_board::mtimeof(board + p))) + "\n";
  }
  return out;
}

inline std::string runboard(const std::string& board, int runs, int& status) {
  std::string all, one;
  for (int i = 0; i < runs; ++i) {
    status = testing_board::runin(board, testing_board::quote(kExe), one);
    all += one;
  }
  return all;
}

// The names in lines that begin with `prefix` and carry `suffix`, in order.
inline std::vector<std::string> named(const std::string& transcript, const std::string& prefix,
                                      const std::string& suffix) {
  std::vector<std::string> out;
  std::istringstream in(transcript);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0 || line.find(suffix) == std::string::npos) continue;
    out.push_back(line.substr(prefix.size(), line.find('>') - prefix.size()));
  }
  return out;
}

inline int intfile(const std::string& path, int fallback) {
  std::string s = readfile(path);
  return s == "<missing>" ? fallback : std::atoi(s.c_str());
}

inline std::vector<std::string> goldenboards() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(AREACULL_FIXTURES, ec)) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A golden board laid out in a scratch directory; false when it cannot exist here.
inline bool layout(const std::string& name, const std::string& root) {
  const std::string dir = fixture(name);
#ifdef _WIN32
  if (testing_board::exists(dir + "/posix-only")) return false;
#endif
  copytree(dir + "/board", root);
  const std::string files = readfile(dir + "/files");
  makefiles(root, files == "<missing>" ? "" : files);
  return true;
}

inline constexpr char kMarker[] =
    " --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n";
inline constexpr char kUploads[] = "\r\n *** Today's Uploads ***\r\n";
// Deathrow's marker line, which no area's listing has.
inline constexpr char kDeathrowMarker[] =
    " --- AreaCull 1.2b by Quill Marrow ---------------------- deathrow ---\r\n";

// The marker line a deathrow listing holding `lines` has on top, ended as they are
// (CR alone where they hold no LF); none for an empty one.
inline std::string markerfor(const std::string& lines) {
  if (lines.empty()) return "";
  std::string marker = kDeathrowMarker;
  if (lines.find('\n') == std::string::npos && lines.find('\r') != std::string::npos) {
    marker.pop_back();
  }
  return marker;
}

// A board in a scratch directory with one area A/ and deathrow DR/.
inline void simpleboard(const std::string& root, const std::string& config_tail,
                        const std::string& listing) {
  testing_board::makedir(root + "A");
  testing_board::makedir(root + "DR");
  writefile(root + "CONFIG.AC", "0\r\n[ ]\r\nNAME\r\n0\r\n5\r\nreport.txt\r\n" + config_tail);
  writefile(root + "A/FILES.BBS", listing);
  writefile(root + "DR/FILES.BBS", "");
}

inline std::string runonce(const std::string& root, int& status) {
  return runboard(root, 1, status);
}

// The name a real listing's line gives its file, as a sysop would create it: the
// text in a leading pair of quotes, or the whole first word; empty for a line led
// by a blank or TAB, or a name no file can have.
inline std::string listedname(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return "";
  std::string name;
  const std::size_t close = line[0] == '"' ? line.find('"', 1) : std::string::npos;
  if (close != std::string::npos && close > 1) {
    name = line.substr(1, close - 1);
  } else {
    std::size_t pos = 0;
    name = std::string(scanword(line, pos));
  }
  if (name.empty() || name.find_first_of(std::string("/\\:\0\n", 5)) != std::string::npos ||
      name == "." || name == "..") {
    return "";
  }
  // The program's own files are not the sysop's to list.
  for (const char* own : {"FILES.BBS", "FILES.BAK", "AREACULL.$$$", "AREACULL.MV$"}) {
    if (samefolded(name, own)) return "";
  }
  return name;
}

// A listed file's line as a sysop wrote it: the description behind its counter
// field, and its continuation lines.
struct wholeentry {
  std::string name;
  std::string text;
  std::vector<std::string> more;
};

// The text of `line` behind the name `name`, its blanks and a leading counter field:
// "[", blanks around an optional signed number, "]".
inline std::string descafter(const std::string& line, const std::string& name) {
  std::size_t at = line[0] == '"' ? name.size() + 2 : line.find(name) + name.size();
  while (at < line.size() && line[at] == ' ') ++at;
  if (at < line.size() && line[at] == '[') {
    std::size_t i = at + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == ']') at = i + 1;
  }
  return line.substr(std::min(at, line.size()));
}

// The real listings of ../shared/corpus: (file name, bytes); false when it is absent.
inline bool reallistings(std::vector<std::pair<std::string, std::string>>& out) {
  const fs::path corpus(AREACULL_CORPUS);
  std::error_code ec;
  if (!fs::is_directory(corpus, ec)) return false;
  for (const auto& ent : fs::directory_iterator(corpus, ec)) {
    if (ent.path().extension() != ".bbs") continue;
    out.emplace_back(ent.path().filename().string(), readfile(ent.path().string()));
  }
  return true;
}

// Every entry below `dir` with its bytes and last-write time, to see that nothing
// changed.
inline std::string snapshot(const std::string& dir) {
  std::string out;
  std::error_code ec;
  std::vector<std::string> all;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    all.push_back(it->path().string());
  }
  std::sort(all.begin(), all.end());
  for (const std::string& p : all) {
    out += p + " " + std::to_string(testing_board::mtimeof(p));
    if (fs::is_regular_file(p, ec)) out += " " + readfile(p);
    out += "\n";
  }
  return out;
}

// The entry lines of a listing the program wrote: between its header and the
// uploads marker.
inline std::string entryblock(const std::string& listing) {
  const std::string rule =
      " ---------------------------------------------------------------------\r\n\r\n";
  const std::size_t start = listing.find(rule);
  const std::size_t end = listing.rfind("\r\n *** Today's Uploads ***\r\n");
  if (start == std::string::npos || end == std::string::npos || end < start + rule.size()) {
    return "<no entries block>";
  }
  return listing.substr(start + rule.size(), end - start - rule.size());
}

// The settings of the board in `root`, read as a run reads them.
inline config_t settingsof(const std::string& root) {
  platform::textreader r;
  const std::string config = readfile(root + "CONFIG.AC");
  platform::readfrom(r, config);
  config_t settings;
  loadconfig(r, settings);
  return settings;
}

// Goes through the board in `root` as areacull-preview does, in this process, and
// returns every listing as the run would leave it: (listing path, bytes).
// Also the summary's rows, where `rows` is given.
inline std::vector<std::pair<std::string, std::string>> foresee(
    const std::string& root, std::string* said = nullptr, std::vector<arearow_t>* rows = nullptr) {
  config_t settings = settingsof(root);
  std::error_code ec;
  const fs::path back = fs::current_path(ec);
  fs::current_path(root, ec);
  // RULES.AC, read and matched to the areas as the programs do.
  loadrules(settings);
  EXPECT_EQ(rulesign(settings), "") << root;
  foreseenfs foreseen;
  previewwords words;
  previewfacts facts(words, words, settings);
  summarywords summary(facts);
  board_t board(foreseen, summary);
  testing_board::scratch aside;
  {
    testing_board::capture quiet(aside.path);
    areastats_t totals;
    runareas(settings, board, totals);
    const std::string out = quiet.done();
    if (said) *said = out;
  }
  if (rows) *rows = summary.rows();
  std::vector<std::pair<std::string, std::string>> last;
  for (const area_t& a : areasof(settings)) {
    vfs::dirhandle d;
    foreseen.opendir(a.dir, d);
    std::vector<std::string> alike;
    std::error_code unread;
    const std::string name = listingname(d, alike, unread);
    std::string bytes;
    if (name.empty() || vfs::readall(d, name, bytes)) continue;
    const std::string path = a.dir + name;
    if (std::find_if(last.begin(), last.end(), [&](const auto& l) { return l.first == path; }) ==
        last.end()) {
      last.emplace_back(path, bytes);
    }
  }
  fs::current_path(back, ec);
  return last;
}

// A random board numbered `n`: two areas and deathrow, listings with missing names,
// names in another case, duplicates, continuation lines and uploads.
// A RULES.AC of one to three rules for the random board `n`: patterns of its names,
// every kind, for every area or for A or B alone.
inline void randomrules(const std::string& root, unsigned n) {
  std::mt19937 rng(n * 7919u + 1u);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  static const char* const kPatterns[] = {"F?.ZIP", "*.ARC", "f1.zip", "LONG*", "*", "F[1].ZIP"};
  static const char* const kScopes[] = {"", " A/", " B/", " ./A B"};
  std::string rules = "; random rules\r\n";
  for (int k = pick(1, 3); k > 0; --k) {
    rules += kPatterns[pick(0, 5)];
    switch (pick(0, 2)) {
      case 0:
        rules += " keep";
        break;
      case 1:
        rules += " newest " + std::to_string(pick(1, 3));
        break;
      default:
        rules += " days " + std::to_string(pick(1, 3000));
        break;
    }
    rules += kScopes[pick(0, 3)];
    rules += pick(0, 1) ? "\r\n" : "\n";
  }
  writefile(root + "RULES.AC", rules);
}

inline void randomboard(const std::string& root, unsigned n) {
  std::mt19937 rng(n);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  static const char* const kNames[] = {"F0.ZIP", "F1.ZIP", "F2.ZIP",
                                       "F3.ZIP", "F4.ZIP", "F5.ZIP",
                                       "f1.zip", "F6.ARC", "LONGNAMEOFAFILE.TXT"};
  static const char* const kCounters[] = {"[ ]", "[  ]", "!"};
  static const char* const kOrders[] = {"NAME", "AGE", "RAGE", "none"};
  writefile(root + "CONFIG.AC",
            std::to_string(pick(0, 9)) + "\r\n" + kCounters[pick(0, 2)] + "\r\n" +
                kOrders[pick(0, 3)] + "\r\n" + std::to_string(pick(0, 1)) + "\r\n" +
                std::to_string(pick(0, 4)) + "\r\nr.txt\r\nDR/ " + std::to_string(pick(0, 12)) +
                "\r\nA/ " + std::to_string(pick(0, 16)) + "\r\nB/ " + std::to_string(pick(0, 16)) +
                "\r\n");
  for (const std::string d : {"A/", "B/", "DR/"}) {
    testing_board::makedir(root + d);
    for (const char* name : kNames) {
      if (pick(0, 2) == 0) continue;
      writefile(root + d + name, std::string(static_cast<std::size_t>(pick(0, 6000)), 'z'));
      testing_board::setage(root + d + name, pick(-1, 3000));
    }
    // An identical copy (bytes and date) of an area's file, as a move across file
    // systems stopped half-way leaves it: the move settles, unless the file is an
    // upload the pass stamps first.
    if (d == "DR/" && pick(0, 2) == 0) {
      const std::string name = kNames[pick(0, 8)];
      std::error_code ec;
      fs::copy_file(root + "A/" + name, root + d + name, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::last_write_time(root + d + name, fs::last_write_time(root + "A/" + name), ec);
    }
    if (d == "DR/" && pick(0, 3) == 0) continue;  // a new board: no listing yet
    std::string listing = d == "DR/" ? "" : "Head line\r\n";
    // Deathrow's listing, as the program makes it, always has its own marker line.
    if (d == "DR/") {
      listing += kDeathrowMarker;
    } else if (pick(0, 4) > 0) {
      listing += kMarker;
    }
    const int lines = pick(0, 12);
    for (int i = 0; i < lines; ++i) {
      if (d != "DR/" && pick(0, 8) == 0) listing += "\r\n *** Today's Uploads ***\r\n";
      listing += std::string(kNames[pick(0, 8)]) + " [" + std::to_string(pick(0, 3)) + "] text " +
                 std::to_string(i) + "\r\n";
      if (pick(0, 5) == 0) listing += "   more of it\r\n";
    }
    // Some listings end their lines with LF alone, as a board kept on Linux has them,
    // and some are named in lower case, where the file system tells case apart.
    if (pick(0, 3) == 0) listing = platform::inlineends(listing, platform::lineend::lf);
    const bool lower = pick(0, 3) == 0;
#ifdef _WIN32
    writefile(root + d + "FILES.BBS", listing);
    (void)lower;
#else
    writefile(root + d + (lower ? "files.bbs" : "FILES.BBS"), listing);
#endif
  }
}

}  // namespace testing_runs
