// The preview's summary: rows noted from the passes, and the table drawn of them.
#include "run/summary.h"

#include <algorithm>
#include <cmath>

#include "areas/read/arith.h"
#include "platform/message.h"

namespace {

constexpr char kHeading[] = "\n   *** SUMMARY ***\n";
constexpr char kArea[] = "AREA";
constexpr char kNow[] = "KB NOW";
constexpr char kLimit[] = "LIMIT";
constexpr char kFill[] = "FILL";
constexpr char kOut[] = "OUT";
constexpr char kOutKb[] = "KB OUT";
constexpr char kAfter[] = "KB AFTER";
constexpr char kFlags[] = "FLAGS";
constexpr char kNoLimit[] = "no limit";
constexpr char kUnknown[] = "-";
constexpr char kTotal[] = "total";
constexpr char kCut[] = "...";
constexpr char kKey[] =
    "   FILL: # stays  - leaves tonight  . room  ] the limit  ! stays over it\n"
    "   FLAGS: D deathrow (its OUT are deleted)  M no listing  U no marker line\n"
    "          E the listing stays as it was  F a move or deletion fails\n";
constexpr char kIndent[] = "   ";
constexpr std::size_t kLineWidth = 79;
constexpr int kCells = 10;  // the bar: a cell for each tenth
// The bar, its brackets and the sign after it.
constexpr std::size_t kBarWidth = kCells + 3;
// Blanks between columns, down to one where the figures are wide.
constexpr std::size_t kGap = 2;
// The name column keeps at least this much of a line: figures too wide to leave it
// that are shown in bigger units, the widest first.
constexpr std::size_t kNameMin = 12;
constexpr std::size_t kDigitsMin = 4;
// The columns of a line, and which of them hold figures.
enum column_t : std::size_t {
  colname,
  colnow,
  collimit,
  colbar,
  colout,
  coloutkb,
  colafter,
  colflags,
  columns
};
constexpr column_t kFigures[] = {colnow, collimit, colout, coloutkb, colafter};

// A figure in at most `digits` columns: exact where it fits, else in units of
// 1024 (kilobytes) or 1000 (files) with the unit's letter.
std::string figure(std::int64_t v, std::size_t digits, bool kb) {
  std::string s = std::to_string(v);
  const char* units = kb ? "MGTPE" : "kMGTPE";
  for (const char* u = units; s.size() > digits && *u != '\0'; ++u) {
    v /= kb ? 1024 : 1000;
    s = std::to_string(v) + *u;
  }
  return s;
}

// The columns a piece of shown text takes, and where each character begins: a
// well-formed UTF-8 sequence is one character (two columns from U+1100 on, where
// wide ones begin), any other byte one.
std::vector<std::pair<std::size_t, std::size_t>> characters(std::string_view s) {
  std::vector<std::pair<std::size_t, std::size_t>> out;  // (offset, columns)
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b >= 0xF5 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
    std::uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
      if ((c & 0xC0) != 0x80) {
        n = 1;
        cp = b;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    out.emplace_back(i, n > 1 && cp >= 0x1100 ? 2 : 1);
    i += n;
  }
  return out;
}

std::size_t columnsof(std::string_view s) {
  std::size_t w = 0;
  for (const auto& ch : characters(s)) w += ch.second;
  return w;
}

// `s` in at most `width` columns: shortened in the middle, with a mark, where it is
// longer. The end of a path tells more than its start, so it keeps more.
std::string shortened(const std::string& s, std::size_t width) {
  if (columnsof(s) <= width) return s;
  const auto chars = characters(s);
  const std::size_t room =
      width > std::string_view(kCut).size() ? width - std::string_view(kCut).size() : 0;
  const std::size_t headroom = room / 2;
  std::size_t head = 0, used = 0;
  while (head < chars.size() && used + chars[head].second <= headroom) used += chars[head++].second;
  std::size_t tail = chars.size();
  while (tail > head && used + chars[tail - 1].second <= room) used += chars[--tail].second;
  const std::size_t headend = head < chars.size() ? chars[head].first : s.size();
  const std::size_t tailat = tail < chars.size() ? chars[tail].first : s.size();
  return s.substr(0, headend) + kCut + s.substr(tailat);
}

// `s` and blanks to `width` columns, on the left or the right.
std::string leftin(const std::string& s, std::size_t width) {
  const std::size_t w = columnsof(s);
  return w < width ? s + std::string(width - w, ' ') : s;
}
std::string rightin(const std::string& s, std::size_t width) {
  const std::size_t w = columnsof(s);
  return w < width ? std::string(width - w, ' ') + s : s;
}

// The cells of `v` out of `scale`, rounded.
int cellsof(std::int64_t v, std::int64_t scale) {
  const long double cells = std::round(static_cast<long double>(kCells) * v / scale);
  return static_cast<int>(std::clamp<long double>(cells, 0, kCells));
}

// How full an area is against its limit: what stays, what leaves tonight and the
// room left, in cells of a tenth of the larger of the two; the limit is the closing
// bracket, so what lies beyond it is over the limit.
std::string fillbar(std::int64_t now, std::int64_t after, std::int64_t limit) {
  const std::int64_t scale = std::max(now, limit);
  int full = cellsof(now, scale);
  int stays = cellsof(after, scale);
  if (now > 0) full = std::max(full, 1);
  // Full shows only at the limit or over it.
  if (now < limit) full = std::min(full, kCells - 1);
  if (after > 0) stays = std::max(stays, 1);
  stays = std::min(stays, full);
  // Whatever leaves shows, were it a single kilobyte.
  if (now > after && stays == full) {
    if (full < (now < limit ? kCells - 1 : kCells)) {
      ++full;
    } else if (stays > (after > 0 ? 1 : 0)) {
      --stays;
    }
  }
  int at = std::clamp(cellsof(limit, scale), 1, now > limit ? kCells - 1 : kCells);
  std::string bar = "[";
  for (int i = 0; i < kCells; ++i) {
    if (i == at) bar += ']';
    bar += i < stays ? '#' : i < full ? '-' : '.';
  }
  if (at == kCells) bar += ']';
  return bar + (after > limit ? "!" : " ");
}

// The marks of a row.
std::string flagsof(const arearow_t& r) {
  std::string f;
  if (r.deathrow) f += 'D';
  if (r.missing) f += 'M';
  if (r.unmarked) f += 'U';
  if (!r.missing && !r.placed) f += 'E';
  if (r.failedout) f += 'F';
  return f;
}

// The totals as one more row: the columns added up.
arearow_t totalof(const std::vector<arearow_t>& rows) {
  arearow_t t;
  t.dir = kTotal;
  bool limited = !rows.empty();
  for (const arearow_t& r : rows) {
    limited = limited && r.limitkb > 0;
    if (r.limitkb > 0) t.limitkb = satadd(t.limitkb, r.limitkb);
    t.counted = t.counted || r.counted;
    if (r.counted) t.nowkb = satadd(t.nowkb, r.nowkb);
    t.out = satadd(t.out, r.out);
    t.outkb = satadd(t.outkb, r.outkb);
    t.written = t.written || r.written;
    if (r.written) t.afterkb = satadd(t.afterkb, r.afterkb);
  }
  if (!limited) t.limitkb = 0;
  return t;
}

// The marks of any row, each once, deathrow's aside.
std::string anyflags(const std::vector<arearow_t>& rows) {
  std::string all;
  for (const arearow_t& r : rows) all += flagsof(r);
  std::string f;
  for (char m : std::string_view("MUEF")) {
    if (all.find(m) != std::string::npos) f += m;
  }
  return f;
}

// A row's cells, figures in at most `digits[column]` columns.
std::vector<std::string> cellsofrow(const arearow_t& r, const std::string& name,
                                    const std::string& marks,
                                    const std::vector<std::size_t>& digits) {
  std::vector<std::string> c(columns);
  c[colname] = name;
  c[colflags] = marks;
  c[collimit] = r.limitkb > 0 ? figure(r.limitkb, digits[collimit], true) : kNoLimit;
  if (!r.counted) {
    c[colnow] = c[colout] = c[coloutkb] = c[colafter] = kUnknown;
    return c;
  }
  const std::int64_t left = r.written ? r.afterkb : satsub(r.nowkb, r.outkb);
  c[colnow] = figure(r.nowkb, digits[colnow], true);
  if (r.limitkb > 0) c[colbar] = fillbar(r.nowkb, left, r.limitkb);
  c[colout] = figure(r.out, digits[colout], false);
  c[coloutkb] = figure(r.outkb, digits[coloutkb], true);
  c[colafter] = r.written ? figure(r.afterkb, digits[colafter], true) : kUnknown;
  return c;
}

// One line of the table, its cells in columns `w` wide `blanks` apart, without
// trailing blanks.
std::string tableline(const std::vector<std::string>& c, const std::vector<std::size_t>& w,
                      std::size_t blanks) {
  const std::string gap(blanks, ' ');
  std::string line = kIndent + leftin(c[colname], w[colname]);
  for (std::size_t i = colnow; i < columns; ++i) {
    const bool left = i == colbar || i == colflags;
    line += gap + (left ? leftin(c[i], w[i]) : rightin(c[i], w[i]));
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

// The table's lines: the heads, a line a row and the totals, with figures in as
// many columns as `digits` allows.
std::vector<std::vector<std::string>> tableof(const std::vector<arearow_t>& rows,
                                              const std::vector<std::size_t>& digits) {
  std::vector<std::vector<std::string>> table;
  table.push_back({kArea, kNow, kLimit, kFill, kOut, kOutKb, kAfter, kFlags});
  for (const arearow_t& r : rows) {
    table.push_back(cellsofrow(r, shown(r.dir), flagsof(r), digits));
  }
  table.push_back(cellsofrow(totalof(rows), kTotal, anyflags(rows), digits));
  return table;
}

// The width of each column of `table`, the bar's fixed.
std::vector<std::size_t> widthsof(const std::vector<std::vector<std::string>>& table) {
  std::vector<std::size_t> w(columns, 0);
  for (const auto& row : table) {
    for (std::size_t i = 0; i < columns; ++i) w[i] = std::max(w[i], columnsof(row[i]));
  }
  w[colbar] = kBarWidth;
  return w;
}

}  // namespace

void summarywords::heading(const area_t& a) {
  arearow_t r;
  r.dir = a.dir;
  r.at = a.at;
  r.limitkb = a.limitkb;
  r.deathrow = a.deathrow;
  rows_.push_back(r);
  passingteller::heading(a);
}

void summarywords::notopened(openfail_t why, const std::string& path, const std::string& detail) {
  const bool missing = why == openfail_t::notfound || why == openfail_t::nodirectory;
  if (missing && !rows_.empty()) rows_.back().missing = true;
  passingteller::notopened(why, path, detail);
}

void summarywords::lookedup(const area_t& a, const listing_t& l, const entries_t& es,
                            const vfs::dirhandle& d) {
  if (!a.deathrow && !l.marked && !rows_.empty()) rows_.back().unmarked = true;
  passingteller::lookedup(a, l, es, d);
}

void summarywords::analyzing(const areastats_t& stats) {
  if (!rows_.empty()) {
    rows_.back().counted = true;
    rows_.back().nowkb = stats.size;
  }
  passingteller::analyzing(stats);
}

void summarywords::moved(const entry_t& e, bool kill, move_t how, const std::string& path,
                         const std::string& reason) {
  if (!rows_.empty()) {
    arearow_t& r = rows_.back();
    if (how == move_t::done) {
      r.out = satadd(r.out, 1);
      r.outkb = satadd(r.outkb, e.kilobytes());
    } else if (movefailed(how)) {
      r.failedout = true;
    }
  }
  passingteller::moved(e, kill, how, path, reason);
}

void summarywords::written(const area_t& a, const listingparts_t& made) {
  if (!rows_.empty()) {
    rows_.back().written = true;
    rows_.back().afterkb = made.plan.stats.size;
  }
  passingteller::written(a, made);
}

void summarywords::placed(const area_t& a, place_t how, const std::string& path,
                          const std::string& reason) {
  // Told once the pass may be in a later area: the row of `a` is found by its place.
  for (auto r = rows_.rbegin(); r != rows_.rend(); ++r) {
    if (r->at == a.at && r->deathrow == a.deathrow) {
      r->placed = how == place_t::done;
      break;
    }
  }
  passingteller::placed(a, how, path, reason);
}

std::string summarytext(const std::vector<arearow_t>& rows) {
  std::vector<std::size_t> digits(columns, 20);
  std::vector<std::vector<std::string>> table;
  std::vector<std::size_t> w;
  std::size_t room = 0, gap = kGap;
  for (;;) {
    table = tableof(rows, digits);
    w = widthsof(table);
    std::size_t rest = std::string_view(kIndent).size() + (columns - 1) * gap;
    for (std::size_t i = colnow; i < columns; ++i) rest += w[i];
    room = rest < kLineWidth ? kLineWidth - rest : 0;
    if (room >= std::min(kNameMin, w[colname])) break;
    // Figures so wide that names would not be told apart: the columns close up,
    // then the widest figures that can still shrink do.
    if (gap > 1) {
      gap = 1;
      continue;
    }
    column_t widest = columns;
    for (column_t i : kFigures) {
      if (digits[i] > kDigitsMin && (widest == columns || w[i] > w[widest])) widest = i;
    }
    if (widest == columns) break;
    digits[widest] = std::max(kDigitsMin, std::min(digits[widest], w[widest]) - 1);
  }
  w[colname] = std::min(w[colname], room);
  std::string text = kHeading;
  for (auto& row : table) {
    row[colname] = shortened(row[colname], w[colname]);
    text += tableline(row, w, gap);
  }
  return text + kKey;
}
