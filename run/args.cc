// The command line: help, version, and every other argument refused.
#include "run/args.h"

#include <string_view>

#include "platform/message.h"
#include "platform/platform.h"

namespace {
constexpr char kVersion[] = "%s " AREACULL_VERSION "\n";
constexpr char kUnknown[] = "%s: unknown argument <%s>\n";
constexpr char kOneOnly[] = "%s: one argument at most\n";

bool ishelp(std::string_view a) { return a == "--help" || a == "-h"; }
bool isversion(std::string_view a) { return a == "--version" || a == "-V"; }
}  // namespace

int takeargs(int argc, const char* const* argv, const char* program, const char* usage,
             const char* mode) {
  // This also covers an argc of 0, so argv[1] is read only when there is one.
  if (argc <= 1) return -1;
  const std::string_view arg = argv[1];
  // A null `mode` must be ruled out before the comparison, which would read through it.
  if (argc == 2 && mode != nullptr && arg == mode) return kTakeMode;
  if (argc == 2 && ishelp(arg)) {
    platform::say(usage);
    return 0;
  }
  if (argc == 2 && isversion(arg)) {
    platform::say(fillin(kVersion, program));
    return 0;
  }
  // Reached with one unknown word or with two or more arguments. The loop stops at the first
  // unknown word, so that is the one named.
  std::string_view unknown;
  for (int i = 1; i < argc && unknown.empty(); ++i) {
    const bool known = ishelp(argv[i]) || isversion(argv[i]) ||
                       (mode != nullptr && std::string_view(argv[i]) == mode);
    if (!known) unknown = argv[i];
  }
  // With `--help --version` both words are known and `unknown` stays empty, so the complaint is
  // about their number instead.
  platform::complain(unknown.empty() ? fillin(kOneOnly, program)
                                     : fillin(kUnknown, program, unknown));
  platform::complain(usage);
  return 2;
}
