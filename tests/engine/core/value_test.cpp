#include <gtest/gtest.h>

#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"

using namespace engine;

TEST(StringName, InternsByIdentityAndConvertsSnakeToCamel) {
  StringName a("health_controller");
  StringName b(std::string("health_controller"));
  EXPECT_EQ(a, b);
  EXPECT_TRUE(StringName().empty());
  EXPECT_TRUE(StringName("").empty());
  struct Case { const char* in; const char* out; } cases[] = {
      {"random_bounce_movement_ability", "RandomBounceMovementAbility"},
      {"hit_flash_ability", "HitFlashAbility"},
      {"tiger_fear_status", "TigerFearStatus"},
      {"HEALTH_controller", "HealthController"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper_camel(c.in), c.out) << c.in;
}

// Effects name their nodes with ever new ids; a table that kept every such
// name grew by thousands of names a battle for the whole session.
TEST(StringName, ARunTimeNameLeavesTheTableWithItsLastHolderAndALiteralStays) {
  const std::size_t before = StringName::interned_count();
  {
    StringName made(std::string("Afterimage_") + std::to_string(912345));
    StringName copy = made;
    StringName moved = std::move(made);
    StringName again(std::string_view("Afterimage_912345"));
    EXPECT_EQ(copy, again);  // still one name while any holds it
    EXPECT_EQ(StringName::interned_count(), before + 1);
    copy = StringName();
    moved = again;
    EXPECT_EQ(moved.str(), "Afterimage_912345");
  }
  EXPECT_EQ(StringName::interned_count(), before);

  // Made again after it went: equal to itself, the old identity is gone with every holder.
  StringName a(std::string("Afterimage_912345")), b(std::string("Afterimage_912345"));
  EXPECT_EQ(a, b);
  a = StringName();
  b = StringName();
  EXPECT_EQ(StringName::interned_count(), before);

  // Once written as a literal a name stays, even after run-time copies of it go.
  { StringName run_time(std::string("literal_kept_912345")); StringName lit("literal_kept_912345"); }
  EXPECT_EQ(StringName::interned_count(), before + 1);
  EXPECT_EQ(StringName("literal_kept_912345"), StringName(std::string("literal_kept_912345")));
}

TEST(Value, CopiesAreDeepAndMapsFindBothKeyForms) {
  ValueMap inner{{"damage", 40}, {"speed", 2.5}};
  Value outer(ValueMap{{"ElbowAbility", Value(inner)}});
  Value copy = outer;
  copy.map_ptr()->find("ElbowAbility")->map_ptr()->set("damage", 99);
  EXPECT_EQ(outer.as_map().get("ElbowAbility").as_map().get("damage").as_int(), 40);
  EXPECT_EQ(copy.as_map().get(StringName("ElbowAbility").str()).as_map().get("damage").as_int(), 99);
  EXPECT_DOUBLE_EQ(Value(3).as_real(), 3.0);
  EXPECT_EQ(Value(2.9).as_int(), 2);
  EXPECT_EQ(Value("x").as_real(7.0), 7.0);
  EXPECT_EQ(Value(StringName("idle")), Value("idle"));
}
