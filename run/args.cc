// The command line: the wait taken out, then one argument at most, or --rescue with
// its two.
#include "run/args.h"

#include "platform/scan.h"

namespace {
constexpr std::string_view kWait = "--wait";
constexpr std::string_view kRescue = "--rescue";

bool ishelp(std::string_view a) { return a == "--help" || a == "-h"; }
bool isversion(std::string_view a) { return a == "--version" || a == "-V"; }

// Takes the first `--wait SECONDS` out of `args`; false when SECONDS is missing or
// no whole number. Given twice, the second is refused as an unknown argument.
bool takewait(std::vector<std::string_view>& args, std::int64_t& seconds) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != kWait) continue;
    if (i + 1 >= args.size() || !wholenumber(args[i + 1], seconds)) return false;
    const auto at = args.begin() + static_cast<std::ptrdiff_t>(i);
    args.erase(at, at + 2);
    break;
  }
  return true;
}
}  // namespace

cmdline_t readargs(int argc, const char* const* argv, std::string_view mode, bool rescues) {
  cmdline_t out;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (!takewait(args, out.waitseconds)) {
    out.asked = asked_t::nowait;
    return out;
  }
  if (args.empty()) return out;
  if (rescues && args[0] == kRescue) {
    out.asked = args.size() == 3 ? asked_t::rescue : asked_t::rescueargs;
    out.rescue.assign(args.begin() + 1, args.end());
    return out;
  }
  if (args.size() == 1) {
    if (args[0] == mode)
      out.asked = asked_t::mode;
    else if (ishelp(args[0]))
      out.asked = asked_t::help;
    else if (isversion(args[0]))
      out.asked = asked_t::version;
    if (out.asked != asked_t::go) return out;
  }
  out.asked = asked_t::toomany;
  for (std::string_view a : args) {
    const bool known = ishelp(a) || isversion(a) || a == mode;
    if (!known) {
      out.asked = asked_t::unknown;
      out.unknown = a;
      break;
    }
  }
  return out;
}
