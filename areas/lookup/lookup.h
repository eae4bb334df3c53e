// The look-up phase: each listed name found in its area, once, and each entry
// aged and sized.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "areas/read/listing.h"
#include "areas/read/readarea.h"
#include "vfs/vfs.h"

// A listed line the look-up drops, and why.
struct dropped_t {
  enum class why { missing, duplicate, reserved, reupload };
  why reason = why::missing;
  std::string name;  // as listed
};

// Look up: the accepted entries in listing order, with their files' facts. They view
// the listing they were read from, which outlives them.
struct entries_t {
  std::unique_ptr<entry_t[]> at;
  std::size_t count = 0;
  std::size_t room = 0;            // entries `at` has room for
  textpool pool;                   // the entries' texts that are not views of the listing
  std::vector<dropped_t> dropped;  // lines dropped with a message, in order
  std::error_code error;           // a look-up failed, not for want of the file
  std::string failed;              // the name whose look-up failed
};
// How many lines of a listing have a name: the most entries it can yield.
std::size_t namedlines(const listing_t& l);
// Room for `need` entries, with the storage `out` already has when it is enough;
// false when memory is exhausted.
bool makeroom(std::size_t need, entries_t& out);
// Parses every line and finds each listed file in the held directory `d`. Names
// found exactly claim their files first, then the others are looked up with a-z
// folded among the files not claimed; a line whose file is claimed is a duplicate.
// A look-up that fails for another reason than the file being absent stops it with
// `error`.
// `handed`, where given, holds look-ups of plain files in `d` made just before, by the
// look-ahead, sorted by name; a name found there is not looked up again.
struct lookedahead_t {
  std::vector<std::pair<std::string, platform::fileinfo>> found;
  // The listing's name on disk as the look-ahead found it, reading the directory
  // whole; empty: not found so.
  std::string listing;
  bool none() const { return found.empty(); }
  void forget() { found.clear(); }
  // The look-up of `name`, or null.
  const platform::fileinfo* lookedup(std::string_view name) const;
};
// Runs `job` for each part from 0 to `parts` less one, on several threads at once,
// and returns when every part is done; where given, the exact look-ups of a big
// listing are shared out so. What the look-up finds is the same either way.
using sharing_t = std::function<void(std::size_t parts, const std::function<void(std::size_t)>& job)>;
void lookup(const listing_t& l, const vfs::dirhandle& d, const config_t& c, entries_t& out,
            const lookedahead_t* handed = nullptr, const sharing_t* share = nullptr);
// Why reading and looking up a listing ends early, and with it the pass: the listing
// could not be read (`l.error`), a look-up failed (`es.error`), or memory ran out.
enum class failure_t { unreadable, lookup, memory };
// Read and look up at once: a listing's bytes (`readerror`: they could not all be
// read) split as readtext splits them, and each line found in `d`. False when it
// ended early, `why` saying why.
bool readentries(std::string_view bytes, std::error_code readerror, bool whole,
                 const vfs::dirhandle& d, const config_t& c, listing_t& l, entries_t& es,
                 failure_t& why, const lookedahead_t* handed = nullptr,
                 const sharing_t* share = nullptr);
// What the name of `e` in `d` is by now, against what the look-up found: still that
// plain file (its identity where the system tells it by name, size and date, not a
// link), gone, or something else.
// `now` receives what is there.
enum class stillthere_t { same, gone, other };
stillthere_t recheck(const vfs::dirhandle& d, const entry_t& e, platform::fileinfo& now);
