/*
 * Parses HTML colour text into a Color, handing back the caller's fallback on null, a wrong length
 * or a non-hex digit.
 */
#include "engine/core/math.hpp"

#include <cctype>
#include <cstring>

namespace engine {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The unsigned char cast matters because tolower is undefined for negative char values.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return 10 + (c - 'a');
  return -1;
}
}  // namespace

Color Color::from_html(const char* text, Color fallback) {
  if (!text) return fallback;
  if (*text == '#') ++text;
  size_t n = std::strlen(text);
  if (n != 6 && n != 8) return fallback;
  int v[8];
  for (size_t i = 0; i < n; ++i) {
    v[i] = hex_digit(text[i]);
    if (v[i] < 0) return fallback;
  }
  int r = v[0] * 16 + v[1], g = v[2] * 16 + v[3], b = v[4] * 16 + v[5];
  // Six digits mean opaque: "#ff8000" gives 255, 128, 0, 255.
  int a = n == 8 ? v[6] * 16 + v[7] : 255;
  return rgba8(r, g, b, a);
}

}  // namespace engine
