// Messages of the transcript: fixed texts with fields filled in where they are made.
#pragma once

#include <string>
#include <string_view>

// A message with its first "%s" replaced by `a` and its second by `b`.
std::string fillin(std::string_view format, std::string_view a, std::string_view b = {});
