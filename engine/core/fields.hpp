#pragma once
// Tunable fields declared once per class, set and read by name, so data files
// and settings can override any of them.
//
//   class ElbowAbility : public BaseAbility {
//    public:
//     double damage = 40.0;
//     int max_stacks = 5;
//     ARENA_TUNABLES(ElbowAbility, BaseAbility, ARENA_FIELD(damage), ARENA_FIELD(max_stacks))
//   };
//
// Conversion when set by name: an integer field takes the value read as a real and
// rounded half away from zero; a real field takes the value read as a real; other
// kinds take a value of their own kind (anything else is refused). A list of reals
// takes a list whose every entry is a finite number.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"

namespace engine {

enum class FieldKind { Int, Real, Bool, Vec2, Rect2, Color, Text, Name, RealList, NameList };

class Tunable;

struct FieldDesc {
  std::string name;
  FieldKind kind;
  std::function<bool(Tunable*, const Value&)> set;
  std::function<Value(const Tunable*)> get;
};

namespace detail {
template <typename T>
constexpr FieldKind field_kind_of() {
  if constexpr (std::is_same_v<T, bool>) return FieldKind::Bool;
  else if constexpr (std::is_integral_v<T>) return FieldKind::Int;
  else if constexpr (std::is_floating_point_v<T>) return FieldKind::Real;
  else if constexpr (std::is_same_v<T, Vec2>) return FieldKind::Vec2;
  else if constexpr (std::is_same_v<T, Rect2>) return FieldKind::Rect2;
  else if constexpr (std::is_same_v<T, Color>) return FieldKind::Color;
  else if constexpr (std::is_same_v<T, std::string>) return FieldKind::Text;
  else if constexpr (std::is_same_v<T, StringName>) return FieldKind::Name;
  else if constexpr (std::is_same_v<T, std::vector<float>>) return FieldKind::RealList;
  else if constexpr (std::is_same_v<T, std::vector<StringName>>) return FieldKind::NameList;
  else static_assert(sizeof(T) == 0, "unsupported tunable field type");
}

template <typename T>
bool assign_field(T& field, const Value& v) {
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_bool()) field = v.as_bool();
    else if (v.is_number()) field = v.as_real() != 0.0;
    else return false;
  } else if constexpr (std::is_integral_v<T>) {
    if (!v.is_number()) return false;
    double d = v.as_real();
    if (!std::isfinite(d)) return false;
    field = static_cast<T>(std::llround(d));  // llround rounds half away from zero
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) return false;
    double d = v.as_real();
    if (!std::isfinite(d)) return false;
    field = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    if (!v.is_vec2()) return false;
    field = v.as_vec2();
  } else if constexpr (std::is_same_v<T, Rect2>) {
    if (!v.is_rect2()) return false;
    field = v.as_rect2();
  } else if constexpr (std::is_same_v<T, Color>) {
    if (v.is_color()) field = v.as_color();
    else if (v.is_text()) field = Color::from_html(v.as_string().c_str(), field);
    else return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_text()) return false;
    field = v.as_string();
  } else if constexpr (std::is_same_v<T, StringName>) {
    if (!v.is_text()) return false;
    field = v.as_name();
  } else if constexpr (std::is_same_v<T, std::vector<float>>) {
    if (!v.is_list()) return false;
    std::vector<float> out;
    for (const Value& e : v.as_list()) {
      if (!e.is_number() || !std::isfinite(e.as_real())) return false;
      out.push_back(static_cast<float>(e.as_real()));
    }
    field = std::move(out);
  } else if constexpr (std::is_same_v<T, std::vector<StringName>>) {
    if (!v.is_list()) return false;
    std::vector<StringName> out;
    for (const Value& e : v.as_list()) {
      if (!e.is_text()) return false;
      out.push_back(e.as_name());
    }
    field = std::move(out);
  }
  return true;
}

template <typename T>
Value field_value(const T& field) {
  if constexpr (std::is_same_v<T, bool>) return Value(field);
  else if constexpr (std::is_integral_v<T>) return Value(static_cast<std::int64_t>(field));
  else if constexpr (std::is_floating_point_v<T>) return Value(static_cast<double>(field));
  else if constexpr (std::is_same_v<T, std::vector<float>>) {
    ValueList out;
    for (float f : field) out.emplace_back(static_cast<double>(f));
    return Value(std::move(out));
  } else if constexpr (std::is_same_v<T, std::vector<StringName>>) {
    ValueList out;
    for (const StringName& n : field) out.emplace_back(n.str());
    return Value(std::move(out));
  } else return Value(field);
}

template <typename C, typename T>
FieldDesc make_field(const char* name, T C::*member) {
  // static_cast from the Tunable base adjusts for C's layout.
  return FieldDesc{name, field_kind_of<T>(),
                   [member](Tunable* obj, const Value& v) { return assign_field(static_cast<C*>(obj)->*member, v); },
                   [member](const Tunable* obj) { return field_value(static_cast<const C*>(obj)->*member); }};
}
}  // namespace detail

// Mixin for anything with tunable fields.
class Tunable {
 public:
  virtual ~Tunable() = default;
  static const std::vector<FieldDesc>& static_tunable_fields() {
    static const std::vector<FieldDesc> none;
    return none;
  }
  virtual const std::vector<FieldDesc>& tunable_fields() const { return static_tunable_fields(); }
  const FieldDesc* find_field(std::string_view name) const {
    for (const auto& f : tunable_fields())
      if (f.name == name) return &f;
    return nullptr;
  }
  bool has_field(std::string_view name) const { return find_field(name) != nullptr; }
  // False when there is no such field or the value cannot be converted.
  bool set_field(std::string_view name, const Value& v) {
    const FieldDesc* f = find_field(name);
    return f && f->set(this, v);
  }
  Value get_field(std::string_view name) const {
    const FieldDesc* f = find_field(name);
    return f ? f->get(this) : Value();
  }
};

}  // namespace engine

#define ARENA_FIELD(member) ::engine::detail::make_field(#member, &Self::member)
// Declares the tunable fields of `Class`, after those of `Base` (Tunable or a class using this macro).
#define ARENA_TUNABLES(Class, Base, ...)                                              \
 public:                                                                              \
  static const std::vector<::engine::FieldDesc>& static_tunable_fields() {           \
    using Self = Class;                                                               \
    static const std::vector<::engine::FieldDesc> fields = [] {                       \
      std::vector<::engine::FieldDesc> all = Base::static_tunable_fields();           \
      for (auto& f : std::vector<::engine::FieldDesc>{__VA_ARGS__}) all.push_back(f); \
      return all;                                                                     \
    }();                                                                              \
    return fields;                                                                    \
  }                                                                                   \
  const std::vector<::engine::FieldDesc>& tunable_fields() const override { return static_tunable_fields(); }
