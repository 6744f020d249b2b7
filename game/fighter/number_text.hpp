#pragma once
// Whole numbers as text for what changes on every hit (the HP figure, damage
// numbers): the characters printf's "%lld" gives, without its format parsing,
// which cost more than the rest of a hit's label work.
#include <charconv>
#include <string>
#include <string_view>

namespace game {

inline std::string number_text(long long n, std::string_view prefix = {}) {
  char digits[24];
  const auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  std::string text;
  text.reserve(prefix.size() + count);
  text.append(prefix);
  text.append(digits, count);
  return text;
}

}  // namespace game
