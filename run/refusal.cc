// Deathrow is where files go to be deleted: before any pass, line 7 must name a
// directory of its own whose listing is deathrow's, or nothing is touched.
#include "run/refusal.h"

#include "areas/deathrow.h"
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
constexpr char kNotThere[] = "NOT THERE";
constexpr char kNotDirectory[] = "NOT A DIRECTORY";
constexpr char kUploadsSign[] = "AN UPLOADS MARKER ON LINE %s";
constexpr char kHeadSign[] = "LINE %s ABOVE ITS MARKER LINE";

std::string upper(std::string s) {
  for (char& ch : s) ch = upcase(ch);
  return s;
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
  for (std::size_t i = 0; i < c.dirlst.size(); ++i) {
    if (samedirectory(c.dirlst[i], c.deathrowdir)) {
      return fillin(kIsArea, c.deathrowdir, std::to_string(kFirstAreaLine + i));
    }
  }
  return "";
}

// A listing the program wrote for deathrow has neither an uploads marker nor a line
// above its marker line (blank ones aside): either shows an area's listing.
std::string listingsign(const config_t& c) {
  const std::string path = c.deathrowdir + kListingName;
  std::string bytes;
  if (platform::readall(path, bytes)) return "";  // its pass says what is wrong
  platform::textreader r;
  platform::readfrom(r, bytes);
  std::string line;
  std::size_t n = 0, above = 0;
  bool marked = false;
  while (platform::readline(r, line)) {
    ++n;
    if (isuploads(line)) return fillin(kAreaListing, path, fillin(kUploadsSign, std::to_string(n)));
    if (ismarker(line)) {
      if (!marked && above > 0) {
        return fillin(kAreaListing, path, fillin(kHeadSign, std::to_string(above)));
      }
      marked = true;
    } else if (!marked && above == 0 && line.find_first_not_of(" \t\r\n") != std::string::npos) {
      above = n;
    }
  }
  return "";
}

}  // namespace

std::string refusal(const config_t& c) {
  std::string sign = shiftsign(c);
  if (sign.empty()) sign = placesign(c);
  if (sign.empty()) sign = listingsign(c);
  return sign;
}
