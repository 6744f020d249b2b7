#include "engine/core/string_name.hpp"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace engine {

namespace {
struct Table {
  // Keyed by a view of the entry's own text (entries never move).
  std::unordered_map<std::string_view, std::unique_ptr<detail::InternedName>> names;
};
Table& table() {
  static Table* t = new Table();  // never destroyed: names outlive every static
  return *t;
}
const std::string& empty_string() {
  static const std::string* s = new std::string();
  return *s;
}
// The entry for the text, held once more for the caller unless it is permanent.
detail::InternedName* intern(std::string_view text) {
  if (text.empty()) return nullptr;
  auto& names = table().names;
  if (auto it = names.find(text); it != names.end()) {
    detail::InternedName* name = it->second.get();
    if (!name->permanent) ++name->holders;
    return name;
  }
  auto entry = std::make_unique<detail::InternedName>();
  entry->text = std::string(text);
  entry->holders = 1;
  detail::InternedName* name = entry.get();
  names.emplace(std::string_view(name->text), std::move(entry));
  return name;
}
}  // namespace

namespace detail {
void release_name(const InternedName* name) noexcept {
  auto& names = table().names;
  if (auto it = names.find(std::string_view(name->text)); it != names.end() && it->second.get() == name)
    names.erase(it);
}
}  // namespace detail

namespace {
// Names are mostly written as literals at hot call sites (a child's name, a
// group, a key), so the last name seen at each address is kept: a hit costs a
// compare of the text instead of hashing it. The compare keeps it right when a
// buffer at that address has since held other text. A name reached this way
// stays for the run, so the kept pointer never dangles.
detail::InternedName* intern_literal(const char* text) {
  struct Entry {
    const char* text = nullptr;
    detail::InternedName* name = nullptr;
  };
  static Entry recent[256];
  Entry& e = recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) & 255];
  if (e.text == text && e.name && std::strcmp(e.name->text.c_str(), text) == 0) return e.name;
  detail::InternedName* name = intern(text);
  if (name) name->permanent = true;
  e = Entry{text, name};
  return name;
}
}  // namespace

StringName::StringName(const char* text) : ptr_(text && *text ? intern_literal(text) : nullptr) {}
StringName::StringName(std::string_view text) : ptr_(intern(text)) {}
StringName::StringName(const std::string& text) : ptr_(intern(text)) {}

std::size_t StringName::interned_count() { return table().names.size(); }

const std::string& StringName::str() const { return ptr_ ? ptr_->text : empty_string(); }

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
