// Listing lines: markers, entry lines parsed and written, counter fields.
#include "areas/read/listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/board.h"

namespace {

// Checks listing lines in both directions: raw lines parsed into name, text and count, and entries
// written out and parsed again. counters() supplies the brace settings of the parsing tests,
// taking the first and last characters of a field such as "[  ]" as its braces and leaving a
// default config_t, counters off, for an empty one. The round-trip tests first parse a line, then
// hand the result to expectroundtrip(), which writes it and parses it once more. The tests share
// no state, and the one over real listings depends on a corpus directory being there.
config_t counters(const std::string& ibrace) {
  config_t c;
  if (!ibrace.empty()) {
    c.lbrace = ibrace.substr(0, 1);
    c.rbrace = ibrace.substr(ibrace.size() - 1);
    c.ibrace = ibrace;
  }
  return c;
}

TEST(Listing, ParseEntryLines) {
  // Eighty characters, used as they are and with "xyz" behind them, so that a cut at 80 would show
  // as a lost tail.
  const std::string text80(80, 'd');
  // With "[  ]" the number is set to the field's two places: "[3]" comes back as "[ 3]" and "[0]"
  // as "[  ]", while "[123]" is wider and stays. Text with no counter gets the empty field put
  // before it, so wantdesc often differs from what the line holds.
  static const struct {
    const char* name;
    std::string ibrace;  // empty: counters off
    std::string line;
    std::string wantname;
    std::string wantdesc;
    std::int64_t wantcount;
  } cases[] = {
      {"standard field", "[  ]", "TOOL.ZIP [ 3] A tool\n", "TOOL.ZIP", "[ 3] A tool\n", 3},
      {"narrow field widened", "[  ]", "TOOL.ZIP [3] A tool\n", "TOOL.ZIP", "[ 3] A tool\n", 3},
      {"wide count", "[  ]", "TOOL.ZIP [123] A tool\n", "TOOL.ZIP", "[123] A tool\n", 123},
      {"no field", "[  ]", "TOOL.ZIP    A tool\n", "TOOL.ZIP", "[  ]A tool\n", 0},
      {"zero count", "[  ]", "TOOL.ZIP [0] A tool\n", "TOOL.ZIP", "[  ] A tool\n", 0},
      {"leading blank", "[  ]", "   a line that begins with blanks\n", "", "", 0},
      // A counter is blanks around an optional signed number in braces; a tag is text.
      {"a tag is no counter", "[  ]", "NEW.ZIP [Beta] new\n", "NEW.ZIP", "[  ][Beta] new\n", 0},
      {"a system tag", "[  ]", "OLD.ZIP [DOS] old\n", "OLD.ZIP", "[  ][DOS] old\n", 0},
      {"blanks around the count", "[  ]", "T.ZIP [ 7 ] x\n", "T.ZIP", "[ 7] x\n", 7},
      {"a plus sign, standard width", "[  ]", "T.ZIP [+3] x\n", "T.ZIP", "[+3] x\n", 3},
      {"a sign alone is no count", "[  ]", "T.ZIP [ - ] x\n", "T.ZIP", "[  ][ - ] x\n", 0},
      {"two numbers are no count", "[  ]", "T.ZIP [3 4] x\n", "T.ZIP", "[  ][3 4] x\n", 0},
      {"empty braces are the empty counter", "[  ]", "T.ZIP [] x\n", "T.ZIP", "[  ] x\n", 0},
      {"other braces: a count", "(  )", "T.ZIP ( 5) x\n", "T.ZIP", "( 5) x\n", 5},
      {"other braces: a tag", "(  )", "T.ZIP (Beta) x\n", "T.ZIP", "(  )(Beta) x\n", 0},
      {"counters off keep a tag", "", "NEW.ZIP [Beta] new\n", "NEW.ZIP", "[Beta] new\n", 0},
      {"zero padded", "[  ]", "OLD.ZIP [00] old\n", "OLD.ZIP", "[00] old\n", 0},
      {"negative count", "[  ]", "NEG.ZIP [-5] odd\n", "NEG.ZIP", "[-5] odd\n", -5},
      {"huge count clamps", "[  ]", "BIG.ZIP [99999999999999999999999] x\n", "BIG.ZIP",
       "[9223372036854775807] x\n", 9223372036854775807},
      {"fourteen character name", "", "ABCDEFGHIJKLMN rest\n", "ABCDEFGHIJKLM", "N rest\n", 0},
      {"counters off", "", "TOOL.ZIP    [3] A tool\n", "TOOL.ZIP", "[3] A tool\n", 0},
      // No description is cut, however long.
      {"counters off, a long text whole", "", "T.ZIP " + text80 + "xyz\n", "T.ZIP",
       text80 + "xyz\n", 0},
      {"exactly 80 kept", "", "T.ZIP " + text80 + "\n", "T.ZIP", text80 + "\n", 0},
      {"a long last line without its end", "", "T.ZIP " + text80 + "xyz", "T.ZIP", text80 + "xyz",
       0},
      {"last line without end", "[  ]", "T.ZIP hi", "T.ZIP", "[  ]hi", 0},
      {"empty description", "[  ]", "T.ZIP\n", "T.ZIP", "[  ]\n", 0},
      {"empty counter put before a long text", "[  ]", "T.ZIP " + text80 + "xyz\n", "T.ZIP",
       "[  ]" + text80 + "xyz\n", 0},
      {"a long text behind a field", "[  ]", "T.ZIP [ 3] " + text80 + "xyz\n", "T.ZIP",
       "[ 3] " + text80 + "xyz\n", 3},
      {"tab started continuation", "[  ]", "\t\tmore text here\n", "more", "[  ]text here\n", 0},
      {"empty line", "[  ]", "\n", "", "", 0},
      {"brace case folded", "x  y", "T.ZIP X 4Y z\n", "T.ZIP", "X 4Y z\n", 4},
      {"one blank field", "[ ]", "T.ZIP [12] z\n", "T.ZIP", "[12] z\n", 12},
      {"code page 437 bytes pass", "[  ]", "ART.ZIP [ 1] \xb0\xb1\xb2\xdb\n", "ART.ZIP",
       "[ 1] \xb0\xb1\xb2\xdb\n", 1},
  };
  for (const auto& c : cases) {
    std::string name, desc;
    // No case expects -99, so a count that parseentry leaves unset fails the comparison instead of
    // passing as 0.
    std::int64_t count = -99;
    parseentry(c.line, counters(c.ibrace), name, desc, count);
    EXPECT_EQ(name, c.wantname) << c.name;
    // An empty name means the line is no entry; its text and count are then left unchecked.
    if (!c.wantname.empty()) {
      EXPECT_EQ(desc, c.wantdesc) << c.name;
      EXPECT_EQ(count, c.wantcount) << c.name;
    }
  }
}

TEST(Listing, Markers) {
  // Case is ignored and text after the fixed start is allowed, but the leading blank is required:
  // "--- AreaCull" is no marker.
  static const struct {
    const char* line;
    bool marker;
    bool uploads;
  } cases[] = {
      {" --- AreaCull 1.2b by Quill Marrow ---\n", true, false},
      {" --- areacull whatever\n", true, false},
      {" --- AreaCul\n", false, false},
      {"--- AreaCull\n", false, false},
      {" *** Today's Uploads ***\n", false, true},
      {" *** TODAY'S UPLOADS *** extra\n", false, true},
      {" *** Today's Upload\n", false, false},
  };
  // Both predicates see each line, so a line taken for the wrong kind of marker fails too.
  for (const auto& c : cases) {
    EXPECT_EQ(ismarker(c.line), c.marker) << c.line;
    EXPECT_EQ(isuploads(c.line), c.uploads) << c.line;
  }
}

TEST(Listing, WrittenLines) {
  testing_board::scratch dir;
  const std::string path = dir.path + "out";
  platform::file f;
  // These calls return an error code that tests false on success, hence ASSERT_FALSE on steps that
  // must work.
  ASSERT_FALSE(platform::openfile(path, platform::openmode::create, f));
  platform::textwriter w;
  platform::writeto(w, f);
  // Five different numbers, one negative, make any two swapped arguments show up in the statistics
  // line.
  platform::put(w, headerlines(3, 120, -5, 41, 17));
  textpool pool;
  entry_t a;
  settext(a, pool, "TOOL.ZIP", "[ 3] A tool\n", {});
  platform::put(w, entrytext(a));
  entry_t b;
  // Thirteen characters overrun the 12-wide name column, so just one blank follows the name, where
  // TOOL.ZIP gets four of padding and then the blank. The text has no line end, and the written
  // line must gain one.
  settext(b, pool, "AVERYLONGNAME", "no line end", {});
  platform::put(w, entrytext(b));
  platform::put(w, uploadsline());
  // The writer has to be flushed before the file is closed, and both come before the file is read
  // back, or the comparison could miss buffered text.
  ASSERT_FALSE(platform::flush(w));
  ASSERT_FALSE(platform::closefile(f));
  // The texts above are given with LF ends, yet the bytes on disk must have CR LF throughout.
  EXPECT_EQ(testing_board::readfile(path),
            " --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n"
            " Below 3 files use 120/-5Kb; avg. 41 days old; with 17 dnlds\r\n"
            " ---------------------------------------------------------------------\r\n"
            "\r\n"
            "TOOL.ZIP     [ 3] A tool\r\n"
            "AVERYLONGNAME no line end\r\n"
            "\r\n"
            " *** Today's Uploads ***\r\n");
}

// A written entry line must parse back to the same entry.
void expectroundtrip(const config_t& c, const std::string& name, const std::string& desc,
                     std::int64_t count, const std::string& what) {
  std::string line = entryline(name, desc);
  std::string n2, d2;
  std::int64_t c2 = 0;
  parseentry(line, c, n2, d2, c2);
  EXPECT_EQ(n2, name) << what;
  // entryline() writes a whole line, so a text read from a last line without its end, such as
  // "hi", comes back as "hi\n".
  EXPECT_EQ(d2, desc.back() == '\n' ? desc : desc + "\n") << what;
  EXPECT_EQ(c2, count) << what;
}

TEST(Listing, OwnLinesReadBackUnchanged) {
  static const struct {
    const char* line;
  } cases[] = {
      {"TOOL.ZIP [3] A tool\n"},
      {"TOOL.ZIP [12345678901] wide\n"},
      {"TOOL.ZIP [0] never\n"},
      {"TOOL.ZIP plain text\n"},
      {"TOOL.ZIP [-7] negative\n"},
      {"TOOL.ZIP\n"},
      {"LONG.TXT "
       "01234567890123456789012345678901234567890123456789012345678901234567890123456789tail\n"},
      {"LONG.TXT [ 9] "
       "01234567890123456789012345678901234567890123456789012345678901234567890123456789\n"},
  };
  // Each line is tried with counters off and with fields one to nine blanks wide, so its number is
  // now narrower, now wider than the field.
  for (int blanks = 0; blanks <= 9; ++blanks) {
    const config_t c = counters(blanks == 0 ? "" : "[" + std::string(blanks, ' ') + "]");
    for (const auto& k : cases) {
      std::string name, desc;
      std::int64_t count = 0;
      // The raw line itself need not survive: with two blanks "[3] A tool" first becomes "[ 3] A
      // tool". It is that standard form which must no longer change when written and parsed again.
      parseentry(k.line, c, name, desc, count);
      expectroundtrip(c, name, desc, count, std::to_string(blanks) + " blanks: " + k.line);
    }
  }
}

TEST(Listing, RealListings) {
  namespace fs = std::filesystem;
  const fs::path corpus(AREACULL_CORPUS);
  std::error_code ec;
  // A missing corpus skips the test rather than failing it; the error code overload keeps a failed
  // lookup from throwing.
  if (!fs::is_directory(corpus, ec)) GTEST_SKIP() << "no corpus of real listings at " << corpus;
  int files = 0;
  for (const auto& ent : fs::directory_iterator(corpus, ec)) {
    // The comparison is case-sensitive, so a file ending in ".BBS" is passed over and not counted.
    if (ent.path().extension() != ".bbs") continue;
    ++files;
    const std::string bytes = testing_board::readfile(ent.path().string());
    for (const char* ibrace : {"", "[ ]", "[  ]", "[         ]"}) {
      const config_t c = counters(ibrace);
      // A new reader for each brace setting, as the loop below reads the previous one to its end.
      platform::textreader r;
      platform::readfrom(r, bytes);
      std::string line;
      int entries = 0;
      while (platform::readline(r, line)) {
        std::string name, desc;
        std::int64_t count = 0;
        parseentry(line, c, name, desc, count);
        // Head text, empty lines and other lines that are no entry have nothing to write back.
        if (name.empty()) continue;
        ++entries;
        // The default naming::cut applies here, and 13 is its limit, kNameCut.
        EXPECT_LE(name.size(), 13u);
        expectroundtrip(c, name, desc, count, ent.path().filename().string() + ": " + line);
      }
      // Without this a listing whose lines were all rejected would pass, since the loop would have
      // compared nothing.
      EXPECT_GT(entries, 0) << ent.path();
    }
  }
  // Fails for a corpus directory that exists but yields no ".bbs" file, or that cannot be
  // iterated, which leaves the loop empty.
  EXPECT_GT(files, 0);
}

}  // namespace
