// Whether two spellings of a directory are one directory.
#pragma once

#include <string>
#include <vector>

// Whether `a` and `b` (empty: the current directory) are one directory however they
// are spelt (`./DR/`, `DR//`, a link, another case): by the file system's identity,
// or by the spelling where the system gives none.
bool samedirectory(const std::string& a, const std::string& b);
// For each of `dirs` in turn, whether an earlier one is the same directory: by the
// file system's identity where it tells one, else by the spelling.
std::vector<bool> seenbefore(const std::vector<std::string>& dirs);
// Whether the directory `inner` lies somewhere below `outer` (and is not it), as
// their spellings say (`./A/` and `A/X/` are one and below it); the disk is not
// asked, so no directory above either is reached. A relative spelling is not
// compared with an absolute one.
bool liesinside(const std::string& inner, const std::string& outer);
