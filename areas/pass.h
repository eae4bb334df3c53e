// The pass over one area, written once: open, read, look up, stamp, age, decide,
// act, settle, write, put in place. It works on the file system it is handed and
// says what it does through a teller: a run's passes work on the disk in the run's
// words, a preview's on a foreseen file system in the preview's.
#pragma once

#include <string>
#include <vector>

#include "areas/lookup/lookahead.h"
#include "areas/teller.h"
#include "settings/settings.h"

class behind_t;

// What the passes of one run share: the file system they work on, the teller they
// say what they do with, and deathrow's directory and listing, found once.
struct board_t {
  board_t(vfs::filesystem& f, teller_t& t) : fs(f), tell(t) {}
  vfs::filesystem& fs;
  teller_t& tell;
  bool held = false;  // deathrow's directory is held and its listing's name found
  vfs::dirhandle deathrow;
  std::string drname;  // deathrow's listing on disk; empty: more than one name folds so
  std::vector<std::string> dralike;
  // Kept from pass to pass: entries reuse the room their strings already have.
  entries_t entries;
  // Warms the areas' directories ahead of the passes, where there is one, and hands
  // each pass the look-ups it made there when it looked on the same file system.
  lookahead* ahead = nullptr;
  std::size_t aheadat = 0;  // the pass's area among those it warms
  // Puts the areas' new listings in place behind the passes, where there is one.
  behind_t* behind = nullptr;
  // The kilobytes the areas moved into deathrow this run: deathrow's pass deletes as
  // many, and maxkill files more, so that it keeps its limit.
  std::int64_t arrivedkb = 0;
};

// The ordinary areas' directories in the order a run takes them: what a look-ahead
// warms. Deathrow's is never among them: nothing runs ahead into it.
std::vector<std::string> aheadof(const config_t& c);

// Runs the pass over `a` on `board`, adding its statistics to `totals`. False when
// something failed: the pass ended early, a transfer failed, or the new listing is
// not in place. Memory running out ends this pass alone.
bool runarea(const area_t& a, const config_t& c, board_t& board, areastats_t& totals);
// Every area's pass in the run's order; false when any failed.
bool runareas(const config_t& c, board_t& board, areastats_t& totals);
