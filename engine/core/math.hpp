/*
 * Does the engine's 2D arithmetic on plain values, nearly all of it inline; just the HTML colour
 * parser lives in a source file. Rect2 and Transform2D are built on Vec2 and get their corners and
 * mapped points from its operators. Angles are in radians and turn from +x toward +y. Operations
 * return new values, except the compound assignments on Vec2, which change it in place.
 */
#pragma once
// Small value types shared by every engine layer: 2D vectors, rectangles,
// colours and 2D affine transforms. Vectors are single precision, as the
// game's distances are pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

namespace engine {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  // Any mix of number types, so Vec2(1, 0.5) and Vec2(w / 2.0, 10) need no casts.
  template <typename A, typename B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
  constexpr Vec2(A x_, B y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The product is formed in double and narrowed once at the end, so a double factor is not
  // rounded to float first.
  constexpr Vec2 operator*(double s) const { return {static_cast<float>(x * s), static_cast<float>(y * s)}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator/(double s) const { return {static_cast<float>(x / s), static_cast<float>(y / s)}; }
  constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
  // Exact comparison of both components; use is_zero_approx where rounding may have crept in.
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  constexpr float length_squared() const { return x * x + y * y; }
  Vec2 normalized() const {
    float l = length();
    // A zero vector stays zero instead of dividing by zero, so direction_to between equal points
    // is also zero.
    return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
  }
  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // Positive when o lies on the +y side of +x: (1, 0) cross (0, 1) is 1.
  constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
  float distance_to(Vec2 o) const { return (o - *this).length(); }
  constexpr float distance_squared_to(Vec2 o) const { return (o - *this).length_squared(); }
  float angle() const { return std::atan2(y, x); }
  Vec2 rotated(float radians) const {
    float c = std::cos(radians), s = std::sin(radians);
    // A quarter turn takes (1, 0) to about (0, 1).
    return {x * c - y * s, x * s + y * c};
  }
  Vec2 direction_to(Vec2 o) const { return (o - *this).normalized(); }
  // t is not clamped, so values outside 0 to 1 extrapolate.
  Vec2 lerp(Vec2 o, float t) const { return {x + (o.x - x) * t, y + (o.y - y) * t}; }
  Vec2 limit_length(float max_len) const {
    float l = length();
    // Scales both components alike to keep the direction: (6, 8) limited to 5 becomes (3, 4).
    // Shorter vectors come back unchanged.
    return (l > max_len && l > 0.0f) ? *this * (max_len / l) : *this;
  }
  // Quarter turn opposite to a positive rotated(): (1, 0) gives (0, -1).
  constexpr Vec2 orthogonal() const { return {y, -x}; }
  bool is_zero_approx() const { return std::abs(x) < 1e-5f && std::abs(y) < 1e-5f; }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
  static Vec2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};

inline Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Rect2 {
  Vec2 position;
  Vec2 size;

  constexpr Rect2() = default;
  constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
  constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
  constexpr bool operator==(const Rect2&) const = default;

  constexpr Vec2 end() const { return position + size; }
  constexpr Vec2 get_center() const { return position + size * 0.5f; }
  constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
  constexpr bool has_point(Vec2 p) const {
    // Left and top edges are inside, right and bottom are outside, so a point on the border shared
    // by two adjoining rectangles belongs to one of them. A zero or negative size contains
    // nothing.
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  // Grows every side by `by` (shrinks for negative values).
  constexpr Rect2 grow(float by) const { return {position - Vec2{by, by}, size + Vec2{2 * by, 2 * by}}; }
  // Expects a non-negative size, since position is taken as the low corner and end() as the high
  // one. Growing (0, 0, 10, 10) to reach (-5, 20) gives position (-5, 0) and size (15, 20).
  Rect2 expand(Vec2 p) const {
    Vec2 a{std::min(position.x, p.x), std::min(position.y, p.y)};
    Vec2 b{std::max(end().x, p.x), std::max(end().y, p.y)};
    return {a, b - a};
  }
  // Taking in both opposite corners of o is enough to cover all of it.
  Rect2 merge(const Rect2& o) const { return expand(o.position).expand(o.end()); }
  Rect2 abs() const {
    // With a negative size the low corner is position + size: x 10 with width -4 becomes x 6 with
    // width 4.
    Vec2 p{std::min(position.x, position.x + size.x), std::min(position.y, position.y + size.y)};
    return {p, Vec2{std::abs(size.x), std::abs(size.y)}};
  }
};

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  Color lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  Color lightened(float amount) const {
    // Moves each channel the given fraction of its way to 1 and leaves alpha alone.
    return {r + (1.0f - r) * amount, g + (1.0f - g) * amount, b + (1.0f - b) * amount, a};
  }
  Color darkened(float amount) const { return {r * (1.0f - amount), g * (1.0f - amount), b * (1.0f - amount), a}; }
  static constexpr Color rgba8(int r, int g, int b, int a = 255) {
    // No clamping here; out-of-range input is limited when to8 converts back.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // "#rrggbb" or "#rrggbbaa" (the '#' is optional); returns `fallback` for anything else.
  static Color from_html(const char* text, Color fallback);
  static Color from_html(const char* text) { return from_html(text, Color(1.0f, 1.0f, 1.0f, 1.0f)); }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  std::uint8_t r8() const { return to8(r); }
  std::uint8_t g8() const { return to8(g); }
  std::uint8_t b8() const { return to8(b); }
  std::uint8_t a8() const { return to8(a); }

 private:
  static std::uint8_t to8(float v) {
    // Clamping comes first so the cast cannot wrap, and rounding lets rgba8 values survive the
    // round trip; 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  }
};

// 2D affine transform: columns x, y (basis) and origin, as in x' = x*a + y*b + o.
struct Transform2D {
  Vec2 x{1.0f, 0.0f};
  Vec2 y{0.0f, 1.0f};
  Vec2 origin{};

  static Transform2D make(Vec2 position, float rotation, Vec2 scale) {
    // Most nodes never turn: skip the trigonometry (sin keeps the sign of a zero angle).
    float c = 1.0f, s = rotation;
    if (rotation != 0.0f) {
      c = std::cos(rotation);
      s = std::sin(rotation);
    }
    Transform2D t;
    // Scale is applied along the local axes before the turn, so a non-uniform scale adds no skew.
    t.x = Vec2{c, s} * scale.x;
    t.y = Vec2{-s, c} * scale.y;
    t.origin = position;
    return t;
  }
  Vec2 xform(Vec2 v) const { return x * v.x + y * v.y + origin; }
  // Leaves out origin, which suits directions and offsets that must not shift with position.
  Vec2 basis_xform(Vec2 v) const { return x * v.x + y * v.y; }
  // The right operand acts first: (a * b).xform(v) equals a.xform(b.xform(v)) up to rounding, so a
  // parent goes on the left of its child.
  Transform2D operator*(const Transform2D& o) const {
    Transform2D t;
    t.x = basis_xform(o.x);
    t.y = basis_xform(o.y);
    t.origin = xform(o.origin);
    return t;
  }
  Transform2D affine_inverse() const {
    float det = x.x * y.y - x.y * y.x;
    // A basis squashed flat has no inverse; zero here makes the whole result zero instead of
    // infinite.
    float idet = det != 0.0f ? 1.0f / det : 0.0f;
    Transform2D t;
    t.x = Vec2{y.y * idet, -x.y * idet};
    t.y = Vec2{-y.x * idet, x.x * idet};
    // Needs t.x and t.y already set, because the offset is undone through the inverted basis. For
    // scale 2 and origin (10, 0), det is 4, the basis becomes 0.5 and the origin (-5, 0).
    t.origin = t.basis_xform(-origin);
    return t;
  }
  // An unturned basis is the common case: atan2 of a zero over a positive number
  // is that zero (its sign kept), so the library call is skipped there.
  float get_rotation() const { return (x.y == 0.0f && x.x > 0.0f) ? x.y : std::atan2(x.y, x.x); }
  Vec2 get_scale() const {
    float det = x.x * y.y - x.y * y.x;
    // Lengths lose the sign, so a negative determinant is reported as a flip in y. A scale of (-1,
    // 1) therefore reads back as (1, -1), with get_rotation giving half a turn; together they
    // describe the same basis.
    return {x.length(), det < 0 ? -y.length() : y.length()};
  }
};

inline double lerpd(double a, double b, double t) { return a + (b - a) * t; }
// Linear gain for a decibel value; -80 dB and below count as silence.
inline double db_to_linear(double db) { return db <= -80.0 ? 0.0 : std::pow(10.0, db / 20.0); }
// The 0.0001 floor is exactly -80 dB, which matches the silence threshold in db_to_linear and
// keeps log10 away from zero and negative gains.
inline double linear_to_db(double lin) { return lin <= 0.0001 ? -80.0 : 20.0 * std::log10(lin); }

}  // namespace engine
