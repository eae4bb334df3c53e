// File-area maintenance: listing entries and their orders, file dates, the listing
// format, the transfers into and out of deathrow, and the pass over one area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "platform/textfile.h"
#include "settings/settings.h"

// ---- Numbers ---------------------------------------------------------------
// Counters and sums stick at the ends of the 64-bit range instead of wrapping.
std::int64_t satadd(std::int64_t a, std::int64_t b);
std::int64_t satsub(std::int64_t a, std::int64_t b);
std::int64_t satmul(std::int64_t a, std::int64_t b);
// v1 / v2 truncated toward zero; 0 when v2 is 0.
std::int64_t avg(std::int64_t v1, std::int64_t v2);

// ---- Entries and ordered lists ---------------------------------------------
struct fl_t;
// The link to an entry; whoever holds it owns the entry.
using fptr_t = std::unique_ptr<fl_t>;

// One listing line that names an existing file.
struct fl_t {
  std::string name;       // as the listing gives it, at most 13 characters
  std::string desc;       // counter field, description and line end
  std::int64_t age = 0;   // credited age: days old less downloads times dfactor
  std::int64_t size = 0;  // kilobytes, at least 1
  fptr_t next;
  std::string file;       // the name on disk, which may differ in case from `name`
  std::int64_t days = 0;  // days old, before download credit
  std::int64_t dnld = 0;  // download count
};

struct list_t {
  fptr_t start;
  list_t() = default;
  list_t(list_t&&) = default;
  list_t& operator=(list_t&&) = default;
  // Unlinks one entry at a time so that a long list cannot exhaust the stack.
  ~list_t();
};

void initlist(list_t& l);
// Links `newnode` in front of the first entry it does not belong after under `s`.
void insnode(list_t& list, fptr_t newnode, sort_t s);
// Unlinks and returns the first entry; null on an empty list.
fptr_t popnode(list_t& list);
// Makes the empty `list` what inserting `nodes` one by one in their order with
// insnode would make, in n log n steps instead of n squared; empties `nodes`.
void fillist(list_t& list, std::vector<fptr_t>& nodes, sort_t s);
// Above 0 when `n1` (being inserted) belongs after `n2` under `s`.
int snode(const fl_t& n1, const fl_t& n2, sort_t s);
// Byte comparison with a-z folded to A-Z; a prefix sorts first.
int namecmp(std::string_view a, std::string_view b);

// ---- File dates -------------------------------------------------------------
// Days from the file's date to today: the difference of the two calendar dates.
std::int64_t daysfrom(const platform::civil& today, const platform::civil& file);
// Days from the given date to today's local date.
std::int64_t daysaged(std::int64_t year, int month, int day);
// Days old of a file last written at `mtime`.
std::int64_t fileage(std::int64_t mtime);
// Stamps the file at `path` itself (never a link's target) with the current time,
// seconds set to 0.
std::error_code touchdate(const std::string& path);

// ---- Listing format ----------------------------------------------------------
inline constexpr char kListingName[] = "FILES.BBS";
inline constexpr char kBackupName[] = "FILES.BAK";
inline constexpr char kTempName[] = "AREACULL.$$$";
// A listing line is read in pieces of at most this many characters, line end included.
inline constexpr std::size_t kListingRoom = 131;

bool ismarker(std::string_view line);
bool isuploads(std::string_view line);
// Splits one listing line into the entry's name, its text and its download count;
// an empty name means the line is no entry.
void parseentry(std::string_view line, const config_t& c, std::string& name,
                std::string& desc, std::int64_t& count);
// The count a text's counter field carries, read after its opening character.
std::int64_t countof(std::string_view desc);
// "%-12s %s" as one whole line.
std::string entryline(std::string_view name, std::string_view desc);
// The statistics line below the marker line.
std::string statsline(std::int64_t files, std::int64_t size, std::int64_t limit,
                      std::int64_t avgage, std::int64_t dnld);
void writeheader(platform::textwriter& w, std::int64_t files, std::int64_t size,
                 std::int64_t limit, std::int64_t avgage, std::int64_t dnld);
void writeentry(platform::textwriter& w, const fl_t& e);
void writeuploads(platform::textwriter& w);

// ---- Deathrow transfers ------------------------------------------------------
// Deathrow's listing, opened by an ordinary area's pass for appending.
struct deathlog {
  platform::file f;
  std::string path;
  bool checked = false;    // its end has been looked at
  bool needbreak = false;  // its last line lacks a line end
  std::string lastline;    // its last whole line, CR LF included
};

std::error_code opendeathlog(const std::string& path, deathlog& log);
// Moves the entry's file from `olddir` into `newdir` and appends its line to `log`.
// False, with everything as it was, when the move cannot be made.
bool movefile(const fl_t& fnode, const std::string& olddir, const std::string& newdir,
              deathlog& log);
// Deletes the entry's file from deathrow; false when it could not be deleted.
bool killfile(const fl_t& fnode);

// ---- Replacing files -----------------------------------------------------------
// Copies the file `from` to `to` (created or truncated) and flushes the copy to disk;
// the copy gets the original's last-write time when `keeptime` is set.
std::error_code copyfile(const std::string& from, const std::string& to, bool keeptime);
// Puts the finished listing `temp` in place as `dir`FILES.BBS, keeping the previous
// one as `dir`FILES.BAK. FILES.BBS is never absent, whatever happens meanwhile.
std::error_code replacelisting(const std::string& dir, const std::string& temp);

// ---- The area pass -------------------------------------------------------------
// Processes one area; a deathrow pass is told by `dir` being cfgdata.deathrowdir.
void weedfiles(const std::string& dir, std::int64_t size);

// What a preview carries from the ordinary areas to deathrow's pass: the files a run
// would have moved there by then, and their lines.
struct preview_t {
  std::string appended;  // entry lines deathrow's listing would have gained
  std::vector<std::pair<std::string, std::string>> moved;  // (name in deathrow, path now)
  // Listings a run would have rewritten by then: (directory, new bytes).
  std::vector<std::pair<std::string, std::string>> written;
};

// Goes through one area as weedfiles would, with the same decisions, and prints
// them; opens nothing for writing and changes nothing.
void previewarea(const std::string& dir, std::int64_t size, preview_t& pv);
