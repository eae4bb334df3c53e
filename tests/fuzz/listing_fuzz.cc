// libFuzzer target: listing bytes through the reader, the entry parser and the
// entry writer. The first byte picks the counter setting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "areas/write/newlisting.h"
#include "platform/textfile.h"
#include "settings/settings.h"

// Parses each line of the input under three ways of naming, writes every entry found back as text
// and parses that again. A name, description or count that differs aborts, which libFuzzer reports
// as a crash. The line checks and the closing statistics line run with their results unused, so
// there only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kBraces[][3] = {
      {"[", "]", "[  ]"}, {"(", ")", "(   )"}, {"", "", ""}, {"[", "]", "[]"}, {"<", ">", "< >"}};
  // A first byte of 7 gives 7 % 5 = 2, the setting whose three strings are empty.
  const auto& b = kBraces[data[0] % 5];
  config_t c;
  c.lbrace = b[0];
  c.rbrace = b[1];
  c.ibrace = b[2];
  c.dfactor = 7;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::textreader r;
  platform::readfrom(r, text);
  platform::textwriter w;
  platform::writetomemory(w);
  std::string line, name, desc, again, desc2;
  textpool pool;
  while (platform::readline(r, line)) {
    if (line.empty()) std::abort();
    ismarker(line);
    isuploads(line);
    iscontinuation(line);
    for (naming how : {naming::cut, naming::whole, naming::quoted}) {
      std::int64_t n = 0;
      parseentry(line, c, name, desc, n, how);
      if (name.empty()) continue;
      // What the program writes must read back as the same entry.
      entry_t e;
      e.quoted = how == naming::quoted;
      settext(e, pool, name, desc, {});
      e.dnld = n;
      std::int64_t m = 0;
      parseentry(entrytext(e), c, again, desc2, m, how);
      // A description reads back with a line end, so "text" must return as "text\n"; one that
      // already ends so gets no second.
      const std::string whole = !desc.empty() && desc.back() == '\n' ? desc : desc + "\n";
      if (again != name || desc2 != whole || m != n) {
        std::abort();
      }
      platform::put(w, entrytext(e));
    }
  }
  statsline(INT64_MAX, INT64_MIN, -1, INT64_MAX, static_cast<std::int64_t>(size));
  return 0;
}
