// Adopting a board: the marker line put above the first line of each listing that
// names a file of its area, so that a board's existing entries come under
// management in one step.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "areas/teller.h"
#include "run/adoptwords.h"
#include "settings/settings.h"

// Where the marker line goes in the text of a listing that has none (CR bytes
// dropped): above line `line` (from 1), the first that names a file in the held
// directory `d` as a pass finds it (exactly, then with a-z folded; long and quoted
// names). `name` is the name that line gives. False when no line names a file of
// the area, or when a look-up failed (`error`, and `name` the path that failed).
// `found`, where given, receives the lines read and the entries found, which view
// them and `text`.
struct adoptfound_t {
  listing_t listing;
  entries_t entries;
};
bool adoptat(std::string_view text, const vfs::dirhandle& d, const config_t& c, std::size_t& line,
             std::string& name, std::error_code& error, adoptfound_t* found = nullptr);

// What to say of the counters of the listing `path`, read as `l`, whose lines naming a
// file of the area are `es`: when more than half of them open their text with a
// download counter in other braces than CONFIG.AC's (such a counter is description
// text to the program), or, while CONFIG.AC's line 2 turns counters on, with no
// counter at all (the run puts the empty counter in front of each). Empty otherwise.
std::string counternotes(const listing_t& l, const entries_t& es, const config_t& c,
                         const std::string& path);

// Puts the marker line into the listing of area `a`, when it has none and a line
// names a file, saying what it did; the listing is replaced as safely as by a pass,
// keeping FILES.BAK. False when it failed.
bool adoptarea(const area_t& a, const config_t& c, vfs::filesystem& fs, adoptteller& tell);
