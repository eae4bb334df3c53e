/*
 * Runs shown() over a table of inputs, some with controls to escape and some whose high bytes must
 * pass unchanged.
 */
#include "platform/message.h"

#include <gtest/gtest.h>

TEST(Message, ShownEscapesEveryControlATerminalObeys) {
  static const struct {
    const char* name;
    // Not a char pointer: the C0 row holds a NUL, which would cut its 8 bytes to 6.
    std::string text;
    std::string want;
  } cases[] = {
      {"plain", "PKZ204G.EXE", "PKZ204G.EXE"},
      {"C0 and DEL", std::string("A\x1b[2J\x7f\0B", 8), "A^[[2J^?^@B"},
      {"UTF-8 CSI",
       "A\xc2\x9b"
       "31mB",
       "AM-^[31mB"},
      {"UTF-8 C1 bounds", "\xc2\x80\xc2\x9f", "M-^@M-^_"},
      {"UTF-8 just past C1", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
      {"lone 0x9B",
       "A\x9b"
       "31mB",
       "AM-^[31mB"},
      {"0x9B inside a character", "\xc3\x9b\xe2\x80\x9b", "\xc3\x9b\xe2\x80\x9b"},
      {"code page 437 letters", "CAF\x90 \x82\x81", "CAF\x90 \x82\x81"},
      {"cut sequence", "\xc2", "\xc2"},
      {"lead then CSI", "\xe2\x9b", "\xe2M-^["},
  };
  for (const auto& c : cases) {
    // A mismatch does not end the loop, so the row's name is printed with it.
    EXPECT_EQ(shown(c.text), c.want) << c.name;
  }
}
