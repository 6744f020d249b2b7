/*
 * Writes and reads tunable fields by name, checking that each incoming Value is converted to the
 * field's kind or refused.
 */
#include <gtest/gtest.h>

#include "engine/core/fields.hpp"

using namespace engine;

namespace {
struct BaseThing : Tunable {
  double speed = 300.0;
  ARENA_TUNABLES(BaseThing, Tunable, ARENA_FIELD(speed))
};
struct Thing : BaseThing {
  int count = 1;
  bool flag = false;
  Vec2 offset{};
  std::string label = "x";
  ARENA_TUNABLES(Thing, BaseThing, ARENA_FIELD(count), ARENA_FIELD(flag), ARENA_FIELD(offset), ARENA_FIELD(label))
};
}  // namespace

TEST(TunableFields, ConvertByTheFieldsKind) {
  // An Int field rounds to nearest, halves away from zero: 2.6 gives 3, -2.5 gives -3.
  struct Case {
    const char* field;
    Value in;
    bool accepted;
    Value out;
  } cases[] = {
      {"count", 2.6, true, 3},         {"count", -2.5, true, -3},  {"count", 7, true, 7},
      {"speed", 7, true, 7.0},         {"speed", "fast", false, 300.0},
      {"flag", true, true, true},      {"offset", Vec2{1, 2}, true, Vec2{1, 2}},
      {"label", "hi", true, "hi"},     {"missing", 1, false, Value()},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a refused write must read back the default: "fast" leaves speed at
    // 300.0.
    Thing t;
    EXPECT_EQ(t.set_field(c.field, c.in), c.accepted) << c.field;
    EXPECT_EQ(t.get_field(c.field), c.out) << c.field;
  }
  Thing t;
  // The inherited speed counts too: one from BaseThing plus four from Thing.
  EXPECT_EQ(t.tunable_fields().size(), 5u);
  EXPECT_EQ(t.find_field("count")->kind, FieldKind::Int);
  EXPECT_EQ(t.find_field("speed")->kind, FieldKind::Real);
}
