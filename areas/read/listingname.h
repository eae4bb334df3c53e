// The name a directory's listing has on disk. A board kept on a file system that
// tells case apart may call it `files.bbs`; it is found, and written back, so.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "vfs/vfs.h"

// The one name in `d` that folds to FILES.BBS, or FILES.BBS where none does.
// `alike` receives every such name, in byte order, when more than one does, and the
// result is then empty; `error`, a directory that could not be read.
std::string listingname(const vfs::dirhandle& d, std::vector<std::string>& alike,
                        std::error_code& error);
// The same for the directory at `dir`, read by its path.
std::string listingname(const std::string& dir, std::vector<std::string>& alike,
                        std::error_code& error);
// The backup's name beside the listing `listing`: each letter's case kept, BBS
// becoming BAK (files.bak beside files.bbs).
std::string backupname(std::string_view listing);
// Whether the open listing `f`, named `bbs` in `d`, has that name alone: secondname()
// where it has another too, but for its backup beside it (the program's own link
// while a listing is replaced).
std::error_code onename(const vfs::dirhandle& d, const std::string& bbs, const vfs::file& f);
// The bytes of the listing `bbs` in `d`, read as vfs::readsettled reads them, from a
// plain file with no other name (onename).
std::error_code readlistingfile(const vfs::dirhandle& d, const std::string& bbs,
                                std::string& bytes);
// The names, each in angle brackets, for a message.
std::string saidnames(const std::vector<std::string>& names);
