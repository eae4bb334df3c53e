// Whether two spellings of a directory are one directory.
#pragma once

#include <string>

// Whether `a` and `b` (empty: the current directory) are one directory however they
// are spelt (`./DR/`, `DR//`, a link, another case): by the file system's identity,
// or by the spelling where the system gives none.
bool samedirectory(const std::string& a, const std::string& b);
// Whether the directory `inner` lies somewhere below `outer` (and is not it): one of
// the directories above it, reached by "..", is `outer` by the file system's identity.
// False where the system gives no identity.
bool liesinside(const std::string& inner, const std::string& outer);
