// The command line: help, version, the wait, and every other argument refused.
#include "run/args.h"

#include <charconv>

#include "platform/message.h"
#include "platform/platform.h"

namespace {
constexpr char kVersion[] = "%s " AREACULL_VERSION "\n";
constexpr char kUnknown[] = "%s: unknown argument <%s>\n";
constexpr char kOneOnly[] = "%s: one argument at most\n";
constexpr char kWaitSeconds[] = "%s: --wait takes a whole number of seconds\n";
constexpr std::string_view kWait = "--wait";

bool ishelp(std::string_view a) { return a == "--help" || a == "-h"; }
bool isversion(std::string_view a) { return a == "--version" || a == "-V"; }

// A whole number of digits alone, in range.
bool wholenumber(std::string_view s, std::int64_t& v) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

int takewait(std::vector<std::string_view>& args, const char* program, const char* usage,
             std::int64_t& seconds) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != kWait) continue;
    if (i + 1 >= args.size() || !wholenumber(args[i + 1], seconds)) {
      platform::complain(fillin(kWaitSeconds, program));
      platform::complain(usage);
      return 2;
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    // Given twice, the second is refused as an unknown argument by the caller.
    return -1;
  }
  return -1;
}

int takeargs(const std::vector<std::string_view>& args, const char* program, const char* usage,
             const char* mode) {
  if (args.empty()) return -1;
  const std::string_view arg = args[0];
  if (args.size() == 1 && mode != nullptr && arg == mode) return kTakeMode;
  if (args.size() == 1 && ishelp(arg)) {
    platform::say(usage);
    return 0;
  }
  if (args.size() == 1 && isversion(arg)) {
    platform::say(fillin(kVersion, program));
    return 0;
  }
  std::string_view unknown;
  for (std::string_view a : args) {
    const bool known = ishelp(a) || isversion(a) || (mode != nullptr && a == mode);
    if (!known && unknown.empty()) unknown = a;
  }
  platform::complain(unknown.empty() ? fillin(kOneOnly, program)
                                     : fillin(kUnknown, program, unknown));
  platform::complain(usage);
  return 2;
}
