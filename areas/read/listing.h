// The listing FILES.BBS: its lines, how one becomes an entry, the lines the
// program writes, and a listing's bytes split into its head and managed lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areas/read/entry.h"
#include "platform/textfile.h"

inline constexpr char kListingName[] = "FILES.BBS";
inline constexpr char kBackupName[] = "FILES.BAK";
inline constexpr char kTempName[] = "AREACULL.$$$";
// A copy across file systems is made under this name where it goes, then renamed.
inline constexpr char kCopyName[] = "AREACULL.MV$";
// A rescue's whole copy under kCopyName is named in this file beside it, "NAME" CR LF,
// while its original is removed and it is renamed.
inline constexpr char kNoteName[] = "AREACULL.RS$";
// The backup is made under this name when the file system has no hard links.
inline constexpr char kBackupCopyName[] = "AREACULL.BK$";
// A listed name is cut to this many characters unless its file has the whole word.
inline constexpr std::size_t kNameCut = 13;

// The marker line the program writes, with its line end.
std::string_view markerline();
// Deathrow's marker line, and whether a line is one: a marker line ending " deathrow
// ---", in any case.
std::string_view deathrowmarkerline();
bool isdeathrowmarker(std::string_view line);
bool ismarker(std::string_view line);
// The uploads marker the program writes, the empty line above it and its line end.
std::string_view uploadsline();
bool isuploads(std::string_view line);
// Whether a line is one more line of the entry above it: led by a blank or TAB,
// holding something else too, and neither marker.
bool iscontinuation(std::string_view line);
// How a line names its file: its first word cut to kNameCut characters, its whole
// first word, or the text between a pair of double quotes that leads the line.
enum class naming { cut, whole, quoted };
// Splits one listing line into the entry's name, its text and its download count;
// an empty name means the line is no entry (or does not name a file `how` says).
// `name` views the line, and so does `desc` unless the text is brought to the
// standard counter field in `made`.
void parseentry(std::string_view line, const config_t& c, std::string_view& name,
                std::string_view& desc, std::string& made, std::int64_t& count, naming how);
// The same, copied.
void parseentry(std::string_view line, const config_t& c, std::string& name, std::string& desc,
                std::int64_t& count, naming how = naming::cut);
// The name a line gives its file the way `how` says; empty when it gives none so.
std::string_view listedname(std::string_view line, naming how);
// The count a text's counter field carries, read after its opening character.
std::int64_t countof(std::string_view desc);
// Appends an entry's lines: "%-12s %s" as one whole line (the name in quotes when
// `quoted`), then its continuation lines `more` (each but the last followed by LF or
// CR LF), each line ended with `eol`.
void appendentry(std::string& out, std::string_view name, bool quoted, std::string_view desc,
                 std::string_view more, std::string_view eol);
// "%-12s %s" as one whole line.
std::string entryline(std::string_view name, std::string_view desc);
// The entry's lines as a listing holds them: its entry line, the name in quotes
// where the listing quoted it, then its continuation lines.
std::string entrytext(const entry_t& e);
// The statistics line below the marker line.
std::string statsline(std::int64_t files, std::int64_t size, std::int64_t limit,
                      std::int64_t avgage, std::int64_t dnld);
// The marker (deathrow's, for `deathrow`), statistics and rule lines, LF ends.
std::string headerlines(std::int64_t files, std::int64_t size, std::int64_t limit,
                        std::int64_t avgage, std::int64_t dnld, bool deathrow = false);
// Appends `text` with each line end (LF, or CR LF) as `eol`, and a line end where
// its last line lacks one.
void appendtext(std::string& out, std::string_view text, std::string_view eol);

// The program's own files, never entries of a listing.
bool isreserved(std::string_view name);
// A name that could reach outside the area is not a file of the area.
bool unsafename(std::string_view name);
