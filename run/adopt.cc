// Adopting a board: each listing without a marker line gets one above its first
// entry, and nothing else changes.
#include "run/adopt.h"

#include <algorithm>
#include <new>

#include "areas/read/listingname.h"
#include "areas/write/replace.h"
#include "run/runwords.h"

namespace {

constexpr char kOtherBraces[] = "   note: <%s>: %s - such a counter is description text\n";
constexpr char kNoCounters[] =
    "   note: <%s>: %s - the run will put the empty counter in front of each of their "
    "descriptions; ! on line 2 of CONFIG.AC leaves listings without counters\n";

// The new listing's bytes: the lines above `line`, the marker line, the rest, and the
// uploads marker, which makes it an area's listing from then on, each line ended as
// `style` says: the listing's own.
std::string withmarker(std::string_view text, std::size_t line, platform::lineend style) {
  std::size_t at = 0;
  for (std::size_t n = 1; n < line && at < text.size(); ++n) {
    const std::size_t nl = text.find('\n', at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  std::string head(text.substr(0, at));
  if (!head.empty() && head.back() != '\n') head.push_back('\n');
  std::string rest(text.substr(at));
  if (!rest.empty() && rest.back() != '\n') rest.push_back('\n');
  return platform::inlineends(
      platform::dostext(head + std::string(markerline()) + rest + std::string(uploadsline())),
      style);
}

}  // namespace

bool adoptat(std::string_view text, const vfs::dirhandle& d, const config_t& c, std::size_t& line,
             std::string& name, std::error_code& error, adoptfound_t* found) {
  error.clear();
  adoptfound_t own;
  adoptfound_t& read = found != nullptr ? *found : own;
  entries_t& es = read.entries;
  failure_t why{};
  const bool done = readentries(text, {}, true, d, c, read.listing, es, why);
  if (!done && why == failure_t::lookup) {
    error = es.error;
    name = d.path + es.failed;
  }
  if (!done || es.count == 0) return false;
  line = std::size_t{es.at[0].look.line} + 1;
  name = es.at[0].name();
  return true;
}

namespace {

// The braces a text opens with as a download counter (`{  0}`, `[12]`): an opening
// brace, blanks and digits, and its closing brace; empty when it opens otherwise.
std::string counterbraces(std::string_view text) {
  static constexpr std::string_view kOpen = "[{(<", kClose = "]})>";
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return "";
  const std::size_t kind = kOpen.find(text[i]);
  if (kind == std::string_view::npos) return "";
  std::size_t j = i + 1;
  while (j < text.size() && (text[j] == ' ' || (text[j] >= '0' && text[j] <= '9'))) ++j;
  if (j >= text.size() || text[j] != kClose[kind]) return "";
  return std::string{kOpen[kind], kClose[kind]};
}

// The note of more than half the lines opening their text with a counter in other
// braces than CONFIG.AC's, or empty.
std::string otherbraces(const entries_t& es, const config_t& c, const std::string& path) {
  const std::string own = c.lbrace + c.rbrace;
  std::size_t other = 0;
  std::string braces;
  for (std::size_t i = 0; i < es.count; ++i) {
    // The text as the line gives it: behind the counter field the program puts in
    // front where the line has none of its own.
    std::string_view text = es.at[i].desc();
    if (!c.ibrace.empty() && text.substr(0, c.ibrace.size()) == c.ibrace) {
      text.remove_prefix(c.ibrace.size());
    }
    const std::string b = counterbraces(text);
    if (b.empty() || b == own) continue;
    ++other;
    if (braces.empty()) braces = b;
  }
  if (other * 2 <= es.count) return "";
  return fillin(kOtherBraces, path,
                std::to_string(other) + " of " + std::to_string(es.count) +
                    " lines naming a file open their text with a counter in " + braces +
                    " braces, not CONFIG.AC's " +
                    (c.ibrace.empty() ? std::string("(counters off)") : c.ibrace));
}

// The note of more than half the lines carrying no counter while counters are on,
// or empty. A line's text is read behind its name as the listing gives it.
std::string nocounters(const listing_t& l, const entries_t& es, const config_t& c,
                       const std::string& path) {
  if (c.ibrace.empty()) return "";
  std::size_t bare = 0;
  for (std::size_t i = 0; i < es.count; ++i) {
    const entry_t& e = es.at[i];
    if (e.look.line >= l.lines.size()) continue;
    std::string_view text = linetext(l, e.look.line);
    const std::size_t skip = std::size_t{e.namelen} + (e.quoted ? 2 : 0);
    text.remove_prefix(std::min(skip, text.size()));
    const std::size_t at = text.find_first_not_of(' ');
    text.remove_prefix(at == std::string_view::npos ? text.size() : at);
    const bool counter = !counterbraces(text).empty() ||
                         (!text.empty() && !c.lbrace.empty() && text[0] == c.lbrace[0]);
    if (!counter) ++bare;
  }
  if (bare * 2 <= es.count) return "";
  return fillin(kNoCounters, path,
                std::to_string(bare) + " of " + std::to_string(es.count) +
                    " lines naming a file carry no download counter");
}

}  // namespace

std::string counternotes(const listing_t& l, const entries_t& es, const config_t& c,
                         const std::string& path) {
  const std::string other = otherbraces(es, c, path);
  return other.empty() ? nocounters(l, es, c, path) : other;
}

namespace {

// Adopts one area's listing; may run out of memory.
bool adoptone(const area_t& a, const config_t& c, vfs::dirhandle& dir, adoptteller& tell) {
  std::string bytes, bbs = kListingName;
  std::vector<std::string> alike;
  std::error_code ec = dir.fs->opendir(a.dir, dir);
  if (!ec) bbs = listingname(dir, alike, ec);
  if (!ec && bbs.empty()) {
    tell.adopted(adopted_t::alike, a.dir, saidnames(alike));
    return false;
  }
  const std::string path = a.dir + bbs;
  if (!ec) ec = readlistingfile(dir, bbs, bytes);
  if (ec) {
    const bool notfound = ec == std::errc::no_such_file_or_directory;
    tell.adopted(notfound ? adopted_t::notfound : adopted_t::unreadable, path, ec.message());
    return ec == std::errc::no_such_file_or_directory;
  }
  listing_t listing;
  readtext(bytes, {}, false, listing);
  if (listing.marked) {
    tell.adopted(adopted_t::marked, path, "");
    return true;
  }
  std::size_t line = 0;
  std::string name;
  std::error_code error;
  adoptfound_t found;
  if (!adoptat(listing.head, dir, c, line, name, error, &found)) {
    if (error) {
      tell.adopted(adopted_t::lookerror, name, error.message());
    } else {
      tell.adopted(adopted_t::noentry, path, "");
    }
    return !error;
  }
  tell.noted(counternotes(found.listing, found.entries, c, path));
  bool changed = false;
  std::string notowned;
  const platform::lineend style = platform::fileends(bytes);
  if ((ec = rewritelisting(dir, bbs, bytes, withmarker(listing.head, line, style), changed,
                           notowned))) {
    tell.adopted(adopted_t::replacefailed, path, ec.message());
    return false;
  }
  if (changed) {
    tell.adopted(adopted_t::changed, path, "");
    return false;
  }
  tell.adopted(adopted_t::put, path, std::to_string(line) + ": <" + name + " ...>");
  tell.noted(notowned);
  return true;
}

}  // namespace

bool adoptarea(const area_t& a, const config_t& c, vfs::filesystem& fs, adoptteller& tell) {
  tell.heading(a);
  // The area's directory is held while it is adopted: every name is reached in it,
  // its listing under the name it has on disk. Memory running out leaves this
  // listing as it was; the other areas go on.
  vfs::dirhandle dir;
  dir.fs = &fs;
  try {
    return adoptone(a, c, dir, tell);
  } catch (const std::bad_alloc&) {
    vfs::removein(dir, kTempName);
    tell.nomemory();
    return false;
  }
}
