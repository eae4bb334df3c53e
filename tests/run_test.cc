#include <gtest/gtest.h>
TEST(Runs, Placeholder) {}
