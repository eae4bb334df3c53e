// A listing split into its head and managed lines, and the head of the new listing.
#include "areas/read/readarea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/write/newlisting.h"

namespace {

// Feeds raw bytes through readlisting() and compares the head and managed lines it yields, then
// checks how newlisting() joins a head to the program's own header. In the first test readbytes()
// does the split and pieces() turns the records into plain strings that a table can hold. The
// second test sets the head directly and reads nothing. Both constants end in CR LF, and the case
// for CR-only text cuts those two bytes off kMark.
const std::string kMark = " --- AreaCull 1.2b by Quill Marrow ---\r\n";
const std::string kUploads = " *** Today's Uploads ***\r\n";

// The result's lines view `bytes`, not the local reader, so the caller's string must outlive the
// listing; a temporary passed here would leave them dangling.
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
  // linetext() finds a line's end from the next record or from the cleaned copies, so comparing
  // its text also checks the recorded offsets.
  for (std::size_t i = 0; i < l.lines.size(); ++i)
    out.push_back((l.lines[i].recent ? "+" : "") + std::string(linetext(l, i)));
  return out;
}

TEST(ReadArea, HeadAndPieces) {
  const std::string long200(200, 'x');
  // A CR within a line or a stray Ctrl-Z makes the line a cleaned copy: "B.ZIP\r b" reads "B.ZIP
  // b". A Ctrl-Z alone before an LF, with text below, still counts as an empty line, whereas a
  // last piece "\r\r" without LF is recorded and then taken off again.
  static const struct {
    const char* name;
    std::string bytes;
    bool whole;  // deathrow's listing: no head
    std::string head;
    std::vector<std::string> lines;
  } cases[] = {
      {"no marker: all head, a last line end added", "Head\r\nno end", false, "Head\nno end\n", {}},
      {"head, marker, entries",
       "Head\r\n" + kMark + "A.ZIP a\r\n\r\nB.ZIP b\r\n",
       false,
       "Head\n",
       {"A.ZIP a", "", "B.ZIP b"}},
      {"uploads marker and below are recent",
       kMark + "A.ZIP a\r\n\r\n" + kUploads + "N.ZIP n\r\n",
       false,
       "",
       {"A.ZIP a", "", "+ *** Today's Uploads ***", "+N.ZIP n"}},
      {"deathrow: the marker is a piece",
       kMark + "A.ZIP a\r\n",
       true,
       "",
       {" --- AreaCull 1.2b by Quill Marrow ---", "A.ZIP a"}},
      {"a long head line stays whole", long200 + "\r\n" + kMark, false, long200 + "\n", {}},
      {"a long managed line is one line", kMark + long200 + "\r\n", false, "", {long200}},
      {"a cr-only listing",
       "Head\r" + kMark.substr(0, kMark.size() - 2) + "\rA.ZIP a\rB.ZIP b",
       false,
       "Head\n",
       {"A.ZIP a", "B.ZIP b"}},
      {"LF alone", kMark + "A.ZIP a\nB.ZIP b", false, "", {"A.ZIP a", "B.ZIP b"}},
      {"Ctrl-Z ends the text", kMark + "A.ZIP a\r\n\x1a\r\n", false, "", {"A.ZIP a"}},
      {"a stray Ctrl-Z is dropped",
       kMark + "A.ZIP a\r\n\x1a"
               "B.ZIP b\r\n",
       false,
       "",
       {"A.ZIP a", "B.ZIP b"}},
      {"CR bytes inside a line and before its end are dropped",
       kMark + "A.ZIP\r a\r\r\nB.ZIP\x1a b\r\n\r",
       false,
       "",
       {"A.ZIP a", "B.ZIP b"}},
      {"copies among lines as they stand, each ending where the next begins",
       kMark + "A.ZIP a\r\r\nB.ZIP\r b\nC.ZIP c\r\n\x1a\nD.ZIP d\r",
       false,
       "",
       {"A.ZIP a", "B.ZIP b", "C.ZIP c", "", "D.ZIP d"}},
      {"a last piece of CR bytes alone is no line", kMark + "A.ZIP a\n\r\r", false, "", {"A.ZIP a"}},
      {"empty listing", "", false, "", {}},
  };
  for (const auto& c : cases) {
    // The table is static, so c.bytes stays alive while `l` views it.
    const listing_t l = readbytes(c.bytes, c.whole);
    EXPECT_EQ(l.head, c.head) << c.name;
    EXPECT_EQ(pieces(l), c.lines) << c.name;
    EXPECT_FALSE(l.error) << c.name;
  }
}

TEST(NewListing, HeaderStandsOnItsOwn) {
  // A head ending in text gets an empty line, so that no reader takes the program's
  // lines (led by a blank) for the last file's description.
  const std::string marker = " --- AreaCull 1.2b";
  // Only a truly empty last line counts as the gap: "Our files\n\n" gets no second one, while a
  // line of two blanks does get an empty line after it.
  static const struct {
    const char* name;
    std::string head;
    std::string starts;
  } cases[] = {
      {"no head", "", marker},
      {"a head ending in text", "Our files\n", "Our files\r\n\r\n" + marker},
      {"a head ending in an empty line", "Our files\n\n", "Our files\r\n\r\n" + marker},
      {"a head of one empty line", "\n", "\r\n" + marker},
      {"a head ending in blanks", "Our files\n  \n", "Our files\r\n  \r\n\r\n" + marker},
  };
  for (const auto& c : cases) {
    listing_t l;
    l.head = c.head;
    entries_t es;
    const std::string out = newlisting(l, es, {}, areastats_t{}, 0, false);
    // Just the start is compared, up to the marker's opening words; what follows it is not under
    // test here.
    EXPECT_EQ(out.substr(0, c.starts.size()), c.starts) << c.name;
  }
}

}  // namespace
