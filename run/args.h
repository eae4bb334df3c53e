// The command line of both programs: they take no arguments but for help, the
// version, their one mode and how long to wait for another run, so that a word typed
// by mistake never starts a run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Takes `--wait SECONDS` out of `args` (the arguments after the program's name),
// setting `seconds` to it. The exit status 2, with `usage` on standard error, when
// SECONDS is missing or no whole number; -1 otherwise, the program going on.
int takewait(std::vector<std::string_view>& args, const char* program, const char* usage,
             std::int64_t& seconds);

// Answers --help, -h, --version and -V for `program`, and refuses anything else
// with `usage` on standard error. The exit status to end with, or -1 when there
// were no arguments and the program goes on, or kTakeMode when the one argument
// is `mode`, an argument the program takes.
inline constexpr int kTakeMode = -2;
int takeargs(const std::vector<std::string_view>& args, const char* program, const char* usage,
             const char* mode = nullptr);
