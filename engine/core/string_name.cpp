#include "engine/core/string_name.hpp"

#include <cctype>
#include <memory>
#include <unordered_set>

namespace engine {

namespace {
// Looked up by view, so interning a literal makes no temporary string.
struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct ViewEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
struct Table {
  std::unordered_set<std::string, ViewHash, ViewEqual> names;
};
Table& table() {
  static Table* t = new Table();  // never destroyed: names outlive every static
  return *t;
}
const std::string& empty_string() {
  static const std::string* s = new std::string();
  return *s;
}
const std::string* intern(std::string_view text) {
  if (text.empty()) return nullptr;
  auto& names = table().names;
  auto it = names.find(text);
  if (it == names.end()) it = names.emplace(text).first;
  return &*it;
}
}  // namespace

StringName::StringName(const char* text) : ptr_(text ? intern(text) : nullptr) {}
StringName::StringName(std::string_view text) : ptr_(intern(text)) {}
StringName::StringName(const std::string& text) : ptr_(intern(text)) {}

const std::string& StringName::str() const { return ptr_ ? *ptr_ : empty_string(); }

std::string to_upper_camel(std::string_view snake) {
  std::string out;
  bool start = true;
  for (char c : snake) {
    if (c == '_') {
      start = true;
      continue;
    }
    unsigned char uc = static_cast<unsigned char>(c);
    out.push_back(static_cast<char>(start ? std::toupper(uc) : std::tolower(uc)));
    start = false;
  }
  return out;
}

}  // namespace engine
