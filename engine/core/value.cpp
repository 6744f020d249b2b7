/*
 * Looks entries up in insertion-ordered maps, converts values between kinds on request, and
 * compares and prints them. Map reads and writes go through a linear find, and a failed constant
 * look-up answers a shared nil. The accessors test which alternative data_ holds and otherwise
 * hand back the caller's fallback, so a wrong kind is not an error. Truthiness, display and
 * equality switch on the kind and build on those accessors, recursing through lists and maps.
 */
#include "engine/core/value.hpp"

#include <cmath>
#include <sstream>

namespace engine {

namespace {
// Allocated once and not freed, so a reference to it stays good even while other statics are being
// destroyed.
const Value& nil_value() {
  static const Value* v = new Value();
  return *v;
}
}  // namespace

// Going through set makes a repeated key keep its first place and take its last value: a=1, b=2,
// a=3 gives a=3, b=2.
ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) set(e.first, e.second);
}

bool ValueMap::has(std::string_view key) const { return find(key) != nullptr; }

const Value* ValueMap::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* ValueMap::find(std::string_view key) {
  for (auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

// The reference points into entries_, so an insertion or erase on this map can invalidate it.
const Value& ValueMap::get(std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : nil_value();
}

// Answers a copy, so a temporary fallback is fine. A key stored with nil counts as present and
// answers nil, not the fallback.
Value ValueMap::get(std::string_view key, const Value& fallback) const {
  const Value* v = find(key);
  return v ? *v : fallback;
}

Value& ValueMap::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  // Appending may move the entries, which invalidates references and pointers answered earlier.
  entries_.emplace_back(std::string(key), Value());
  return entries_.back().second;
}

// Taking v by value matters when it comes from this same map: the copy exists before operator[]
// can move the entries.
void ValueMap::set(std::string_view key, Value v) { (*this)[key] = std::move(v); }

bool ValueMap::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      // Later entries move down one place, so the order of the rest is kept.
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<std::string> ValueMap::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

// Order does not count. With unique keys and equal sizes, looking up one side's entries in the
// other is enough. A nil entry still differs from a missing key.
bool ValueMap::operator==(const ValueMap& o) const {
  if (size() != o.size()) return false;
  for (const auto& e : entries_) {
    const Value* v = o.find(e.first);
    if (!v || !(*v == e.second)) return false;
  }
  return true;
}

bool Value::as_bool(bool fallback) const {
  if (auto* b = std::get_if<bool>(&data_)) return *b;
  return fallback;
}

std::int64_t Value::as_int(std::int64_t fallback) const {
  if (auto* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (auto* d = std::get_if<double>(&data_)) {
    // Casting a double outside the 64-bit range is undefined, and 9.0e18 lies just below 2^63. NaN
    // and infinities take the fallback too; other values are cut towards zero, so -2.7 gives -2.
    if (!std::isfinite(*d) || std::abs(*d) > 9.0e18) return fallback;
    return static_cast<std::int64_t>(*d);
  }
  return fallback;
}

double Value::as_real(double fallback) const {
  if (auto* d = std::get_if<double>(&data_)) return *d;
  // Integers beyond 2^53 may be rounded here.
  if (auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  return fallback;
}

Vec2 Value::as_vec2(Vec2 fallback) const {
  if (auto* v = std::get_if<Vec2>(&data_)) return *v;
  return fallback;
}

Rect2 Value::as_rect2(Rect2 fallback) const {
  if (auto* r = std::get_if<Rect2>(&data_)) return *r;
  return fallback;
}

Color Value::as_color(Color fallback) const {
  if (auto* c = std::get_if<Color>(&data_)) return *c;
  return fallback;
}

std::string Value::as_string(const std::string& fallback) const {
  if (auto* s = std::get_if<std::string>(&data_)) return *s;
  if (auto* n = std::get_if<StringName>(&data_)) return n->str();
  return fallback;
}

StringName Value::as_name(StringName fallback) const {
  if (auto* n = std::get_if<StringName>(&data_)) return *n;
  if (auto* s = std::get_if<std::string>(&data_)) return StringName(*s);
  return fallback;
}

const ValueList& Value::as_list() const {
  static const ValueList* empty = new ValueList();
  if (auto* l = std::get_if<Boxed<ValueList>>(&data_)) return *l->p;
  return *empty;
}

const ValueMap& Value::as_map() const {
  static const ValueMap* empty = new ValueMap();
  if (auto* m = std::get_if<Boxed<ValueMap>>(&data_)) return *m->p;
  return *empty;
}

// Answers null for other kinds instead of the shared empty list, which a caller could otherwise
// fill for everyone.
ValueList* Value::list_ptr() {
  if (auto* l = std::get_if<Boxed<ValueList>>(&data_)) return l->p.get();
  return nullptr;
}

ValueMap* Value::map_ptr() {
  if (auto* m = std::get_if<Boxed<ValueMap>>(&data_)) return m->p.get();
  return nullptr;
}

bool Value::truthy() const {
  switch (type()) {
    case Type::Nil: return false;
    case Type::Bool: return as_bool();
    case Type::Int: return as_int() != 0;
    case Type::Real: return as_real() != 0.0;
    case Type::String: return !std::get<std::string>(data_).empty();
    case Type::Name: return !std::get<StringName>(data_).empty();
    case Type::List: return !as_list().empty();
    case Type::Map: return !as_map().empty();
    // Vectors, rectangles and colours are true even when all their parts are zero.
    default: return true;
  }
}

// Reals use the stream's default six digits, so 1234567.0 prints as 1.23457e+06 and 2.0 as 2. Text
// is not quoted, even inside lists and maps.
std::string Value::to_display() const {
  std::ostringstream out;
  switch (type()) {
    case Type::Nil: out << "<null>"; break;
    case Type::Bool: out << (as_bool() ? "true" : "false"); break;
    case Type::Int: out << as_int(); break;
    case Type::Real: out << as_real(); break;
    case Type::Vec2: {
      Vec2 v = as_vec2();
      out << "(" << v.x << ", " << v.y << ")";
      break;
    }
    case Type::Rect2: {
      Rect2 r = as_rect2();
      out << "[P: (" << r.position.x << ", " << r.position.y << "), S: (" << r.size.x << ", " << r.size.y << ")]";
      break;
    }
    case Type::Color: {
      Color c = as_color();
      out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
      break;
    }
    case Type::String:
    case Type::Name: out << as_string(); break;
    case Type::List: {
      out << "[";
      bool first = true;
      for (const auto& v : as_list()) {
        if (!first) out << ", ";
        first = false;
        out << v.to_display();
      }
      out << "]";
      break;
    }
    case Type::Map: {
      out << "{";
      bool first = true;
      for (const auto& [k, v] : as_map()) {
        if (!first) out << ", ";
        first = false;
        out << k << ": " << v.to_display();
      }
      out << "}";
      break;
    }
  }
  return out.str();
}

bool Value::operator==(const Value& o) const {
  if (type() != o.type()) {
    // Integer 3 equals real 3.0. A bool is not a number here, so true differs from 1.
    if (is_number() && o.is_number()) return as_real() == o.as_real();
    if (is_text() && o.is_text()) return as_string() == o.as_string();
    return false;
  }
  switch (type()) {
    case Type::Nil: return true;
    case Type::Bool: return as_bool() == o.as_bool();
    case Type::Int: return as_int() == o.as_int();
    case Type::Real: return as_real() == o.as_real();
    case Type::Vec2: return as_vec2() == o.as_vec2();
    case Type::Rect2: return as_rect2() == o.as_rect2();
    case Type::Color: return as_color() == o.as_color();
    case Type::String:
    case Type::Name: return as_string() == o.as_string();
    case Type::List: return as_list() == o.as_list();
    case Type::Map: return as_map() == o.as_map();
  }
  return false;
}

}  // namespace engine
