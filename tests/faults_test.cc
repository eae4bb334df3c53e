// Whole runs on a foreseen file system that fails on purpose: stopped at every call,
// with what was not flushed lost, and every call of every kind failed once. Nothing
// may be lost: every file stays, once, with its listing line, and the next run
// leaves no leftover behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "areas/pass.h"
#include "run/refusal.h"
#include "tests/board.h"
#include "vfs/faulty.h"
#include "vfs/foreseen.h"

namespace {

using testing_board::writefile;

// A file of the board: its directory, name and the words its line holds.
struct boardfile {
  const char* dir;
  const char* name;
  int days;
  bool listed;
};

const boardfile kFiles[] = {
    {"A/", "OLD1.ZIP", 400, true}, {"A/", "OLD2.ZIP", 300, true}, {"A/", "MID.ZIP", 20, true},
    {"A/", "NEW.ZIP", 1, true},    {"A/", "README", 5, false},    {"B/", "b1.arc", 50, true},
    {"B/", "b2.arc", 60, true},    {"DR/", "GONE.ZIP", 90, true},
};

// The words of a file's line, found wherever its line went.
std::string wordsof(const boardfile& f) { return std::string("about ") + f.name; }

// Makes the board under `root`: area A over its limit with an upload and a re-upload
// of a file listed above, B with a lower-case listing in LF line ends, deathrow
// holding one file; `rules`: a rule keeps A's oldest file, another culls B's oldest.
config_t makeboard(const std::string& root, std::int64_t deathrowlimit, bool rules = false) {
  for (const char* d : {"A/", "B/", "DR/"}) testing_board::makedir(root + d);
  for (const boardfile& f : kFiles) {
    writefile(root + f.dir + f.name, std::string(20 * 1024, f.name[0]));
    testing_board::setage(root + f.dir + f.name, f.days);
  }
  const std::string marker = " --- AreaCull 1.2b by Quill Marrow ---\r\n";
  writefile(root + "A/FILES.BBS",
            "Area A\r\n" + marker + "OLD1.ZIP [ ] " + wordsof(kFiles[0]) + "\r\nOLD2.ZIP [ ] " +
                wordsof(kFiles[1]) + "\r\n   more of OLD2\r\nMID.ZIP [2] " + wordsof(kFiles[2]) +
                "\r\n\r\n *** Today's Uploads ***\r\nNEW.ZIP [ ] " + wordsof(kFiles[3]) +
                "\r\nMID.ZIP [ ] " + wordsof(kFiles[2]) + ", uploaded again\r\n");
  writefile(root + "B/files.bbs", " --- AreaCull\nb1.arc [ ] " + wordsof(kFiles[5]) +
                                      "\nb2.arc [ ] " + wordsof(kFiles[6]) + "\n");
  writefile(root + "DR/FILES.BBS", marker + "GONE.ZIP [ ] " + wordsof(kFiles[7]) + "\r\n");
  const std::string text = "1\r\n[ ]\r\nNAME\r\n1\r\n10\r\nr.txt\r\n" + root + "DR/ " +
                           std::to_string(deathrowlimit) + "\r\n" + root + "A/ 50\r\n" + root +
                           "B/ 0\r\n";
  platform::textreader r;
  platform::readfrom(r, text);
  config_t c;
  loadconfig(r, c);
  if (rules) {
    ruleslip_t slip;
    parserules("OLD1.ZIP keep\r\nb?.arc days 55 " + root + "B/\r\n", c.rules, slip);
    EXPECT_EQ(rulesign(c), "");
  }
  return c;
}

// What `fs` holds in the board's directories: every name with its bytes.
struct seen_t {
  std::vector<std::pair<std::string, std::string>> files;  // (dir + name, bytes)
  std::string listings;                                    // all listings' bytes
};
seen_t look(vfs::filesystem& fs, const std::string& root) {
  seen_t s;
  for (const char* d : {"A/", "B/", "DR/"}) {
    vfs::dirhandle dir;
    fs.opendir(root + d, dir);
    std::vector<std::string> names;
    vfs::listdir(dir, names);
    for (const std::string& n : names) {
      std::string bytes;
      vfs::readall(dir, n, bytes);
      s.files.emplace_back(d + n, bytes);
      if (n == "FILES.BBS" || n == "files.bbs") s.listings += bytes;
    }
  }
  return s;
}

// What is wrong with the board `fs` holds, or empty: a file lost or doubled, a line
// lost, a leftover of the program's own (`settled`: after a clean run).
std::string wrongs(vfs::filesystem& fs, const std::string& root, bool settled, bool killing) {
  const seen_t s = look(fs, root);
  std::string wrong;
  for (const boardfile& f : kFiles) {
    int copies = 0;
    for (const auto& [path, bytes] : s.files) {
      const std::size_t cut = path.find('/') + 1;
      if (path.substr(cut) != f.name) continue;
      ++copies;
      if (bytes != std::string(20 * 1024, f.name[0])) wrong += path + " changed; ";
    }
    const bool listed = s.listings.find(wordsof(f)) != std::string::npos;
    // Deathrow's cull deletes its oldest files with their lines, nothing else; one
    // stopped between the two leaves the line, which the next run drops.
    const bool culled = killing && copies == 0 && (!listed || !settled);
    if (copies != 1 && !culled)
      wrong += std::string(f.name) + " is there " + std::to_string(copies) + " times; ";
    if (f.listed && copies == 1 && !listed) wrong += std::string(f.name) + " lost its line; ";
  }
  for (const auto& [path, bytes] : s.files) {
    if (settled && path.find("AREACULL.") != std::string::npos) wrong += path + " left; ";
  }
  return wrong;
}

// One run of every pass on `fs`, saying nothing.
void runon(vfs::filesystem& fs, const config_t& c) {
  quietwords quiet;
  board_t board(fs, quiet);
  areastats_t totals;
  runareas(c, board, totals);
}

TEST(Faults, NothingIsLostAtAnyStop) {
  for (const auto& [deathrowlimit, rules] :
       {std::pair<std::int64_t, bool>{0, false}, {30, false}, {30, true}}) {
    testing_board::scratch root;
    const config_t c = makeboard(root.path, deathrowlimit, rules);
    std::size_t calls = 0;
    {
      foreseenfs clean;
      faultyfs counted(clean);
      runon(counted, c);
      calls = counted.calls();
      ASSERT_EQ(wrongs(clean, root.path, true, deathrowlimit > 0), "");
      // The rules spoke: A's oldest stayed, B's oldest went.
      const seen_t s = look(clean, root.path);
      const auto has = [&](const std::string& path) {
        return std::any_of(s.files.begin(), s.files.end(),
                           [&](const auto& f) { return f.first == path; });
      };
      EXPECT_EQ(has("A/OLD1.ZIP"), rules);
      EXPECT_EQ(has("B/b2.arc"), !rules);
    }
    ASSERT_GT(calls, 50u);
    for (std::size_t n = 1; n <= calls; ++n) {
      foreseenfs machine(true);
      {
        faultyfs stopping(machine);
        stopping.stopat(n);
        runon(stopping, c);
      }
      machine.loseunflushed();
      const std::string stopped = wrongs(machine, root.path, false, deathrowlimit > 0);
      runon(machine, c);
      const std::string after = wrongs(machine, root.path, true, deathrowlimit > 0);
      EXPECT_EQ(stopped + after, "")
          << "stopped at call " << n << " of " << calls << ", deathrow's limit " << deathrowlimit
          << (rules ? ", with rules" : "");
    }
  }
}

TEST(Faults, NothingIsLostWhenACallFails) {
  for (const bool rules : {false, true}) {
    testing_board::scratch root;
    const config_t c = makeboard(root.path, 30, rules);
    foreseenfs clean;
    faultyfs counted(clean);
    runon(counted, c);
    int failed = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(vfs::call::count); ++k) {
      const auto kind = static_cast<vfs::call>(k);
      for (std::size_t n = 1; n <= counted.calls(kind); ++n) {
        for (const std::errc error : {std::errc::io_error, std::errc::no_space_on_device}) {
          foreseenfs machine;
          {
            faultyfs failing(machine);
            failing.failat(kind, n, error);
            runon(failing, c);
          }
          const std::string failedrun = wrongs(machine, root.path, false, true);
          runon(machine, c);
          EXPECT_EQ(failedrun + wrongs(machine, root.path, true, true), "")
              << "call " << n << " of kind " << k
              << " failed: " << std::make_error_code(error).message()
              << (rules ? ", with rules" : "");
          ++failed;
        }
      }
    }
    EXPECT_GT(failed, 100);
  }
}

}  // namespace
