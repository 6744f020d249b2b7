/*
 * Checks the path from JSON text to Value and back. Parsing picks the Value kind from the form of
 * a number or the exact key set of an object, and writing must give text that parses to an equal
 * Value. Text that can't be represented yields an empty optional plus a reason, never an
 * exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/json_value.hpp"

using namespace engine;

TEST(JsonValue, ConvertsEachJsonKindToItsValueKind) {
  struct Case {
    const char* json;
    Value::Type type;
    Value expected;
  };
  // Whole numbers stay Int up to the int64 maximum; 18446744073709551615 is past it and falls back
  // to Real. An object becomes a Vec2, Rect2 or Color when its keys are exactly that shape's, in
  // whatever order, and the values are numbers; one key more or less, or a text value, leaves it a
  // Map.
  const Case cases[] = {
      {"null", Value::Type::Nil, Value()},
      {"true", Value::Type::Bool, true},
      {"42", Value::Type::Int, 42},
      {"-7", Value::Type::Int, -7},
      {"9223372036854775807", Value::Type::Int, std::numeric_limits<std::int64_t>::max()},
      {"18446744073709551615", Value::Type::Real, 18446744073709551615.0},
      {"2.0", Value::Type::Real, 2.0},
      {"1e2", Value::Type::Real, 100.0},
      {"0.92", Value::Type::Real, 0.92},
      {"\"主菜单\"", Value::Type::String, "主菜单"},
      {"[1, \"a\", null]", Value::Type::List, ValueList{1, "a", Value()}},
      {"{\"x\": 1, \"y\": -2.5}", Value::Type::Vec2, Vec2(1.0f, -2.5f)},
      {"{\"y\": 2, \"x\": 1, \"h\": 4, \"w\": 3}", Value::Type::Rect2, Rect2(1, 2, 3, 4)},
      {"{\"r\": 1, \"g\": 0.5, \"b\": 0, \"a\": 1}", Value::Type::Color, Color(1.0f, 0.5f, 0.0f, 1.0f)},
      // Almost the shapes: plain maps.
      {"{\"x\": 1, \"y\": \"2\"}", Value::Type::Map, ValueMap{{"x", 1}, {"y", "2"}}},
      {"{\"x\": 1, \"y\": 2, \"z\": 3}", Value::Type::Map, ValueMap{{"x", 1}, {"y", 2}, {"z", 3}}},
      {"{\"x\": 1}", Value::Type::Map, ValueMap{{"x", 1}}},
      {"{\"x\": 1, \"y\": 2, \"w\": 3}", Value::Type::Map, ValueMap{{"x", 1}, {"y", 2}, {"w", 3}}},
      {"{}", Value::Type::Map, ValueMap{}},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<Value> v = parse_json_text(c.json, &error);
    ASSERT_TRUE(v) << c.json << ": " << error;
    // Asserted apart from equality, so 2.0 must come back as Real and 42 as Int even if the two
    // kinds could compare equal.
    EXPECT_EQ(v->type(), c.type) << c.json;
    EXPECT_EQ(*v, c.expected) << c.json << " gave " << v->to_display();
    // Both document flavours convert alike.
    EXPECT_EQ(value_from_json(nlohmann::json::parse(c.json)), c.expected) << c.json;
  }
}

TEST(JsonValue, RoundTripsNestedValuesAndKeepsKeyOrder) {
  // JSON has no separate kind for names, so "idle" comes back as text and must still equal the
  // StringName put in.
  Value record(ValueMap{
      {"id", "gorvak"},
      {"max_hp", 320},
      {"mass", 1.5},
      {"visual_scale", Vec2(0.8f, 0.8f)},
      {"hitbox", Rect2(-10, -20, 20, 40)},
      {"tint", Color(1.0f, 0.25f, 0.5f, 0.75f)},
      {"name", StringName("idle")},
      {"ability_parameters", ValueMap{{"ZetaAbility", ValueMap{{"damage", 12}}},
                                      {"AlphaAbility", ValueMap{{"speed", 2.5}, {"on", true}}}}},
      {"frames", ValueList{ValueList{}, ValueList{1, 2.0}, Value()}},
  });
  // nlohmann::json sorts object keys, so the second text has AlphaAbility before ZetaAbility. Both
  // texts must equal the record, hence map equality can't depend on key order.
  for (const auto& text : {value_to_ordered_json(record).dump(), value_to_json(record).dump(2)}) {
    std::optional<Value> back = parse_json_text(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, record) << text;
    EXPECT_TRUE(back->as_map().get("max_hp").is_int());
    EXPECT_TRUE(back->as_map().get("mass").is_real());
  }
  // The document's key order is the map's order (data records walk maps in file order).
  std::optional<Value> v = parse_json_text(R"({"zeta": 1, "alpha": 2, "mid": {"b": 1, "a": 2}, "zeta": 3})");
  ASSERT_TRUE(v);
  // The repeated zeta keeps its first position but takes the last value, 3.
  EXPECT_EQ(v->as_map().keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(v->as_map().get("mid").as_map().keys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(v->as_map().get("zeta"), Value(3));
  EXPECT_EQ(value_to_ordered_json(*v).dump(), R"({"zeta":3,"alpha":2,"mid":{"b":1,"a":2}})");
}

// JSON has no NaN or infinity. A Vec2 loses just the component that isn't finite: x becomes null
// while y stays 1.0.
TEST(JsonValue, NonFiniteRealsBecomeNull) {
  EXPECT_TRUE(value_to_json(Value(std::nan(""))).is_null());
  EXPECT_TRUE(value_to_json(Value(std::numeric_limits<double>::infinity())).is_null());
  nlohmann::json v = value_to_json(Value(Vec2(INFINITY, 1.0f)));
  EXPECT_TRUE(v["x"].is_null());
  EXPECT_EQ(v["y"], 1.0);
}

TEST(JsonValue, BadTextsGiveNothingAndAReasonWithoutThrowing) {
  struct Case {
    std::string text;
    const char* reason;  // a part of the reason
  };
  // The 1e999 texts are valid grammar but exceed a double, so their reason differs from a syntax
  // error's. The 100000 open brackets never close, yet the reason must be nesting: the depth limit
  // has to stop the parse before the missing end is noticed.
  const Case cases[] = {
      {"", "at byte"},
      {"{", "at byte"},
      {"[1, 2,]", "at byte"},
      {"{\"a\" 1}", "at byte"},
      {"NaN", "at byte"},
      {"[1] [2]", "at byte"},
      {"\"\xff\xfe\"", "at byte"},
      {"1e999", "overflow"},
      {"{\"a\": [-1e400]}", "overflow"},
      {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), "nesting"},
      {std::string(100000, '['), "nesting"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<Value> v;
    // The message shows at most 40 characters, since one text is 100000 long.
    EXPECT_NO_THROW(v = parse_json_text(c.text, &error)) << c.text.substr(0, 40);
    EXPECT_FALSE(v) << c.text.substr(0, 40);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text.substr(0, 40) << " -> " << error;
  }
  // Exactly kMaxJsonDepth levels still parse; the table above holds the first depth that fails,
  // one more.
  std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(parse_json_text(deepest));
  EXPECT_FALSE(parse_json_text("{", nullptr));  // no error slot is fine too
}
