/*
 * Turns a fighter's collision settings into a plain shape description in its local frame. One
 * entry point follows the configured mode, the other traces a named animation's first frame and
 * falls back to the configured mode. A traced image passes through fixed stages: scaled boundary
 * points, convex hull, padding, corner limit, area check. Routes that yield no usable outline end
 * in the circle, so callers get a shape whatever the settings. The profile itself is only read;
 * the image loader is the one piece of state, shared by all profiles.
 */
#include "game/fighter/actor_collision_profile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/shape.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

using engine::Vec2;

namespace {
// Built on first use and empty until set_image_loader stores something. While it is empty trace
// returns nothing, and the sprite mode gives the circle.
ActorCollisionProfile::ImageLoader& image_loader() {
  static ActorCollisionProfile::ImageLoader loader;
  return loader;
}
// Tells which way the path o, a, b turns by its sign; zero means the three are in line. For (0,0),
// (1,0), (1,1) it is 1 * 1 - 0 * 1 = 1.
double cross(Vec2 o, Vec2 a, Vec2 b) {
  return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}
}  // namespace

void ActorCollisionProfile::set_image_loader(ImageLoader loader) { image_loader() = std::move(loader); }
ActorCollisionProfile::ImageLoader ActorCollisionProfile::get_image_loader() { return image_loader(); }

// A circle_radius of zero or less counts as unset. The minimum of 1 applies here only to
// body_radius; the shapes raise their own result after padding.
double ActorCollisionProfile::effective_radius(const ActorDefinition* d) const {
  if (circle_radius > 0.0) return circle_radius;
  if (!d) return FALLBACK_RADIUS;
  return std::max(d->body_radius, 1.0);
}

CollisionShapeSpec ActorCollisionProfile::circle(const ActorDefinition* d) const {
  CollisionShapeSpec s;
  s.kind = CollisionShapeSpec::Kind::Circle;
  s.radius = std::max(effective_radius(d) + std::max(padding, 0.0), 1.0);
  return s;
}

CollisionShapeSpec ActorCollisionProfile::create_shape(const ActorDefinition* d) const {
  double pad = std::max(padding, 0.0);
  switch (shape_mode) {
    case ShapeMode::CAPSULE: {
      // Padding widens the radius but is not added to the height. With r = 20 and pad = 4 the
      // radius is 24 and the height max(50, 48) = 50; with pad = 10 the two round ends alone need
      // 60, so the height becomes 60.
      double r = capsule_radius > 0.0 ? capsule_radius : effective_radius(d);
      CollisionShapeSpec s;
      s.kind = CollisionShapeSpec::Kind::Capsule;
      s.radius = std::max(r + pad, 1.0);
      double h = capsule_height > 0.0 ? capsule_height : r * 2.5;
      s.height = std::max(h, 2.0 * s.radius);
      return s;
    }
    case ShapeMode::RECTANGLE: {
      Vec2 size = rectangle_size;
      // Only a size with both parts zero is unset and becomes a square around the radius. (40, 0)
      // without padding gives 40 x 1.
      if (size.x == 0.0f && size.y == 0.0f) {
        double e = 2.0 * effective_radius(d);
        size = Vec2(e, e);
      }
      CollisionShapeSpec s;
      s.kind = CollisionShapeSpec::Kind::Rectangle;
      s.size = Vec2(std::max(size.x + 2.0 * pad, 1.0), std::max(size.y + 2.0 * pad, 1.0));
      return s;
    }
    case ShapeMode::CONVEX_HULL_FROM_SPRITE: {
      if (!d || !d->sprite_frames) return circle(d);
      std::string frame = d->sprite_frames->first_frame(d->default_animation);
      if (frame.empty()) return circle(d);
      auto traced = trace(d, frame);
      return traced ? *traced : circle(d);
    }
    case ShapeMode::MANUAL_CONVEX_POLYGON: {
      if (manual_points.size() < 3) return circle(d);
      // The hull makes the order of the hand-made points irrelevant and drops inner ones, so a
      // dent in the outline is filled. Points all in one line leave two corners and end in the
      // circle.
      auto hull = convex_hull(manual_points);
      if (hull.size() < 3) return circle(d);
      CollisionShapeSpec s;
      s.kind = CollisionShapeSpec::Kind::ConvexPolygon;
      s.points = push_out(hull, pad);
      // A sliver the physics would refuse would leave the fighter without collision.
      if (!engine::convex_polygon_has_area(s.points)) return circle(d);
      return s;
    }
    case ShapeMode::CIRCLE:
    default: return circle(d);
  }
}

// shape_mode is not consulted before tracing, so even a profile set to a circle gets an outline
// here. A degenerate outline gives the circle from trace, not the configured shape; create_shape
// steps in only when there is no frame or no readable image.
CollisionShapeSpec ActorCollisionProfile::create_shape_for_animation(const ActorDefinition* d,
                                                                     engine::StringName anim_name) const {
  if (!d || !d->sprite_frames || !d->sprite_frames->has_animation(anim_name)) return create_shape(d);
  std::string frame = d->sprite_frames->first_frame(anim_name);
  if (frame.empty()) return create_shape(d);
  auto traced = trace(d, frame);
  return traced ? *traced : create_shape(d);
}

std::optional<CollisionShapeSpec> ActorCollisionProfile::trace(const ActorDefinition* d,
                                                               const std::string& image_path) const {
  auto& loader = image_loader();
  if (!loader) return std::nullopt;
  auto img = loader(image_path);
  if (!img || img->width <= 0 || img->height <= 0) return std::nullopt;
  // Only the overall visual scale sizes the outline; per-animation scales do not.
  double scale = (d && d->visual_scale > 0.0 && std::isfinite(d->visual_scale)) ? d->visual_scale : 1.0;
  // However large the image or its scale, the outline stays within a fighter's largest size.
  scale = std::min(scale, 2.0 * ActorDefinition::MAX_LENGTH / std::max(img->width, img->height));
  auto pts = boundary_points(*img, scale);
  if (pts.size() < 3) return circle(d);
  auto hull = convex_hull(pts);
  if (hull.size() < 3) return circle(d);
  CollisionShapeSpec s;
  s.kind = CollisionShapeSpec::Kind::ConvexPolygon;
  // Padding comes first so that the corners are chosen on the final outline. Dropping corners can
  // only shrink it.
  s.points = limit_corners(push_out(hull, std::max(padding, 0.0)), max_hull_points);
  // A few directions on a flat outline may find only its two tips: a line, or
  // a sliver, has no area, and a body without one would not collide at all.
  if (!engine::convex_polygon_has_area(s.points)) return circle(d);
  return s;
}

std::vector<Vec2> ActorCollisionProfile::boundary_points(const AlphaImage& img, double s) const {
  std::vector<Vec2> out;
  const int w = img.width, h = img.height;
  const int k = std::max(sample_step, 1);
  // With a threshold of 0 fully transparent pixels count as solid too, and the outline becomes the
  // whole image.
  const float cut = static_cast<float>(std::clamp(alpha_threshold, 0.0, 1.0));
  const double cx = w / 2.0, cy = h / 2.0;
  // Takes every k-th index plus the last one, so the far edge is not missed: n = 25, k = 10 gives
  // 0, 10, 20, 24, while n = 21 gives 0, 10, 20 without a repeat.
  auto sampled = [k](int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i += k) v.push_back(i);
    if ((n - 1) % k != 0) v.push_back(n - 1);
    return v;
  };
  // Rows are skipped, but a sampled row is scanned pixel by pixel, so its two ends are exact.
  // Points are relative to the image centre: in an image 100 wide at scale 0.5, x = 20 becomes (20
  // - 50) * 0.5 = -15.
  for (int y : sampled(h)) {
    int left = -1, right = -1;
    for (int x = 0; x < w; ++x) {
      if (img.at(x, y) >= cut) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left < 0) continue;
    out.emplace_back((left - cx) * s, (y - cy) * s);
    if (right != left) out.emplace_back((right - cx) * s, (y - cy) * s);
  }
  // The columns catch tops and bottoms that fall between sampled rows. Points found by both passes
  // are harmless, as convex_hull drops duplicates.
  for (int x : sampled(w)) {
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
      if (img.at(x, y) >= cut) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top < 0) continue;
    out.emplace_back((x - cx) * s, (top - cy) * s);
    if (bottom != top) out.emplace_back((x - cx) * s, (bottom - cy) * s);
  }
  return out;
}

// Builds the lower and upper chains over points sorted by x, then y. Popping on a zero turn as
// well removes duplicates and points along an edge. Input without area comes back with fewer than
// three corners, which callers must test for.
std::vector<Vec2> ActorCollisionProfile::convex_hull(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  std::vector<Vec2> lower, upper;
  for (const Vec2& p : pts) {
    while (lower.size() >= 2 && cross(lower[lower.size() - 2], lower.back(), p) <= 0) lower.pop_back();
    lower.push_back(p);
  }
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
    while (upper.size() >= 2 && cross(upper[upper.size() - 2], upper.back(), *it) <= 0) upper.pop_back();
    upper.push_back(*it);
  }
  // Each chain ends on the point where the other begins; without these pops both would appear
  // twice.
  lower.pop_back();
  upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

// Moves each corner straight away from the mean of the corners, so edges move less than the
// amount: a square with corners at ±10 pushed by 4 has its sides about 2.8 further out.
std::vector<Vec2> ActorCollisionProfile::push_out(const std::vector<Vec2>& hull, double amount) {
  if (amount <= 0.0 || hull.empty()) return hull;
  Vec2 c;
  for (const Vec2& p : hull) c += p;
  c /= static_cast<float>(hull.size());
  std::vector<Vec2> out;
  out.reserve(hull.size());
  for (const Vec2& p : hull) {
    Vec2 d = p - c;
    // A corner practically on the centre has no direction to move in and stays.
    if (d.length_squared() <= 0.0001f) {
      out.push_back(p);
    } else {
      out.push_back(p + d.normalized() * amount);
    }
  }
  return out;
}

// Keeps the farthest corner in each of n evenly spread directions. Several directions may pick the
// same corner, so fewer than n can remain; n of zero or less means no limit.
std::vector<Vec2> ActorCollisionProfile::limit_corners(const std::vector<Vec2>& hull, int n) {
  if (n <= 0 || static_cast<int>(hull.size()) <= n) return hull;
  std::vector<bool> keep(hull.size(), false);
  for (int i = 0; i < n; ++i) {
    double a = engine::TAU * i / n;
    Vec2 dir(std::cos(a), std::sin(a));
    size_t best = 0;
    double best_dot = -1e300;
    for (size_t j = 0; j < hull.size(); ++j) {
      double dot = hull[j].dot(dir);
      if (dot > best_dot) {
        best_dot = dot;
        best = j;
      }
    }
    keep[best] = true;
  }
  std::vector<Vec2> out;
  // Collecting by hull index, not by direction, keeps the corners in ring order.
  for (size_t j = 0; j < hull.size(); ++j)
    if (keep[j]) out.push_back(hull[j]);
  return out;
}

}  // namespace game
