// The listing FILES.BBS. From the top: the sysop's preserved head; the program's
// marker, statistics and rule lines; one entry line per kept file; the uploads
// marker; and the lines the board software appended for new uploads since.
#include <algorithm>
#include <string>

#include "areas/listing.h"

namespace {

constexpr char kMarkerPrefix[] = " --- AreaCull";
constexpr char kUploadsPrefix[] = " *** Today's Uploads ***";
constexpr char kMarkerLine[] =
    " --- AreaCull " AREACULL_VERSION " by Quill Marrow -----------------------------------\n";
constexpr char kRuleLine[] =
    " ---------------------------------------------------------------------\n\n";
constexpr char kUploadsLine[] = "\n *** Today's Uploads ***\n";
constexpr std::size_t kTextRoom = 80;  // a description is cut to this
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

// Appends to `out` at most kTextRoom characters of `text` after its first `keep`
// characters, ending a cut text with a line end.
void appendcut(std::string& out, std::string_view text, std::size_t keep) {
  std::string_view body = text;
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (body.size() <= keep + kTextRoom) {
    out.append(text);
    return;
  }
  out.append(body.substr(0, keep + kTextRoom));
  out.push_back('\n');
}

// Appends `text` with each line end as `eol`, and a line end where its last line
// lacks one (nothing for an empty text).
void appendlines(std::string& out, std::string_view text, std::string_view eol) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    out.append(text.data(), end).append(eol);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

bool ismarker(std::string_view line) { return startswithnocase(line, kMarkerPrefix); }

bool isuploads(std::string_view line) { return startswithnocase(line, kUploadsPrefix); }

std::int64_t countof(std::string_view desc) {
  std::int64_t n = 0;
  std::size_t pos = 1;
  if (desc.size() > 1) scanint(desc, pos, n);
  return n;
}

namespace {

// The text behind the name: its counter field, if it has one, brought to the
// standard width, and the description cut to kTextRoom characters.
void parsetext(std::string_view text, const config_t& c, std::string& desc, std::int64_t& count) {
  const bool counters = !c.lbrace.empty() && !c.rbrace.empty();
  const char lb = counters ? c.lbrace[0] : 0;
  const char rb = counters ? c.rbrace[0] : 0;
  std::size_t field = counters && !text.empty() && samechar(text[0], lb) ? findnocase(text, rb)
                                                                         : std::string_view::npos;
  // A closing character beyond the description's room closes no field.
  if (field != std::string_view::npos && field >= kTextRoom) field = std::string_view::npos;
  if (field == std::string_view::npos) {
    // No counter field: the empty counter goes in front of the cut description.
    desc.assign(c.ibrace);
    appendcut(desc, text, 0);
    return;
  }
  // The description is cut behind its counter field, so that the program's own
  // lines, whose fields may be wider than the text's, read back unchanged.
  appendcut(desc, text, field + 1);
  count = countof(desc);
  const std::size_t width = c.ibrace.size();
  if (width >= 1 && desc.size() > width - 1 && samechar(desc[width - 1], rb)) return;
  const std::string t = std::move(desc);
  desc.clear();
  const std::string number = count == 0 ? std::string(" ") : std::to_string(count);
  desc = c.lbrace;
  if (width > number.size() + 1) desc.append(width - number.size() - 2, ' ');
  desc += number;
  desc.append(t, findnocase(t, rb));
}

}  // namespace

bool iscontinuation(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
  return !ismarker(line) && !isuploads(line);
}

void parseentry(std::string_view line, const config_t& c, std::string& name, std::string& desc,
                std::int64_t& count, naming how) {
  name.clear();
  desc.clear();
  count = 0;
  const std::string_view listed = listedname(line, how);
  if (listed.empty()) return;
  name.assign(listed);
  // The text follows the name, or the closing quote.
  std::string_view rest =
      line.substr(static_cast<std::size_t>(listed.data() - line.data()) + listed.size() +
                  (how == naming::quoted ? 1 : 0));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  parsetext(rest, c, desc, count);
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

void writeheader(platform::textwriter& w, std::int64_t files, std::int64_t size, std::int64_t limit,
                 std::int64_t avgage, std::int64_t dnld) {
  platform::put(w, kMarkerLine);
  platform::put(w, statsline(files, size, limit, avgage, dnld));
  platform::put(w, kRuleLine);
}

std::string entrytext(const fl_t& e) {
  std::string text;
  appendentry(text, e.name, e.quoted, e.desc, e.more, "\n");
  return text;
}

void writeentry(platform::textwriter& w, const fl_t& e) {
  // Straight into the writer's buffer, with CR LF line ends.
  appendentry(w.buf, e.name, e.quoted, e.desc, e.more, "\r\n");
  platform::putraw(w, {});
}

void writeuploads(platform::textwriter& w) { platform::put(w, kUploadsLine); }
