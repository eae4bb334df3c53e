// Whether two spellings of a directory are one directory.
#pragma once

#include <string>

// Whether `a` and `b` (empty: the current directory) are one directory however they
// are spelt (`./DR/`, `DR//`, a link, another case): by the file system's identity,
// or by the spelling where the system gives none.
bool samedirectory(const std::string& a, const std::string& b);
