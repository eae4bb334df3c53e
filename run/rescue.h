// Rescuing a file from deathrow: the file and its lines brought back into one of the
// areas, with the guarantees of a cull in reverse.
#pragma once

#include <string>

#include "run/rescuewords.h"
#include "settings/settings.h"
#include "vfs/vfs.h"

// Brings, on `fs`, the file `name` listed in deathrow back into the area `area` (a directory
// of CONFIG.AC, told by the file system's identity): first its lines are appended
// to the area's listing, then the file moves, then deathrow's listing is rewritten
// without them. Tells `tell` what it did and what the next run would do with the file.
// Returns the exit status: 0 when rescued, 1 when refused (nothing changed) or
// failed (the file in exactly one place, listed).
int rescue(const config_t& c, const std::string& name, const std::string& area, vfs::filesystem& fs,
           rescueteller& tell);
