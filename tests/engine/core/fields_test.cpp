/*
 * Writes and reads fields by name through Value, checking which inputs convert and which are
 * refused. Each table row gets a fresh object, calls set_field, then compares what the field
 * holds, so a refused write must both return false and leave the default in place. List fields are
 * all or nothing.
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
  // Naming BaseThing as the parent keeps speed reachable by name on a Thing, so it lists five
  // fields: its own four and the inherited one.
  ARENA_TUNABLES(Thing, BaseThing, ARENA_FIELD(count), ARENA_FIELD(flag), ARENA_FIELD(offset), ARENA_FIELD(label))
};
}  // namespace

TEST(TunableFields, ConvertByTheFieldsKind) {
  struct Case {
    const char* field;
    Value in;
    bool accepted;
    // What get_field must return after the attempt. A real given to an int field rounds to nearest
    // with halves going away from zero, so -2.5 gives -3; an unknown name reads as an empty Value.
    Value out;
  } cases[] = {
      {"count", 2.6, true, 3},         {"count", -2.5, true, -3},  {"count", 7, true, 7},
      {"speed", 7, true, 7.0},         {"speed", "fast", false, 300.0},
      {"flag", true, true, true},      {"offset", Vec2{1, 2}, true, Vec2{1, 2}},
      {"label", "hi", true, "hi"},     {"missing", 1, false, Value()},
  };
  for (const auto& c : cases) {
    Thing t;
    EXPECT_EQ(t.set_field(c.field, c.in), c.accepted) << c.field;
    EXPECT_EQ(t.get_field(c.field), c.out) << c.field;
  }
  Thing t;
  EXPECT_EQ(t.tunable_fields().size(), 5u);
  EXPECT_EQ(t.find_field("count")->kind, FieldKind::Int);
  EXPECT_EQ(t.find_field("speed")->kind, FieldKind::Real);
}

TEST(TunableFields, RealListTakesOnlyAllNumberLists) {
  struct Spread : Tunable {
    std::vector<float> spread{-0.1f, 0.1f};
    ARENA_TUNABLES(Spread, Tunable, ARENA_FIELD(spread))
  };
  struct Case {
    Value in;
    bool accepted;
    // The integer 1 is taken as 1.0f, while NaN and a bare 0.5 outside a list are refused.
    std::vector<float> out;
  } cases[] = {
      {ValueList{0.5, 1, -2.25}, true, {0.5f, 1.0f, -2.25f}},
      {ValueList{}, true, {}},
      {ValueList{0.5, "x"}, false, {-0.1f, 0.1f}},  // one bad entry keeps the whole old list
      {ValueList{0.5, std::nan("")}, false, {-0.1f, 0.1f}},
      {0.5, false, {-0.1f, 0.1f}},
  };
  for (const auto& c : cases) {
    Spread s;
    EXPECT_EQ(s.set_field("spread", c.in), c.accepted);
    EXPECT_EQ(s.spread, c.out);
  }
  Spread s;
  EXPECT_EQ(s.find_field("spread")->kind, FieldKind::RealList);
  // The f suffix matters: -0.1f widened to double differs from -0.1.
  EXPECT_EQ(s.get_field("spread"), Value(ValueList{-0.1f, 0.1f}));
}

TEST(TunableFields, NameListTakesOnlyAllTextLists) {
  struct Keys : Tunable {
    std::vector<StringName> keys{"a", "b"};
    ARENA_TUNABLES(Keys, Tunable, ARENA_FIELD(keys))
  };
  struct Case {
    Value in;
    bool accepted;
    std::vector<StringName> out;
  } cases[] = {
      {ValueList{"x", "", "y"}, true, {"x", "", "y"}},  // an empty name is kept: it stands for silence
      {ValueList{}, true, {}},
      {ValueList{"x", 1}, false, {"a", "b"}},  // one bad entry keeps the whole old list
      {"x", false, {"a", "b"}},
  };
  for (const auto& c : cases) {
    Keys k;
    EXPECT_EQ(k.set_field("keys", c.in), c.accepted);
    EXPECT_EQ(k.keys, c.out);
  }
  Keys k;
  EXPECT_EQ(k.find_field("keys")->kind, FieldKind::NameList);
  // Plain text entries must compare equal to the stored names.
  EXPECT_EQ(k.get_field("keys"), Value(ValueList{"a", "b"}));
}
