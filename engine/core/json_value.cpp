/*
 * Converts between JSON documents and Values, and parses JSON text in two passes. Text first runs
 * through a checker that builds nothing, then is parsed into an ordered document, which the
 * recursive converter turns into a Value. The check has to come first, since its depth limit is
 * what bounds that recursion. Both directions are templates, so the sorted and the ordered
 * document types follow the same rules.
 */
#include "engine/core/json_value.hpp"

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"

namespace engine {

namespace {

using json = nlohmann::ordered_json;

// True when the object has exactly the given keys, each holding a number.
template <typename Json>
bool has_exact_number_keys(const Json& obj, std::initializer_list<const char*> keys) {
  // Keys in an object are distinct, so equal counts plus every wanted key found means there are no
  // others. {"x":1,"y":2,"z":3} fails here on 3 against 2 and stays a Map.
  if (obj.size() != keys.size()) return false;
  for (const char* k : keys) {
    auto it = obj.find(k);
    if (it == obj.end() || !it->is_number()) return false;
  }
  return true;
}

// Call only after has_exact_number_keys has accepted the object, as `at` throws on a missing key.
// Integers convert too, so {"x":1,"y":2} gives a Vec2.
template <typename Json>
double num(const Json& obj, const char* key) {
  return obj.at(key).template get<double>();
}

template <typename Json>
Json real_to_json(double d) {
  return std::isfinite(d) ? Json(d) : Json(nullptr);
}

// Validates a text before it is turned into a document: records the parser's
// message, refuses out-of-range numbers and limits the nesting depth.
class CheckingSax {
 public:
  // The reason for the refusal; stays empty as long as no callback has refused anything.
  std::string error;

  // Returning true from a callback lets the parser go on; false stops it and makes sax_parse
  // return false.
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t v, const json::string_t& text) {
    if (std::isfinite(v)) return true;
    error = "number out of range: " + text;
    return false;
  }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return enter(); }
  bool key(json::string_t&) { return true; }
  bool end_object() { return leave(); }
  bool start_array(std::size_t) { return enter(); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    error = strfmt("%s (at byte %zu)", ex.what(), position);
    return false;
  }

 private:
  // Objects and arrays open at this point, counted together: [{"a":[ stands at 3.
  int depth_ = 0;
  bool enter() {
    // The outermost container counts as 1, so 256 nested arrays pass and the 257th is refused.
    if (++depth_ <= kMaxJsonDepth) return true;
    error = strfmt("nesting deeper than %d", kMaxJsonDepth);
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
};

// Recurses once per nesting level and has no depth limit of its own; parse_json_text checks the
// depth beforehand, while callers of value_from_json hand in a document as it is.
template <typename Json>
Value from_json_impl(const Json& j) {
  using T = typename Json::value_t;
  switch (j.type()) {
    case T::null:
    case T::discarded:
    case T::binary: return Value();
    case T::boolean: return Value(j.template get<bool>());
    case T::number_integer: return Value(j.template get<std::int64_t>());
    // The parser stores non-negative integers as unsigned, so an ordinary 5 comes through here. Up
    // to 9223372036854775807 it becomes an Int; from 9223372036854775808 on it no longer fits and
    // becomes a Real, which may round it.
    case T::number_unsigned: {
      auto u = j.template get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<std::int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case T::number_float: return Value(j.template get<double>());
    case T::string: return Value(j.template get_ref<const std::string&>());
    case T::array: {
      ValueList list;
      list.reserve(j.size());
      for (const auto& item : j) list.push_back(from_json_impl(item));
      return Value(std::move(list));
    }
    case T::object: {
      // A null or text component fails the number test, so {"x":null,"y":1} falls through to the
      // Map below.
      if (has_exact_number_keys(j, {"x", "y"})) return Value(Vec2(num(j, "x"), num(j, "y")));
      if (has_exact_number_keys(j, {"x", "y", "w", "h"}))
        return Value(Rect2(static_cast<float>(num(j, "x")), static_cast<float>(num(j, "y")),
                           static_cast<float>(num(j, "w")), static_cast<float>(num(j, "h"))));
      if (has_exact_number_keys(j, {"r", "g", "b", "a"}))
        return Value(Color(static_cast<float>(num(j, "r")), static_cast<float>(num(j, "g")),
                           static_cast<float>(num(j, "b")), static_cast<float>(num(j, "a"))));
      ValueMap map;
      for (const auto& [k, v] : j.items()) map.set(k, from_json_impl(v));
      return Value(std::move(map));
    }
  }
  return Value();
}

template <typename Json>
Json to_json_impl(const Value& v) {
  switch (v.type()) {
    case Value::Type::Nil: return Json(nullptr);
    case Value::Type::Bool: return Json(v.as_bool());
    case Value::Type::Int: return Json(v.as_int());
    case Value::Type::Real: return real_to_json<Json>(v.as_real());
    case Value::Type::Vec2: {
      Vec2 p = v.as_vec2();
      // A braced list of pairs that each start with a string is built as an object, not as an
      // array of arrays.
      return Json{{"x", real_to_json<Json>(p.x)}, {"y", real_to_json<Json>(p.y)}};
    }
    case Value::Type::Rect2: {
      Rect2 r = v.as_rect2();
      return Json{{"x", real_to_json<Json>(r.position.x)},
                  {"y", real_to_json<Json>(r.position.y)},
                  {"w", real_to_json<Json>(r.size.x)},
                  {"h", real_to_json<Json>(r.size.y)}};
    }
    case Value::Type::Color: {
      Color c = v.as_color();
      return Json{{"r", real_to_json<Json>(c.r)}, {"g", real_to_json<Json>(c.g)}, {"b", real_to_json<Json>(c.b)},
                  {"a", real_to_json<Json>(c.a)}};
    }
    case Value::Type::String:
    case Value::Type::Name: return Json(v.as_string());
    case Value::Type::List: {
      // Made an array explicitly: a default Json is null, so an empty list would otherwise be
      // written as null instead of []. The same holds for the empty map below.
      Json arr = Json::array();
      for (const auto& item : v.as_list()) arr.push_back(to_json_impl<Json>(item));
      return arr;
    }
    case Value::Type::Map: {
      Json obj = Json::object();
      for (const auto& [k, item] : v.as_map()) obj[k] = to_json_impl<Json>(item);
      return obj;
    }
  }
  return Json(nullptr);
}

}  // namespace

Value value_from_json(const nlohmann::json& j) { return from_json_impl(j); }
Value value_from_json(const nlohmann::ordered_json& j) { return from_json_impl(j); }
nlohmann::json value_to_json(const Value& v) { return to_json_impl<nlohmann::json>(v); }
nlohmann::ordered_json value_to_ordered_json(const Value& v) { return to_json_impl<nlohmann::ordered_json>(v); }

std::optional<Value> parse_json_text(std::string_view text, std::string* error) {
  CheckingSax checker;
  // Strict mode requires the text to end after one value, so "1 2" is refused.
  if (!json::sax_parse(text, &checker, json::input_format_t::json, /*strict=*/true)) {
    if (error) *error = checker.error.empty() ? "invalid JSON" : checker.error;
    return std::nullopt;
  }
  // With exceptions off, a failed parse returns a discarded document, which is tested next.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    if (error) *error = "invalid JSON";
    return std::nullopt;
  }
  // Clears any message left from an earlier call, so one string can serve several parses.
  if (error) error->clear();
  return value_from_json(doc);
}

}  // namespace engine
