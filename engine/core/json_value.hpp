#pragma once
// Conversion between JSON documents and Values. JSON integers become Int,
// other numbers Real, arrays List and objects Map, except that an object whose
// keys are exactly {"x","y"} (or {"x","y","w","h"}, or {"r","g","b","a"}) with
// number values becomes a Vec2 (Rect2, Color); the way back writes those
// shapes, so a converted value survives a round trip.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/value.hpp"

namespace engine {

// nlohmann::json sorts object keys; ordered_json keeps the document's order,
// which data records rely on (their maps are walked in file order), so files
// are read as ordered_json.
Value value_from_json(const nlohmann::json& json);
Value value_from_json(const nlohmann::ordered_json& json);
// Non-finite reals become null (JSON has no form for them); names become texts.
nlohmann::json value_to_json(const Value& value);
nlohmann::ordered_json value_to_ordered_json(const Value& value);

// Parses a JSON text into a Value without throwing; object keys keep their
// order (a repeated key keeps its first place and its last value). On failure gives nothing
// and, when `error` is given, a one-line reason with the byte offset. Rejects
// numbers that do not fit a double (1e999) and nesting deeper than
// kMaxJsonDepth, so hostile data cannot exhaust the stack.
constexpr int kMaxJsonDepth = 256;
std::optional<Value> parse_json_text(std::string_view text, std::string* error = nullptr);

}  // namespace engine
