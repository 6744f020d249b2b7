#pragma once
// Interned names: compared and hashed by identity, cheap to copy.
//
// A name written as a literal stays interned for the whole run. A name built
// at run time (an effect's generated node name, a key read from data) is
// counted by the StringNames that hold it and leaves the table with the last
// of them, so names that nothing uses any more do not pile up over a long
// session. Names belong to the main thread, like the node tree.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

namespace detail {
struct InternedName {
  std::string text;
  std::uint32_t holders = 0;
  bool permanent = false;  // reached through a literal: never released
};
void release_name(const InternedName* name) noexcept;
}  // namespace detail

class StringName {
 public:
  StringName() = default;
  StringName(const char* text);  // NOLINT: implicit by design, names are written as literals
  StringName(std::string_view text);
  StringName(const std::string& text);
  StringName(const StringName& o) noexcept : ptr_(o.ptr_) { hold(); }
  StringName(StringName&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
  StringName& operator=(const StringName& o) noexcept {
    if (ptr_ != o.ptr_) {
      o.hold();
      drop();
      ptr_ = o.ptr_;
    }
    return *this;
  }
  StringName& operator=(StringName&& o) noexcept {
    if (this != &o) {
      drop();
      ptr_ = o.ptr_;
      o.ptr_ = nullptr;
    }
    return *this;
  }
  ~StringName() { drop(); }

  const std::string& str() const;
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return ptr_ == nullptr; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const StringName& o) const { return ptr_ == o.ptr_; }
  bool operator!=(const StringName& o) const { return ptr_ != o.ptr_; }
  // Ordering by text, so sorted containers of names are deterministic across runs.
  bool operator<(const StringName& o) const { return str() < o.str(); }
  std::size_t hash() const { return std::hash<const void*>{}(ptr_); }

  // How many distinct names are interned now (tests watch it stay flat).
  static std::size_t interned_count();

 private:
  void hold() const noexcept {
    if (ptr_ && !ptr_->permanent) ++ptr_->holders;
  }
  void drop() noexcept {
    if (ptr_ && !ptr_->permanent && --ptr_->holders == 0) detail::release_name(ptr_);
  }

  detail::InternedName* ptr_ = nullptr;
};

// "random_bounce_movement_ability" -> "RandomBounceMovementAbility".
std::string to_upper_camel(std::string_view snake);

}  // namespace engine

template <>
struct std::hash<engine::StringName> {
  std::size_t operator()(const engine::StringName& n) const noexcept { return n.hash(); }
};
