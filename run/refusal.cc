// Deathrow is where files go to be deleted: before any pass, line 7 must name a
// directory of its own whose listing is deathrow's, or nothing is touched.
#include "run/refusal.h"

#include <new>

#include "areas/lookup/samedirectory.h"
#include "areas/read/listing.h"
#include "areas/read/listingname.h"
#include "platform/message.h"
#include "platform/platform.h"
#include "platform/textfile.h"

namespace {

constexpr char kNoDeathrow[] =
    "   <CONFIG.AC> LINE 7 NAMES NO DEATHROW DIRECTORY: A LINE MISSING? NOTHING WAS CHANGED!!!\n";
constexpr char kNoDirectory[] =
    "   <CONFIG.AC> LINE 7: DEATHROW <%s> IS NO DIRECTORY (%s): A LINE MISSING OR EXTRA? "
    "NOTHING WAS CHANGED!!!\n";
constexpr char kIsArea[] =
    "   <CONFIG.AC> LINE 7: DEATHROW <%s> IS THE AREA OF LINE %s TOO: NOTHING WAS CHANGED!!!\n";
constexpr char kAreaListing[] =
    "   <CONFIG.AC> LINE 7: <%s> LOOKS LIKE AN AREA'S LISTING (%s): A LINE MISSING? NOTHING WAS "
    "CHANGED!!!\n";
constexpr char kRootConfig[] =
    "   <CONFIG.AC> RUN AS ROOT, BUT <%s> CAN BE CHANGED BY %s: RUN AS THE BOARD'S USER, OR "
    "GIVE IT TO ROOT, WRITABLE BY ROOT ALONE. NOTHING WAS CHANGED!!!\n";
// Said in two parts: the line and the directory, then what redirects it and who.
constexpr char kRootPath[] = "   <CONFIG.AC> LINE %s: RUN AS ROOT, BUT <%s> IS REACHED THROUGH ";
constexpr char kRootPathWho[] =
    "<%s>, WHICH %s CAN CHANGE: RUN AS THE BOARD'S USER, OR GIVE THAT DIRECTORY TO ROOT, "
    "WRITABLE BY ROOT ALONE. NOTHING WAS CHANGED!!!\n";
constexpr char kRootLinks[] =
    "   <CONFIG.AC> RUN AS ROOT, BUT THE KERNEL LETS A USER GIVE FILES NOT THEIRS A SECOND NAME "
    "(fs.protected_hardlinks IS NOT 1): SET IT TO 1 (sysctl fs.protected_hardlinks=1), OR RUN "
    "AS THE BOARD'S USER. NOTHING WAS CHANGED!!!\n";
constexpr char kDeathrowInside[] =
    "   line 7 of CONFIG.AC: deathrow <%s> lies inside the area <%s>\n";
constexpr char kAreaInside[] = "   line %s of CONFIG.AC: the area <%s> lies inside deathrow\n";
constexpr char kRootRules[] =
    "   <RULES.AC> RUN AS ROOT, BUT <%s> CAN BE CHANGED BY %s: RUN AS THE BOARD'S USER, OR "
    "GIVE IT TO ROOT, WRITABLE BY ROOT ALONE. NOTHING WAS CHANGED!!!\n";
constexpr char kRuleWord[] =
    "   <RULES.AC> LINE %s: <%s> IS NO RULE: WRITE A FILE NAME PATTERN, THEN KEEP, NEWEST N OR "
    "DAYS N, THEN ANY AREAS. NOTHING WAS CHANGED!!!\n";
constexpr char kRuleNumber[] =
    "   <RULES.AC> LINE %s: <%s> GIVES NEWEST OR DAYS NO WHOLE NUMBER OF AT LEAST 1: WRITE ONE, "
    "SUCH AS NEWEST 4. NOTHING WAS CHANGED!!!\n";
constexpr char kRulePath[] =
    "   <RULES.AC> LINE %s: <%s> HAS A PATH IN ITS PATTERN: WRITE THE FILE NAME ALONE, AND THE "
    "AREA BEHIND THE RULE. NOTHING WAS CHANGED!!!\n";
constexpr char kRuleArea[] =
    "   <RULES.AC> LINE %s: <%s> IS NO AREA OF CONFIG.AC: WRITE AN AREA'S DIRECTORY AS "
    "CONFIG.AC NAMES IT. NOTHING WAS CHANGED!!!\n";
constexpr char kRuleDeathrow[] =
    "   <RULES.AC> LINE %s: <%s> IS DEATHROW, WHICH NO RULE CULLS: TAKE IT OFF THE LINE. "
    "NOTHING WAS CHANGED!!!\n";
constexpr char kRulesNotPlain[] =
    "   <RULES.AC> IS NO PLAIN FILE (A LINK, A DIRECTORY?): MAKE IT A FILE OF ITS OWN. NOTHING "
    "WAS CHANGED!!!\n";
constexpr char kRulesUnread[] = "   <RULES.AC> CANNOT BE READ (%s): NOTHING WAS CHANGED!!!\n";
constexpr char kRulesLarge[] =
    "   <RULES.AC> IS LARGER THAN 1 MIB, MORE THAN RULES NEED: NOTHING WAS CHANGED!!!\n";
constexpr char kUser[] = "USER <%s>";
constexpr char kEveryone[] = "EVERY USER";
constexpr char kGroup[] = "ITS GROUP";
constexpr char kUnmarked[] =
    "   <CONFIG.AC> LINE 7: <%s> LOOKS LIKE AN AREA'S LISTING (NO MARKER LINE ON TOP): A LINE "
    "MISSING? IF IT IS DEATHROW'S, PUT THE LINE \"%s\" ON TOP OF IT. NOTHING WAS CHANGED!!!\n";
constexpr char kNotDeathrows[] =
    "   <CONFIG.AC> LINE 7: <%s> LOOKS LIKE AN AREA'S LISTING (ITS MARKER LINE IS NOT "
    "DEATHROW'S): A LINE MISSING? IF IT IS DEATHROW'S, PUT THE LINE \"%s\" IN PLACE OF ITS "
    "MARKER LINE. NOTHING WAS CHANGED!!!\n";
constexpr char kStatsPrefix[] = " Below ";
constexpr char kUnread[] =
    "   <CONFIG.AC> LINE 7: <%s> CANNOT BE READ TO TELL WHETHER IT IS DEATHROW'S (%s): NOTHING "
    "WAS CHANGED!!!\n";
constexpr char kNotThere[] = "NOT THERE";
constexpr char kNotDirectory[] = "NOT A DIRECTORY";
constexpr char kUploadsSign[] = "AN UPLOADS MARKER ON LINE %s";
constexpr char kHeadSign[] = "LINE %s ABOVE ITS MARKER LINE";

std::string upper(std::string s) {
  for (char& ch : s) ch = upcase(ch);
  return s;
}

// Who besides root may change what `owner` owns at `path`.
std::string whocan(const std::string& path, std::int64_t owner) {
  if (owner > 0) return fillin(kUser, platform::username(owner));
  platform::fileinfo info;
  if (!platform::statpath(path, info) && (info.mode & 02) == 0 && (info.mode & 020) != 0) {
    return kGroup;
  }
  return kEveryone;
}

// A root run writes wherever a link leads: every directory on the way to what it
// reads or changes must be root's alone, or the board's user could point the run at
// any file of the machine. The configured directories themselves may be the
// board's user's, as the board software writes there.
std::string rootsign(const config_t& c) {
  if (!platform::isroot()) return "";
  // A second name of a root-only file put in an area would be read, stamped or
  // moved as the board's own.
  if (!platform::hardlinksguarded()) return kRootLinks;
  std::int64_t owner = -1;
  if (const std::string at = platform::redirectable(kConfigName, true, owner); !at.empty()) {
    return fillin(kRootConfig, at, whocan(at, owner));
  }
  if (c.rulesfile) {
    if (const std::string at = platform::redirectable(kRulesName, true, owner); !at.empty()) {
      return fillin(kRootRules, at, whocan(at, owner));
    }
  }
  const auto through = [&](std::size_t line, const std::string& dir) {
    const std::string at = platform::redirectable(dir, false, owner);
    if (at.empty()) return std::string();
    return fillin(kRootPath, std::to_string(line), dir) +
           fillin(kRootPathWho, at, whocan(at, owner));
  };
  std::string sign = through(kReportLine, c.report.substr(0, platform::namestart(c.report)));
  if (sign.empty()) sign = through(kDeathrowLine, c.deathrowdir);
  for (std::size_t i = 0; sign.empty() && i < c.areadirs.size(); ++i) {
    sign = through(kFirstAreaLine + i, c.areadirs[i]);
  }
  return sign;
}

// What makes deathrow's directory no deathrow, or empty.
std::string placesign(const config_t& c) {
  if (c.deathrowdir.empty()) return kNoDeathrow;
  platform::fileinfo dr;
  if (std::error_code ec = platform::statfollow(c.deathrowdir, dr); ec || !dr.directory) {
    // Windows says a file named as a directory is not there; it is there, as a file.
    const std::string bare = c.deathrowdir.substr(0, c.deathrowdir.size() - 1);
    if (ec == std::errc::no_such_file_or_directory && !bare.empty() &&
        !platform::statfollow(bare, dr)) {
      ec = std::make_error_code(std::errc::not_a_directory);
    }
    const std::string why = ec == std::errc::no_such_file_or_directory ? kNotThere
                            : ec && ec != std::errc::not_a_directory   ? upper(ec.message())
                                                                       : kNotDirectory;
    return fillin(kNoDirectory, c.deathrowdir, why);
  }
  for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
    if (samedirectory(c.areadirs[i], c.deathrowdir)) {
      return fillin(kIsArea, c.deathrowdir, std::to_string(kFirstAreaLine + i));
    }
  }
  return "";
}

// A listing the program made for deathrow begins with its marker line (blank lines
// aside) and has no uploads marker; anything else shows an area's listing, which
// deathrow's pass would cull by deleting. An empty one is a deathrow's yet to fill.
// What cannot be read cannot be told: refused, as an area's listing is.
std::string listingsign(const config_t& c) {
  std::vector<std::string> alike;
  std::error_code unread;
  const std::string name = listingname(c.deathrowdir, alike, unread);
  if (unread) return fillin(kUnread, c.deathrowdir, upper(unread.message()));
  if (name.empty()) return "";  // its pass says which names there fold alike
  const std::string path = c.deathrowdir + name;
  std::string bytes;
  // One too large to be a listing, or no plain file, is not read here: its pass says
  // so and reads none.
  platform::fileinfo info;
  if (!platform::statpath(path, info) && (!info.regular || info.length > vfs::kMostListingBytes)) {
    return "";
  }
  // Not there: a deathrow yet to fill; no plain file: its pass opens none.
  if (const std::error_code ec = platform::readall(path, bytes);
      ec && ec != std::errc::no_such_file_or_directory && ec != platform::notplain()) {
    return fillin(kUnread, path, upper(ec.message()));
  } else if (ec) {
    return "";
  }
  platform::textreader r;
  platform::readfrom(r, bytes);
  std::string line;
  std::size_t n = 0, above = 0, markedat = 0;
  bool marked = false, mark = false, stats = false, entries = false;
  while (platform::readline(r, line)) {
    ++n;
    if (isuploads(line)) return fillin(kAreaListing, path, fillin(kUploadsSign, std::to_string(n)));
    const bool blank = line.find_first_not_of(" \t\r\n") == std::string::npos;
    if (ismarker(line)) {
      if (!marked && above > 0) {
        return fillin(kAreaListing, path, fillin(kHeadSign, std::to_string(above)));
      }
      if (!marked) {
        marked = true;
        mark = isdeathrowmarker(line);
        markedat = n;
      }
    } else if (!marked) {
      if (above == 0 && !blank) above = n;
    } else if (n == markedat + 1 && line.rfind(kStatsPrefix, 0) == 0) {
      stats = true;
    } else if (!blank && line[0] != ' ' && line[0] != '\t') {
      entries = true;
    }
  }
  const std::string drmarker(deathrowmarkerline().substr(0, deathrowmarkerline().size() - 1));
  if (!marked) return above == 0 ? "" : fillin(kUnmarked, path, drmarker);
  // Deathrow's mark, or a listing deathrow's pass wrote before there was one (its
  // statistics line below its marker line), or no entry to delete at all.
  if (mark || stats || !entries) return "";
  return fillin(kNotDeathrows, path, drmarker);
}

}  // namespace

namespace {

// The refusal of a rules file that cannot be taken as it stands, or empty.
std::string ruleslipsign(const ruleslip_t& s) {
  const std::string line = std::to_string(s.line);
  switch (s.what) {
    case ruleslip_t::why::none:
      return "";
    case ruleslip_t::why::word:
      return fillin(kRuleWord, line, s.text);
    case ruleslip_t::why::number:
      return fillin(kRuleNumber, line, s.text);
    case ruleslip_t::why::path:
      return fillin(kRulePath, line, s.text);
    case ruleslip_t::why::notplain:
      return kRulesNotPlain;
    case ruleslip_t::why::unreadable:
      return fillin(kRulesUnread, upper(s.text));
    case ruleslip_t::why::toolarge:
      return kRulesLarge;
  }
  return "";
}

}  // namespace

std::string rulesign(config_t& c) {
  if (std::string sign = ruleslipsign(c.ruleslip); !sign.empty()) return sign;
  // Each area a rule names is one of CONFIG.AC's, told by the file system's identity;
  // deathrow is never one.
  for (rule_t& r : c.rules) {
    r.at.clear();
    for (const std::string& word : r.areas) {
      const std::string dir = asdirectory(word);
      if (samedirectory(dir, c.deathrowdir)) {
        return fillin(kRuleDeathrow, std::to_string(r.line), word);
      }
      // A directory configured twice is each of its lines.
      const std::size_t had = r.at.size();
      for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
        if (samedirectory(c.areadirs[i], dir)) r.at.push_back(i);
      }
      if (r.at.size() == had) return fillin(kRuleArea, std::to_string(r.line), word);
    }
  }
  return "";
}

std::string nestingnotes(const config_t& c) {
  std::string out;
  for (std::size_t i = 0; i < c.areadirs.size(); ++i) {
    const std::string line = std::to_string(kFirstAreaLine + i);
    if (liesinside(c.deathrowdir, c.areadirs[i])) {
      out += fillin(kDeathrowInside, c.deathrowdir, c.areadirs[i]);
    } else if (liesinside(c.areadirs[i], c.deathrowdir)) {
      out += fillin(kAreaInside, line, c.areadirs[i]);
    }
  }
  return out;
}

std::string refusal(const config_t& c) {
  std::string sign = rootsign(c);
  if (sign.empty()) sign = numbersign(c);
  if (sign.empty()) sign = shiftsign(c);
  if (sign.empty()) sign = placesign(c);
  // A deathrow listing too large to read here is too large for deathrow's pass as
  // well, which says so and deletes nothing.
  try {
    if (sign.empty()) sign = listingsign(c);
  } catch (const std::bad_alloc&) {
    return "";
  }
  return sign;
}
