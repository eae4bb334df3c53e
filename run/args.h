// The command line of both programs: they take no arguments but for help and the
// version, so that a word typed by mistake never starts a run.
#pragma once

// Answers --help, -h, --version and -V for `program`, and refuses anything else
// with `usage` on standard error. The exit status to end with, or -1 when there
// were no arguments and the program goes on, or kTakeMode when the one argument
// is `mode`, an argument the program takes.
inline constexpr int kTakeMode = -2;
int takeargs(int argc, const char* const* argv, const char* program, const char* usage,
             const char* mode = nullptr);
