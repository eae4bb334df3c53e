#include "areas/lookup/samedirectory.h"

#include <gtest/gtest.h>

namespace {

TEST(LiesInside, BySpelling) {
  static const struct {
    const char* inner;
    const char* outer;
    bool inside;
  } cases[] = {
      {"A/DR/", "A/", true},
      {"./A/X/DR/", "A//", true},
      {"A/X/../DR/", "A/", true},
      {"A/", "A/", false},
      {"A/", "A/DR/", false},
      {"AB/", "A/", false},
      {"A/../B/", "A/", false},
      {"../A/", "A/", false},  // climbs above the board: not told
      {"DR/", "", true},       // the board's own directory as an area
      {"", "", false},
      {"/srv/A/DR/", "A/", false},  // absolute against relative: not told
      {"/srv/A/DR/", "/srv/A/", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(liesinside(c.inner, c.outer), c.inside) << c.inner << " in " << c.outer;
  }
}

}  // namespace
