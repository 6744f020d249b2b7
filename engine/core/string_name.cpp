#include "engine/core/string_name.hpp"

#include <cctype>
#include <cstdint>
#include <cstring>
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

namespace {
// Names are mostly written as literals at hot call sites (a child's name, a
// group, a key), so the last name seen at each address is kept: a hit costs a
// compare of the text instead of hashing it. The compare keeps it right when a
// buffer at that address has since held other text.
const std::string* intern_literal(const char* text) {
  struct Entry {
    const char* text = nullptr;
    const std::string* name = nullptr;
  };
  static Entry recent[256];
  Entry& e = recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) & 255];
  if (e.text == text && e.name && std::strcmp(e.name->c_str(), text) == 0) return e.name;
  const std::string* name = intern(text);
  e = Entry{text, name};
  return name;
}
}  // namespace

StringName::StringName(const char* text) : ptr_(text && *text ? intern_literal(text) : nullptr) {}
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
