// A listing split into its head and managed lines, and the lines carried past the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/cull.h"

namespace {

// The cr-only case cuts the last two bytes off this line and puts a lone CR in their place, so it
// has to end in exactly CR LF; with a shorter line end that case would cut into the marker text
// itself.
const std::string kMark = " --- AreaCull 1.2b by Quill Marrow ---\r\n";
const std::string kUploads = " *** Today's Uploads ***\r\n";

// The lines hold offsets into the listing's own text, not views, so they stay valid when the
// listing is returned by value.
listing_t readbytes(const std::string& bytes, bool whole) {
  platform::textreader r;
  platform::readfrom(r, bytes);
  listing_t l;
  readlisting(r, whole, l);
  return l;
}

// The pieces as text, each marked '+' when it stands at or below the uploads marker.
std::vector<std::string> pieces(const listing_t& l) {
  std::vector<std::string> out;
  for (const line_t& p : l.lines)
    out.push_back((p.recent ? "+" : "") + std::string(linetext(l, p)));
  return out;
}

TEST(ReadArea, HeadAndPieces) {
  const std::string long200(200, 'x');
  static const struct {
    const char* name;
    std::string bytes;
    bool whole;  // deathrow's listing: no head
    // Expected with LF alone, since CR bytes are dropped. The marker line belongs neither here nor
    // to the lines, unless `whole` makes it a managed line.
    std::string head;
    // In the second case the managed text is "A.ZIP a\n\nB.ZIP b\n", recorded as start 0 length 8,
    // start 8 length 1 and start 9 length 8; the empty line is a piece of its own.
    std::vector<std::string> lines;
  } cases[] = {
      {"no marker: all head, a last line end added", "Head\r\nno end", false, "Head\nno end\n", {}},
      {"head, marker, entries",
       "Head\r\n" + kMark + "A.ZIP a\r\n\r\nB.ZIP b\r\n",
       false,
       "Head\n",
       {"A.ZIP a\n", "\n", "B.ZIP b\n"}},
      {"uploads marker and below are recent",
       kMark + "A.ZIP a\r\n\r\n" + kUploads + "N.ZIP n\r\n",
       false,
       "",
       {"A.ZIP a\n", "\n", "+ *** Today's Uploads ***\n", "+N.ZIP n\n"}},
      {"deathrow: the marker is a piece",
       kMark + "A.ZIP a\r\n",
       true,
       "",
       {" --- AreaCull 1.2b by Quill Marrow ---\n", "A.ZIP a\n"}},
      {"a long head line stays whole", long200 + "\r\n" + kMark, false, long200 + "\n", {}},
      {"a long managed line is one line", kMark + long200 + "\r\n", false, "", {long200 + "\n"}},
      {"a cr-only listing",
       "Head\r" + kMark.substr(0, kMark.size() - 2) + "\rA.ZIP a\r",
       false,
       "Head\n",
       {"A.ZIP a\n"}},
      {"Ctrl-Z ends the text", kMark + "A.ZIP a\r\n\x1a\r\n", false, "", {"A.ZIP a\n"}},
      {"a stray Ctrl-Z is dropped",
       kMark + "A.ZIP a\r\n\x1a"
               "B.ZIP b\r\n",
       false,
       "",
       {"A.ZIP a\n", "B.ZIP b\n"}},
      {"empty listing", "", false, "", {}},
  };
  for (const auto& c : cases) {
    const listing_t l = readbytes(c.bytes, c.whole);
    EXPECT_EQ(l.head, c.head) << c.name;
    EXPECT_EQ(pieces(l), c.lines) << c.name;
    EXPECT_FALSE(l.error) << c.name;
  }
}

TEST(ReadArea, CarriedPieces) {
  static const struct {
    const char* name;
    std::string bytes;
    bool whole;
    // Index into the listing's lines of the first one to carry. In the first case the lines are A,
    // B, the empty one, the uploads marker and N, so 1 leaves out A alone.
    std::size_t from;
    std::string entries;
    // Lines below the uploads marker, without the marker itself. From 3 the marker lies above the
    // bound, yet M still belongs here, because its `recent` flag was set while reading. A deathrow
    // listing expects nothing here: its marker and what follows stay among the entries.
    std::string uploads;
  } cases[] = {
      {"before and after the uploads marker, less the empty line the program wrote",
       kMark + "A\r\nB\r\n\r\n" + kUploads + "N\r\n", false, 1, "B\n", "N\n"},
      {"only the one empty line goes", kMark + "A\r\n\r\n\r\n" + kUploads, false, 1, "\n", ""},
      {"from below the marker", kMark + "A\r\n" + kUploads + "N\r\nM\r\n", false, 3, "", "M\n"},
      {"nothing left", kMark + "A\r\n", false, 1, "", ""},
      {"deathrow keeps an uploads line as a line", kUploads + "A\r\n", true, 0,
       " *** Today's Uploads ***\nA\n", ""},
      {"a last line end added", kMark + "A\r\nB", false, 1, "B\n", ""},
  };
  for (const auto& c : cases) {
    const listing_t l = readbytes(c.bytes, c.whole);
    const carried_t rest = carrylines(l, c.from, c.whole);
    EXPECT_EQ(rest.entries, c.entries) << c.name;
    EXPECT_EQ(rest.uploads, c.uploads) << c.name;
  }
}

}  // namespace
