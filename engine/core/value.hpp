#pragma once
// A loosely typed value for data records, metadata and settings: nil, bool,
// integer, real, 2D vector, rectangle, colour, text, interned name, list and
// map. Lists and maps have value semantics (a copy is deep). Map keys are text;
// a look-up by interned name uses its text, so both key forms find one entry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/string_name.hpp"

namespace engine {

class Value;
using ValueList = std::vector<Value>;

// Insertion-ordered map; maps in data records are small, so a linear scan wins.
class ValueMap {
 public:
  using Entry = std::pair<std::string, Value>;
  ValueMap() = default;
  ValueMap(std::initializer_list<Entry> entries);

  bool has(std::string_view key) const;
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  const Value& get(std::string_view key) const;  // nil when absent
  Value get(std::string_view key, const Value& fallback) const;
  Value& operator[](std::string_view key);  // inserts nil when absent
  void set(std::string_view key, Value v);
  bool erase(std::string_view key);
  // Defined below Value: their bodies need Value complete.
  std::size_t size() const;
  bool empty() const;
  void clear();
  std::vector<std::string> keys() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  std::vector<Entry>::iterator begin();
  std::vector<Entry>::iterator end();
  bool operator==(const ValueMap& o) const;

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  enum class Type { Nil, Bool, Int, Real, Vec2, Rect2, Color, String, Name, List, Map };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : data_(i) {}
  Value(double d) : data_(d) {}
  Value(float f) : data_(static_cast<double>(f)) {}
  Value(Vec2 v) : data_(v) {}
  Value(Rect2 r) : data_(r) {}
  Value(Color c) : data_(c) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(StringName n) : data_(n) {}
  Value(ValueList l) : data_(Boxed<ValueList>(std::move(l))) {}
  Value(ValueMap m) : data_(Boxed<ValueMap>(std::move(m))) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_nil() const { return type() == Type::Nil; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_real() const { return type() == Type::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_vec2() const { return type() == Type::Vec2; }
  bool is_rect2() const { return type() == Type::Rect2; }
  bool is_color() const { return type() == Type::Color; }
  bool is_string() const { return type() == Type::String; }
  bool is_name() const { return type() == Type::Name; }
  bool is_text() const { return is_string() || is_name(); }
  bool is_list() const { return type() == Type::List; }
  bool is_map() const { return type() == Type::Map; }

  // Strict accessors answer the fallback unless the value has that kind
  // (numbers convert between integer and real; names and texts convert).
  bool as_bool(bool fallback = false) const;
  std::int64_t as_int(std::int64_t fallback = 0) const;
  double as_real(double fallback = 0.0) const;
  Vec2 as_vec2(Vec2 fallback = {}) const;
  Rect2 as_rect2(Rect2 fallback = {}) const;
  Color as_color(Color fallback = {}) const;
  std::string as_string(const std::string& fallback = {}) const;
  StringName as_name(StringName fallback = {}) const;
  // Lists and maps: a reference to the contents, or to a shared empty one.
  const ValueList& as_list() const;
  const ValueMap& as_map() const;
  ValueList* list_ptr();
  ValueMap* map_ptr();

  // Truthiness in the loose sense (nil, false, 0, empty text/list/map are false).
  bool truthy() const;
  // Human-readable form for logs.
  std::string to_display() const;

  bool operator==(const Value& o) const;

 private:
  template <typename T>
  struct Boxed {
    std::unique_ptr<T> p;
    Boxed() : p(std::make_unique<T>()) {}
    explicit Boxed(T v) : p(std::make_unique<T>(std::move(v))) {}
    Boxed(const Boxed& o) : p(std::make_unique<T>(*o.p)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o) {
      if (this != &o) p = std::make_unique<T>(*o.p);
      return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
  };
  std::variant<std::monostate, bool, std::int64_t, double, Vec2, Rect2, Color, std::string, StringName,
               Boxed<ValueList>, Boxed<ValueMap>>
      data_;
};

inline std::size_t ValueMap::size() const { return entries_.size(); }
inline bool ValueMap::empty() const { return entries_.empty(); }
inline void ValueMap::clear() { entries_.clear(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const { return entries_.begin(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const { return entries_.end(); }
inline std::vector<ValueMap::Entry>::iterator ValueMap::begin() { return entries_.begin(); }
inline std::vector<ValueMap::Entry>::iterator ValueMap::end() { return entries_.end(); }

}  // namespace engine
