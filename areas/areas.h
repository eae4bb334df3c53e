// File-area maintenance: listing entries and their orders, file dates, the listing
// format, the transfers into and out of deathrow, and the pass over one area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/message.h"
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
  std::string name;       // as the listing gives it (without quotes)
  std::string desc;       // counter field, description and line end
  std::int64_t age = 0;   // credited age: days old less downloads times dfactor
  std::int64_t size = 0;  // kilobytes, at least 1
  fptr_t next;
  std::string file;         // the name on disk, which may differ in case from `name`
  std::int64_t days = 0;    // days old, before download credit
  std::int64_t dnld = 0;    // download count
  bool recent = false;      // listed after the uploads marker: a new upload
  bool quoted = false;      // the listing gives the name in double quotes
  std::string more;         // its continuation lines, each with its line end
  std::int64_t mtime = 0;   // the file's last write
  std::int64_t length = 0;  // the file's bytes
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
// Above 0 when `n1` (being inserted) belongs after `n2` under `s`.
int snode(const fl_t& n1, const fl_t& n2, sort_t s);
// Byte comparison with a-z folded to A-Z; a prefix sorts first.
int namecmp(std::string_view a, std::string_view b);
// The same orders over entries kept in one array: `seq` (indices into `entries`)
// becomes what inserting its entries in turn with insnode would make of them, in
// n log n steps instead of n squared.
void sortindices(const fl_t* entries, std::vector<std::uint32_t>& seq, sort_t s);
// Inserts index `i` where insnode would insert its entry.
void insindex(const fl_t* entries, std::vector<std::uint32_t>& order, std::uint32_t i, sort_t s);

// ---- File dates -------------------------------------------------------------
// Days from the file's date to today: the difference of the two calendar dates.
std::int64_t daysfrom(const platform::civil& today, const platform::civil& file);
// Days from the given date to today's local date.
std::int64_t daysaged(std::int64_t year, int month, int day);
// Days old of a file last written at `mtime`.
std::int64_t fileage(std::int64_t mtime);
// File ages are worked out with the local zone's offsets from UTC as seen so far;
// whatever changes the zone (a test does) forgets them.
void forgetzone();
// Stamps the file at `path` itself (never a link's target) with the current time,
// seconds set to 0.
std::error_code touchdate(const std::string& path);

// ---- Listing format ----------------------------------------------------------
inline constexpr char kListingName[] = "FILES.BBS";
inline constexpr char kBackupName[] = "FILES.BAK";
inline constexpr char kTempName[] = "AREACULL.$$$";
// A copy across file systems is made under this name in deathrow, then renamed.
inline constexpr char kCopyName[] = "AREACULL.MV$";
// The backup is made under this name when the file system has no hard links.
inline constexpr char kBackupCopyName[] = "AREACULL.BK$";
// A listed name is cut to this many characters unless its file has the whole word.
inline constexpr std::size_t kNameRoom = 13;

bool ismarker(std::string_view line);
bool isuploads(std::string_view line);
// Whether a line is one more line of the entry above it: led by a blank or TAB,
// holding something else too, and neither marker.
bool iscontinuation(std::string_view line);
// How a line names its file: its first word cut to kNameRoom characters, its whole
// first word, or the text between a pair of double quotes that leads the line.
enum class naming { cut, whole, quoted };
// Splits one listing line into the entry's name, its text and its download count;
// an empty name means the line is no entry (or does not name a file `how` says).
void parseentry(std::string_view line, const config_t& c, std::string& name, std::string& desc,
                std::int64_t& count, naming how = naming::cut);
// The name a line gives its file the way `how` says; empty when it gives none so.
std::string_view listedname(std::string_view line, naming how);
// The count a text's counter field carries, read after its opening character.
std::int64_t countof(std::string_view desc);
// Appends an entry's lines: "%-12s %s" as one whole line (the name in quotes when
// `quoted`), then its continuation lines `more`, each line ended with `eol`.
void appendentry(std::string& out, std::string_view name, bool quoted, std::string_view desc,
                 std::string_view more, std::string_view eol);
// "%-12s %s" as one whole line.
std::string entryline(std::string_view name, std::string_view desc);
// The entry's lines as a listing holds them: its entry line, the name in quotes
// where the listing quoted it, then its continuation lines.
std::string entrytext(const fl_t& e);
// The statistics line below the marker line.
std::string statsline(std::int64_t files, std::int64_t size, std::int64_t limit,
                      std::int64_t avgage, std::int64_t dnld);
void writeheader(platform::textwriter& w, std::int64_t files, std::int64_t size, std::int64_t limit,
                 std::int64_t avgage, std::int64_t dnld);
void writeentry(platform::textwriter& w, const fl_t& e);
void writeuploads(platform::textwriter& w);

// ---- Deathrow's rules --------------------------------------------------------
// What earlier passes would have changed on the board by now. A run's passes see
// the board itself and keep this empty; a preview fills it in as it foresees the
// moves and the new listings, so that later passes see what a run's would.
struct boardview_t {
  struct arrival_t {
    std::string dir;   // where the file would be now
    std::string name;  // its name there
    std::string path;  // where it still is
  };
  std::vector<arrival_t> arrived;
  // Listings rewritten by then: (directory, the new listing's bytes).
  std::vector<std::pair<std::string, std::string>> listings;
  std::string appended;  // lines deathrow's listing would have gained, CR LF ends
  // Files stamped by then: (where the file is, its new last write).
  std::vector<std::pair<std::string, std::int64_t>> stamps;
};
// Gives `info` of the file at `path` the date a pass would have stamped it with.
void restamp(const boardview_t& view, const std::string& path, platform::fileinfo& info);

// Whether `text` (a listing's bytes up to where its text ends) already ends, at the
// start of a line, with exactly `block`: what a move stopped half-way left behind.
bool endswithblock(std::string_view text, std::string_view block);
// The bytes a move appends to deathrow's listing for `e`: CR LF ends, or CR alone
// in a listing that ends its lines so.
std::string deathrowblock(const fl_t& e, bool cronly);
// Whether a listing has a line naming `name`, exactly, in any of the ways a line
// names its file.
bool listsname(std::string_view bytes, const std::string& name);
// Deathrow's listing with the lines appended by the view's moves.
std::string withappended(std::string bytes, std::string_view appended);
// Whether `a` and `b` are two files holding the same bytes under the same date: the
// copy of an interrupted move that landed before its original could be removed.
// One file under two names (or one name written two ways) is never that.
bool identical(const std::string& a, const std::string& b);
// Sets `path` to where the file `dir``name` is to be looked at in the view: where
// an arrival still is, or else that path itself. False for a file that has left.
bool whereis(const boardview_t& view, const std::string& dir, const std::string& name,
             std::string& path);
// The names in `dir` with those that arrived there in the view (some may have left;
// whereis tells).
void namesin(const boardview_t& view, const std::string& dir, std::vector<std::string>& names);
// Whether the name `name` is taken in `dir` in the view.
bool nametaken(const boardview_t& view, const std::string& dir, const std::string& name);
// The name of a file in `dir`, in the view, that differs from `name` only in the
// case of a-z; empty when there is none. Deathrow never takes in such a twin, so
// that no file system, folding case or not, makes one file of the two.
std::string casetwin(const boardview_t& view, const std::string& dir, const std::string& name);
// Whether moving the file at `from` into `dir` as `name` must fail: the name is
// taken there in any case, and not by an identical copy of it.
bool movefails(const boardview_t& view, const std::string& from, const std::string& dir,
               const std::string& name);

// ---- Deathrow transfers ------------------------------------------------------
// Deathrow's listing, opened by an ordinary area's pass for appending.
struct deathlog {
  platform::file f;
  std::string path;
  bool checked = false;    // its end has been mended
  bool needbreak = false;  // its last line lacks a line end
  bool cronly = false;     // it ends its lines with CR alone
};

std::error_code opendeathlog(const std::string& path, deathlog& log);
// Moves the entry's file from `olddir` into `newdir` and appends its line to `log`.
// False, with everything as it was, when the move cannot be made.
bool movefile(const fl_t& fnode, const std::string& olddir, const std::string& newdir,
              deathlog& log);
// Deletes the entry's file from deathrow's directory `dir`; false when it could not
// be deleted.
bool killfile(const fl_t& fnode, const std::string& dir);

// ---- Replacing files -----------------------------------------------------------
// Copies the file `from` to `to` (created or truncated) and flushes the copy to disk;
// the copy gets the original's last-write time when `keeptime` is set.
std::error_code copyfile(const std::string& from, const std::string& to, bool keeptime);
// Puts the finished listing `temp` in place as `dir`FILES.BBS, keeping the previous
// one as `dir`FILES.BAK. FILES.BBS is never absent, whatever happens meanwhile.
std::error_code replacelisting(const std::string& dir, const std::string& temp);
// What `dir`FILES.BBS holds after putting a listing in place failed: the old listing,
// the new one, the old one brought back from FILES.BAK (only where FILES.BBS was
// gone), another listing put there meanwhile (left alone), or nothing.
enum class afterfail_t { old, fresh, restored, other, neither };
afterfail_t afterfailure(const std::string& dir, std::string_view oldbytes,
                         std::string_view newbytes);
// Whether a listing still holds the bytes `seen`, or only more behind them (`extra`:
// the board software appended uploads), or changed otherwise.
enum class listingstate_t { same, appended, changed };
listingstate_t listingnow(const std::string& path, std::string_view seen, std::string& extra);

// ---- The area pass, in phases ------------------------------------------------
// A run's pass is read, look up, stamp, age, decide, act, write and replace; a
// preview's is the same with foreseen stamps and outcomes, and prints its plan.

// One whole line of the managed section as read.
struct line_t {
  std::uint32_t at = 0;  // where it starts in listing_t::text
  std::uint32_t len = 0;
  bool recent = false;  // the uploads marker stands here or above
};
// The longest managed section a pass reads; a longer one is an error.
inline constexpr std::size_t kMostText = UINT32_MAX;

// Read: a listing's bytes as the pass sees them.
struct listing_t {
  std::string head;           // the preserved head, whole lines
  bool marked = false;        // a marker line ended the head
  std::string text;           // the managed section, CR bytes dropped
  std::vector<line_t> lines;  // the managed section's lines, in order
  std::error_code error;      // the listing could not be read to its end
};

// Splits a listing into its preserved head and its managed lines; a deathrow
// listing (`whole`) is all managed.
void readlisting(platform::textreader& in, bool whole, listing_t& out);
std::string_view linetext(const listing_t& l, const line_t& p);

// Lines beyond the entry bound, carried over unchanged: those before the uploads
// marker go behind the entries, those after it behind the new marker.
struct carried_t {
  std::string entries;
  std::string uploads;
};
// The lines from `from` on, as carried lines.
carried_t carrylines(const listing_t& l, std::size_t from, bool deathrow);

// A listed line the look-up drops, and why.
struct dropped_t {
  enum class why { missing, duplicate, reserved };
  why reason = why::missing;
  std::string name;  // as listed
};

// Look up: the accepted entries in listing order, with their files' facts.
struct entries_t {
  std::unique_ptr<fl_t[]> at;
  std::size_t count = 0;
  std::size_t room = 0;            // entries `at` has room for
  std::size_t stop = 0;            // the first line not read for entries
  std::vector<dropped_t> dropped;  // lines dropped with a message, in order
  std::error_code error;           // a look-up failed, not for want of the file
  std::string failed;              // the name whose look-up failed
};
// Says each dropped line with the words for its reason: missing, duplicate, reserved.
struct droppedwords_t {
  const char* missing;
  const char* duplicate;
  const char* reserved;
};
void saydropped(const entries_t& es, const droppedwords_t& words);
// The program's own files, never entries of a listing.
bool isreserved(std::string_view name);
// Reading stops after this many accepted entries.
inline constexpr std::size_t kMaxEntries = 1001;
// Room for the entries a listing can yield, with the storage `out` already has when
// it is enough; false when memory is exhausted.
bool makeroom(const listing_t& l, entries_t& out);
// Parses every line and finds each listed file in `dir` as the view sees it. Names
// found exactly claim their files first, then the others are looked up with a-z
// folded among the files not claimed; a line whose file is claimed is a duplicate.
// A look-up that fails for another reason than the file being absent stops it with
// `error`.
void lookup(const listing_t& l, const std::string& dir, const config_t& c, const boardview_t& view,
            entries_t& out);
// Age: days old, credited age and size of each entry, and the area's statistics.
void ageentries(entries_t& es, const config_t& c, fbinfo_t& stats);
// Adds the entry to the statistics, or takes it off.
void addstats(fbinfo_t& fb, const fl_t& e);
void takestats(fbinfo_t& fb, const fl_t& e);

// Decide: which entries leave, in the order they are handed over.
struct plan_t {
  std::vector<std::uint32_t> kept;     // the area's list, front first
  std::vector<std::uint32_t> leaving;  // culled, in the order of their transfers
  fbinfo_t stats;                      // of the kept entries, then the transfers
  sort_t readsort = sort_t::rage;      // the list order while reading and culling
};
void decide(const entries_t& es, const fbinfo_t& stats, std::int64_t size, std::int64_t maxkill,
            bool deathrow, plan_t& plan);
// Takes the outcomes of the transfers (one per leaving entry): a failed one keeps
// its line; a done one counts as moved or, in deathrow, killed.
void settle(const entries_t& es, const std::vector<bool>& done, bool deathrow, plan_t& plan);
// Whether the list is re-sorted into the configured order before it is written.
bool resorts(const plan_t& plan, const config_t& c);
// The order the new listing lists the kept entries in.
std::vector<std::uint32_t> writeorder(const entries_t& es, const plan_t& plan, const config_t& c);

// An ordinary area's statistics go into the run totals; deathrow adds its deletions.
void addtotals(fbinfo_t& fb, const fbinfo_t& area, bool deathrow);

// Write: the new listing's bytes, CR LF ends.
std::string newlisting(const listing_t& l, const entries_t& es,
                       const std::vector<std::uint32_t>& order, const fbinfo_t& stats,
                       std::int64_t size, const carried_t& carried, bool deathrow);

