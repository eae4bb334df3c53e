// The listing FILES.BBS. From the top: the sysop's preserved head; the program's
// marker, statistics and rule lines; one entry line per kept file; the uploads
// marker; and the lines the board software appended for new uploads since.
#include "areas/read/listing.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr char kMarkerPrefix[] = " --- AreaCull";
constexpr char kUploadsPrefix[] = " *** Today's Uploads ***";
constexpr char kMarkerLine[] =
    " --- AreaCull " AREACULL_VERSION " by Quill Marrow -----------------------------------\n";
// Deathrow's marker line: a marker line to every reader, and a mark no area's listing
// carries, so that an area's listing named on line 7 is told from deathrow's.
constexpr char kDeathrowMarkerLine[] =
    " --- AreaCull " AREACULL_VERSION " by Quill Marrow ---------------------- deathrow ---\n";
constexpr char kDeathrowMark[] = " deathrow ---";
constexpr char kRuleLine[] =
    " ---------------------------------------------------------------------\n\n";
constexpr char kUploadsLine[] = "\n *** Today's Uploads ***\n";
constexpr std::size_t kNameWidth = 12;

bool startswithnocase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && samefolded(line.substr(0, prefix.size()), prefix);
}

bool samechar(char a, char b) { return upcase(a) == upcase(b); }

std::size_t findnocase(std::string_view text, char c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (samechar(text[i], c)) return i;
  }
  return std::string_view::npos;
}

// Appends `text` with each line end (LF, or CR LF) as `eol`, and a line end where
// its last line lacks one (nothing for an empty text).
void appendlines(std::string& out, std::string_view text, std::string_view eol) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    const std::size_t next = std::min(end + 1, text.size());
    if (nl != std::string_view::npos && end > 0 && text[end - 1] == '\r') --end;
    out.append(text.data(), end).append(eol);
    text.remove_prefix(next);
  }
}

}  // namespace

std::string_view markerline() { return kMarkerLine; }

std::string_view deathrowmarkerline() { return kDeathrowMarkerLine; }

bool isdeathrowmarker(std::string_view line) {
  if (!ismarker(line)) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const std::string_view mark = kDeathrowMark;
  return line.size() >= mark.size() && samefolded(line.substr(line.size() - mark.size()), mark);
}

std::string_view uploadsline() { return kUploadsLine; }

bool ismarker(std::string_view line) { return startswithnocase(line, kMarkerPrefix); }

bool isuploads(std::string_view line) { return startswithnocase(line, kUploadsPrefix); }

std::int64_t countof(std::string_view desc) {
  std::int64_t n = 0;
  std::size_t pos = 1;
  if (desc.size() > 1) scanint(desc, pos, n);
  return n;
}

namespace {

// Where the counter field that `text` begins with closes, or npos when it begins
// with none: a counter field is the opening character, then blanks around an
// optional signed decimal number, up to the first closing character. Anything else
// in braces (a tag such as "[Beta]") is description.
std::size_t counterfield(std::string_view text, char lb, char rb) {
  if (text.empty() || !samechar(text[0], lb)) return std::string_view::npos;
  const std::size_t close = findnocase(text.substr(1), rb);
  if (close == std::string_view::npos) return close;
  const std::string_view inside = text.substr(1, close);
  std::size_t i = 0;
  while (i < inside.size() && inside[i] == ' ') ++i;
  if (i < inside.size() && (inside[i] == '+' || inside[i] == '-')) {
    ++i;
    if (i == inside.size() || inside[i] < '0' || inside[i] > '9') return std::string_view::npos;
  }
  while (i < inside.size() && inside[i] >= '0' && inside[i] <= '9') ++i;
  while (i < inside.size() && inside[i] == ' ') ++i;
  return i == inside.size() ? close + 1 : std::string_view::npos;
}

// The text behind the name, whole: its counter field, if it has one, brought to
// the standard width; otherwise the empty counter put in front of it. `desc` views
// `text` where that is the text as it stands, or else `made`.
void parsetext(std::string_view text, const config_t& c, std::string_view& desc, std::string& made,
               std::int64_t& count) {
  const bool counters = !c.lbrace.empty() && !c.rbrace.empty();
  const std::size_t field =
      counters ? counterfield(text, c.lbrace[0], c.rbrace[0]) : std::string_view::npos;
  desc = text;
  if (field == std::string_view::npos) {
    if (c.ibrace.empty()) return;
    made.assign(c.ibrace);
    made.append(text);
    desc = made;
    return;
  }
  count = countof(text);
  const std::size_t width = c.ibrace.size();
  if (width >= 1 && text.size() > width - 1 && samechar(text[width - 1], c.rbrace[0]) &&
      field == width - 1) {
    return;
  }
  const std::string number = count == 0 ? std::string(" ") : std::to_string(count);
  made = c.lbrace;
  if (width > number.size() + 1) made.append(width - number.size() - 2, ' ');
  made += number;
  made.append(text.substr(field));
  desc = made;
}

}  // namespace

bool iscontinuation(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
  return !ismarker(line) && !isuploads(line);
}

void parseentry(std::string_view line, const config_t& c, std::string_view& name,
                std::string_view& desc, std::string& made, std::int64_t& count, naming how) {
  name = desc = {};
  count = 0;
  name = listedname(line, how);
  if (name.empty()) return;
  // The text follows the name, or the closing quote.
  std::string_view rest = line.substr(static_cast<std::size_t>(name.data() - line.data()) +
                                      name.size() + (how == naming::quoted ? 1 : 0));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  parsetext(rest, c, desc, made, count);
}

void parseentry(std::string_view line, const config_t& c, std::string& name, std::string& desc,
                std::int64_t& count, naming how) {
  std::string_view n, d;
  std::string made;
  parseentry(line, c, n, d, made, count, how);
  name.assign(n);
  desc.assign(d);
}

std::string_view listedname(std::string_view line, naming how) {
  if (line.empty() || line[0] == ' ') return {};
  if (how == naming::quoted) {
    const std::size_t close = line[0] == '"' ? line.find('"', 1) : std::string_view::npos;
    if (close == std::string_view::npos || close == 1) return {};
    return line.substr(1, close - 1);
  }
  std::size_t pos = 0;
  std::string_view word = scanword(line, pos);
  if (how == naming::cut && word.size() > kNameCut) word = word.substr(0, kNameCut);
  return word;
}

void appendentry(std::string& out, std::string_view name, bool quoted, std::string_view desc,
                 std::string_view more, std::string_view eol) {
  const std::size_t start = out.size();
  if (quoted) out.push_back('"');
  out.append(name);
  if (quoted) out.push_back('"');
  const std::size_t width = out.size() - start;
  if (width < kNameWidth) out.append(kNameWidth - width, ' ');
  out.push_back(' ');
  // An entry line is always one whole line, also when `desc` lacks its line end.
  appendlines(out, desc, eol);
  if (desc.empty()) out.append(eol);
  appendlines(out, more, eol);
}

std::string entryline(std::string_view name, std::string_view desc) {
  std::string line;
  appendentry(line, name, false, desc, {}, "\n");
  return line;
}

std::string statsline(std::int64_t files, std::int64_t size, std::int64_t limit,
                      std::int64_t avgage, std::int64_t dnld) {
  return " Below " + std::to_string(files) + " files use " + std::to_string(size) + "/" +
         std::to_string(limit) + "Kb; avg. " + std::to_string(avgage) + " days old; with " +
         std::to_string(dnld) + " dnlds\n";
}

std::string headerlines(std::int64_t files, std::int64_t size, std::int64_t limit,
                        std::int64_t avgage, std::int64_t dnld, bool deathrow) {
  return (deathrow ? kDeathrowMarkerLine : kMarkerLine) +
         statsline(files, size, limit, avgage, dnld) + kRuleLine;
}

void appendtext(std::string& out, std::string_view text, std::string_view eol) {
  appendlines(out, text, eol);
}

std::string entrytext(const entry_t& e) {
  std::string text;
  appendentry(text, e.name(), e.quoted, e.desc(), e.more(), "\n");
  return text;
}

bool unsafename(std::string_view name) {
  if (name == "." || name == "..") return true;
  // NUL, '/' and ':' as bits of one mask of the codes below 64, and '\\'.
  constexpr std::uint64_t kLow = 1 | std::uint64_t{1} << '/' | std::uint64_t{1} << ':';
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 64 ? (kLow >> c) & 1 : c == '\\') return true;
  }
  return false;
}

bool isreserved(std::string_view name) {
  static constexpr std::string_view kOwn[] = {kListingName, kBackupName, kTempName,
                                              kCopyName,    kNoteName,   kBackupCopyName};
  for (std::string_view own : kOwn) {
    if (samefolded(name, own)) return true;
  }
  return false;
}
