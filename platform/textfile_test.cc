// DOS text: line ends of every kind, Ctrl-Z, pieces of long lines, writing CR LF.
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board.h"

namespace {

// Gathers what readpiece hands out until it returns false. The reader only views `text` and makes
// no copy, so the caller's bytes must outlive the call. A `room` of 0 gives an empty result for
// every text, because the reading loop never starts.
std::vector<std::string> pieces(std::string_view text, std::size_t room) {
  platform::textreader r;
  platform::readfrom(r, text);
  std::vector<std::string> out;
  std::string line;
  while (platform::readpiece(r, line, room)) out.push_back(line);
  return out;
}

TEST(TextReader, DosTextRules) {
  // Texts holding NUL bytes are built with an explicit length, since a plain literal would be cut
  // at the first NUL. Literals are split after \x1a where a letter such as b follows, which the
  // hex escape would otherwise take in as another digit.
  static const struct {
    const char* name;
    std::string text;
    // The line end uses up room too: "abc\n" with room 3 gives "abc", then "\n" as a piece of its
    // own.
    std::size_t room;
    std::vector<std::string> want;
  } cases[] = {
      {"crlf becomes lf", "a\r\nb\r\n", 10, {"a\n", "b\n"}},
      {"lone cr dropped", "a\rb\n", 10, {"ab\n"}},
      {"ctrl-z ends the text", "a\n\x1a", 10, {"a\n"}},
      {"ctrl-z and blank bytes end the text",
       std::string("a\n\x1a\r\n \t\0\x1a\n", 11),
       10,
       {"a\n"}},
      {"ctrl-z before more lines is dropped",
       "a\n\x1a"
       "b\n",
       10,
       {"a\n", "b\n"}},
      {"ctrl-z mid line is dropped",
       "ab\x1a"
       "cd\n",
       10,
       {"abcd\n"}},
      {"the first ctrl-z of the trailing run ends it",
       "a\x1a"
       "b\x1a\r\n\x1a",
       10,
       {"ab"}},
      {"cr only: cr ends lines", "a\rb\r\rc", 10, {"a\n", "b\n", "\n", "c"}},
      {"cr and lf: cr dropped", "a\rb\r\n", 10, {"ab\n"}},
      {"last line without end", "a\nb", 10, {"a\n", "b"}},
      {"empty lines kept", "\n\n", 10, {"\n", "\n"}},
      {"long line in pieces", "abcdefg\n", 3, {"abc", "def", "g\n"}},
      {"line end counts toward room", "abc\n", 3, {"abc", "\n"}},
      {"line filling room exactly", "ab\n", 3, {"ab\n"}},
      {"nul and high bytes pass",
       std::string("a\0\xb0\xff\n", 5),
       10,
       {std::string("a\0\xb0\xff\n", 5)}},
      {"empty input", "", 10, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pieces(c.text, c.room), c.want) << c.name;
    // Read at once, the text is its whole lines one after another.
    platform::textreader r;
    // A fresh reader is needed, because readrest starts at the reader's current position.
    platform::readfrom(r, c.text);
    std::string rest;
    platform::readrest(r, rest);
    std::string joined;
    // With no limit on room, each piece is a whole line, as readline gives it, so the check does
    // not depend on the case's own room.
    for (const std::string& line : pieces(c.text, std::string::npos)) joined += line;
    EXPECT_EQ(rest, joined) << c.name;
  }
}

TEST(TextReader, WholeLines) {
  std::string text = std::string(300, 'x') + "\r\nend";
  platform::textreader r;
  platform::readfrom(r, text);
  std::string line;
  ASSERT_TRUE(platform::readline(r, line));
  EXPECT_EQ(line, std::string(300, 'x') + "\n");
  ASSERT_TRUE(platform::readline(r, line));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(platform::readline(r, line));
}

// textend walks back from the last byte and stops at the first that may not trail. In
// "a\x1ab\x1a\x1a" it moves the end to 4, then 3, and stops at b, never reaching the Ctrl-Z at 1.
TEST(TextReader, WhereTheTextEnds) {
  static const struct {
    std::string bytes;
    std::size_t end;
  } cases[] = {
      {"", 0},
      {"a\r\n", 3},
      {"a\r\n\x1a", 3},
      {"a\r\n\x1a\r\n", 3},
      {"a\x1a"
       "b",
       3},
      {"a\x1a"
       "b\x1a\x1a",
       3},
      {"\x1a", 0},
      {std::string("a\0\x1a", 3), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::textend(c.bytes), c.end) << c.bytes;
}

// The run of 40000 stops at the CR, which is dropped; the next turn of the loop finds the LF. The
// piece is 40001 characters long, within the room of 50000.
TEST(TextReader, PiecesAcrossBufferRefills) {
  std::string text(40000, 'x');
  text += "\r\nend\r\n";
  std::vector<std::string> got = pieces(text, 50000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(40000, 'x') + "\n");
  EXPECT_EQ(got[1], "end\n");
}

// A style other than CR LF needs a text with no pair and one kind of lone end. "A\r\r\n" has two
// CRs but one pair, so a CR is left over and the text counts as mixed.
TEST(TextReader, HowATextEndsItsLines) {
  static const struct {
    const char* name;
    std::string_view text;
    platform::lineend want;
  } cases[] = {
      {"no line end", "A.ZIP", platform::lineend::crlf},
      {"empty", "", platform::lineend::crlf},
      {"LF alone", "A\nB\n", platform::lineend::lf},
      {"CR LF", "A\r\nB\r\n", platform::lineend::crlf},
      {"CR alone", "A\rB\r", platform::lineend::cr},
      {"LF and CR LF", "A\nB\r\n", platform::lineend::crlf},
      {"CR and CR LF", "A\rB\r\n", platform::lineend::crlf},
      {"CR and LF", "A\rB\n", platform::lineend::crlf},
      {"CR before a pair", "A\r\r\n", platform::lineend::crlf},
      {"a CR at the very end of LF lines", "A\nB\r", platform::lineend::crlf},
      {"a CR inside a line of LF lines", "A\rx\nB\n", platform::lineend::crlf},
      {"LF first", "\nA", platform::lineend::lf},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::lineendof(c.text), c.want) << c.name;
}

// The text is far below the flush threshold, so it stays in the buffer until flush, which must
// come before closefile. The writer keeps a pointer to `f`, not a copy.
TEST(TextWriter, LineEndsBecomeCrLf) {
  testing_board::scratch dir;
  const std::string path = dir.path + "out.txt";
  platform::file f;
  ASSERT_FALSE(platform::openfile(path, platform::openmode::create, f));
  platform::textwriter w;
  platform::writeto(w, f);
  platform::put(w, "one\ntwo\n\nthree");
  platform::putraw(w, "\x05\n");
  EXPECT_FALSE(platform::flush(w));
  EXPECT_FALSE(platform::closefile(f));
  // The final LF went through putraw and so gained no CR.
  EXPECT_EQ(testing_board::readfile(path), "one\r\ntwo\r\n\r\nthree\x05\n");
}

TEST(TextWriter, FailedWriteIsReported) {
  // A file opened for reading only refuses writes; the error must surface.
  testing_board::scratch dir;
  const std::string path = dir.path + "ro.txt";
  testing_board::writefile(path, "x");
  platform::file f;
  ASSERT_FALSE(platform::openfile(path, platform::openmode::read, f));
  platform::textwriter w;
  platform::writeto(w, f);
  // This only buffers six bytes, "data" and CR LF; the write is tried, and fails, in flush.
  platform::put(w, "data\n");
  EXPECT_TRUE(platform::flush(w));
}

}  // namespace
