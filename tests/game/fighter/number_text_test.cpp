#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "game/fighter/number_text.hpp"

using game::number_text;

// The HP figure and the damage numbers must read exactly as printf wrote them,
// signs, zero and the extremes of the range included.
TEST(NumberText, ReadsAsPrintfWroteIt) {
  const long long values[] = {0, 7, 42, 100, 9999, -1, -250, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
  for (const char* prefix : {"", "-", "+"}) {
    for (long long v : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%s%lld", prefix, v);
      EXPECT_EQ(number_text(v, prefix), expected) << "prefix '" << prefix << "', value " << v;
    }
  }
}
