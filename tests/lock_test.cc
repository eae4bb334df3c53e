// A run that finds CONFIG.AC locked by another run: it says so, waits as long as it
// is told, and changes nothing when the wait runs out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/board.h"
#include "tests/runs.h"

namespace {

using namespace testing_runs;

constexpr char kWaiting[] =
    "   opening configuration file - done\n"
    "   waiting for the run that holds <CONFIG.AC>'s lock\n";

// CONFIG.AC of the board at `root` locked as another run locks it, until released.
struct heldlock {
  platform::file f;
  bool taken = false;
  explicit heldlock(const std::string& root) {
    if (!platform::openfile(root + "CONFIG.AC", platform::openmode::read, f)) {
      platform::trylockfile(f, taken);
    }
  }
  void release() { f = platform::file(); }
};

TEST(Lock, WaitIsSaidAndBounded) {
  static const struct {
    const char* name;
    const char* program;  // "areacull" or "areacull-preview"
    const char* args;
    int releaseafterms;  // the other run ends then; -1: it holds on
    int status;
    const char* said;  // after kWaiting
  } cases[] = {
      {"a run gives up", "areacull", "--wait 1", -1, 3,
       "   gave up waiting after 1 s: nothing was changed\n"},
      {"a run told not to wait", "areacull", "--wait 0", -1, 3,
       "   gave up waiting after 0 s: nothing was changed\n"},
      {"the preview gives up", "areacull-preview", "--summary --wait 1", -1, 3,
       "   gave up waiting after 1 s: nothing was changed\n"},
      {"adopting gives up", "areacull", "--wait 1 --adopt", -1, 3,
       "   gave up waiting after 1 s: nothing was changed\n"},
      {"a rescue gives up", "areacull", "--rescue OLD.ZIP A/ --wait 1", -1, 3,
       "   gave up waiting after 1 s: nothing was changed\n"},
      // How long the run waited depends on how soon it started.
      {"a run takes the lock once it is free", "areacull", "--wait 30", 2500, 0,
       "   lock taken after "},
  };
  for (const auto& c : cases) {
    testing_board::scratch board(".");
    simpleboard(board.path, "DR/ 0\r\nA/ 1\r\n", std::string(kMarker) + "OLD.ZIP [ ] old\r\n");
    writefile(board.path + "A/OLD.ZIP", std::string(4096, 'o'));
    heldlock other(board.path);
    ASSERT_TRUE(other.taken) << c.name << ": no lock can be taken here";
    const std::string before = snapshot(board.path);
    std::thread ends;
    if (c.releaseafterms >= 0) {
      ends = std::thread([&other, ms = c.releaseafterms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        other.release();
      });
    }
    const std::string exe = std::string(c.program) == "areacull" ? kExe : kPreview;
    std::string out;
    const int status =
        testing_board::runin(board.path, testing_board::quote(exe) + " " + c.args, out);
    if (ends.joinable()) ends.join();
    EXPECT_EQ(status, c.status) << c.name << "\n" << out;
    EXPECT_NE(out.find(kWaiting + std::string(c.said)), std::string::npos) << c.name << "\n" << out;
    if (c.status == 3) {
      EXPECT_EQ(snapshot(board.path), before) << c.name;
    }
    if (c.status == 0) {
      EXPECT_NE(out.find(" s\n   reading configuration file - done\n"), std::string::npos)
          << c.name << "\n"
          << out;
      EXPECT_FALSE(testing_board::exists(board.path + "A/OLD.ZIP")) << c.name;
    }
  }
}

}  // namespace
