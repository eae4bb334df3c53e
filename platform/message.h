// Messages of the transcript: fixed texts with fields filled in where they are made.
#pragma once

#include <string>
#include <string_view>

// A message with its first "%s" replaced by `a` and its second by `b`, each shown
// as `shown` shows it.
std::string fillin(std::string_view format, std::string_view a, std::string_view b = {});
// Text from a listing or the settings as the transcript shows it: control bytes
// (below 0x20, and 0x7F) in caret notation, and C1 controls (U+0080-U+009F in
// UTF-8, and a lone byte 0x9B) as "M-" and that, so that no file can send control
// sequences to the sysop's terminal. Other bytes pass.
std::string shown(std::string_view text);
