#pragma once
// Interned names: compared and hashed by identity, cheap to copy.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class StringName {
 public:
  StringName() = default;
  StringName(const char* text);  // NOLINT: implicit by design, names are written as literals
  StringName(std::string_view text);
  StringName(const std::string& text);

  const std::string& str() const;
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return ptr_ == nullptr; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const StringName& o) const { return ptr_ == o.ptr_; }
  bool operator!=(const StringName& o) const { return ptr_ != o.ptr_; }
  // Ordering by text, so sorted containers of names are deterministic across runs.
  bool operator<(const StringName& o) const { return str() < o.str(); }
  std::size_t hash() const { return std::hash<const void*>{}(ptr_); }

 private:
  const std::string* ptr_ = nullptr;
};

// "random_bounce_movement_ability" -> "RandomBounceMovementAbility".
std::string to_upper_camel(std::string_view snake);

}  // namespace engine

template <>
struct std::hash<engine::StringName> {
  std::size_t operator()(const engine::StringName& n) const noexcept { return n.hash(); }
};
