// Saturating sums and products, and averages truncated toward zero.
#include "areas/read/arith.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Arith, SaturatesAtTheEnds) {
  static const struct {
    const char* name;
    std::int64_t got;
    std::int64_t want;
  } cases[] = {
      {"add", satadd(2, 3), 5},
      {"add over", satadd(kMax, 1), kMax},
      {"add under", satadd(kMin, -1), kMin},
      {"sub", satsub(2, 3), -1},
      {"sub over", satsub(kMax, -1), kMax},
      {"sub under", satsub(kMin, 1), kMin},
      {"mul", satmul(-4, 5), -20},
      {"mul over", satmul(kMax, 2), kMax},
      {"mul under", satmul(kMax, -2), kMin},
      {"mul both negative", satmul(kMin, -1), kMax},
      {"avg", avg(7, 2), 3},
      {"avg toward zero", avg(-7, 2), -3},
      {"avg of nothing", avg(5, 0), 0},
      {"avg lone overflow", avg(kMin, -1), kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

}  // namespace
