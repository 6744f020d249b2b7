/*
 * Builds a fighter record from JSON text and answers lookups on it, such as animation scales,
 * ability parameters and the portrait. A file's text goes to the parser, which wraps the root
 * object in a Reader and passes that to the helpers for frames and collision profile. Only
 * unreadable text, or text that is no JSON object, fails as a whole with nullptr. A bad field
 * leaves its default in place, so one mistake does not cost the whole fighter.
 */
#include "game/fighter/actor_definition.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/json_value.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "game/fighter/actor_collision_profile.hpp"

namespace game {

namespace {
// Deliberately never freed: the lookups return references to it, and these stay valid even while
// other statics are destroyed at exit.
const ValueMap& empty_map() {
  static const ValueMap* m = new ValueMap();
  return *m;
}
const ValueList& empty_list() {
  static const ValueList* l = new ValueList();
  return *l;
}
}  // namespace

// An animation's own entry replaces visual_scale and is not multiplied with it: visual_scale 2
// with an entry of 1.5 gives (1.5, 1.5). The floor of 0.001 keeps a zero or negative scale from
// collapsing or mirroring the picture.
Vec2 ActorDefinition::get_animation_scale_vector(StringName animation) const {
  if (const Value* entry = animation_scales.find(animation.str())) {
    if (entry->is_vec2()) {
      Vec2 v = entry->as_vec2();
      return Vec2(std::max(v.x, 0.001f), std::max(v.y, 0.001f));
    }
    if (entry->is_number()) {
      double s = std::max(entry->as_real(), 0.001);
      return Vec2(s, s);
    }
  }
  double s = std::max(visual_scale, 0.001);
  return Vec2(s, s);
}

// Reduces an uneven scale to its larger axis: (0.5, 2) gives 2.
double ActorDefinition::get_animation_scale(StringName animation) const {
  Vec2 v = get_animation_scale_vector(animation);
  return std::max(v.x, v.y);
}

// The reference points into this definition, or to the shared empty map when the key is missing or
// not a map. It must not outlive the definition.
const ValueMap& ActorDefinition::get_ability_parameters(StringName ability_key) const {
  const Value* v = ability_parameters.find(ability_key.str());
  if (!v || !v->is_map()) return empty_map();
  return v->as_map();
}

// The default stands in only for a missing key; a value of an unexpected kind is returned as
// stored, so the caller has to check it.
Value ActorDefinition::get_ability_parameter(StringName ability_key, StringName parameter_key,
                                             const Value& default_value) const {
  const ValueMap& params = get_ability_parameters(ability_key);
  const Value* v = params.find(parameter_key.str());
  return v ? *v : default_value;
}

const ValueList& ActorDefinition::get_ability_parameter_specs(StringName ability_key) const {
  const Value* v = ability_parameter_specs.find(ability_key.str());
  if (!v || !v->is_list()) return empty_list();
  return v->as_list();
}

std::string ActorDefinition::portrait_frame() const {
  if (!sprite_frames) return {};
  std::string f = sprite_frames->first_frame(default_animation);
  if (!f.empty()) return f;
  // Follows the sequence in which read_frames met the animations, and skips those without frames.
  for (StringName name : sprite_frames->order) {
    f = sprite_frames->first_frame(name);
    if (!f.empty()) return f;
  }
  return {};
}

// --- loading ---

namespace {

// Both ends count as inside; NaN and infinities are outside whatever the bounds.
bool in_range(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Reads single fields of the root object. A missing or unsuitable field leaves `out` untouched, so
// whatever the caller put there beforehand is the default. It holds references only: the root and
// the origin must outlive it.
struct Reader {
  const ValueMap& root;
  const std::string& origin;

  void bad(const char* field, const char* expected) const {
    engine::log_warning(engine::strfmt("ActorDefinition: %s: field \"%s\" is not %s; using its default", origin.c_str(),
                                       field, expected));
  }
  // An explicit null counts as absent and is therefore not logged.
  const Value* get(const char* field) const {
    const Value* v = root.find(field);
    return (v && !v->is_nil()) ? v : nullptr;
  }
  // Checks finiteness only; a field with limits goes through bounded.
  void real(const char* field, double& out) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_number() || !std::isfinite(v->as_real())) return bad(field, "a finite number");
    out = v->as_real();
  }
  // A finite number within [lo, hi].
  void bounded(const char* field, double& out, double lo, double hi, const char* expected) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_number() || !in_range(v->as_real(), lo, hi)) return bad(field, expected);
    out = v->as_real();
  }
  void text(const char* field, std::string& out) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_text()) return bad(field, "a text");
    out = v->as_string();
  }
  void name(const char* field, StringName& out) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_text()) return bad(field, "a text");
    out = v->as_name();
  }
  void map(const char* field, ValueMap& out) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_map()) return bad(field, "an object");
    out = v->as_map();
  }
  void text_list(const char* field, std::vector<std::string>& out) const {
    const Value* v = get(field);
    if (!v) return;
    if (!v->is_list()) return bad(field, "a list of texts");
    // Entries are judged one by one, so a bad one costs only itself, and the good ones are
    // appended in file order.
    for (const Value& e : v->as_list()) {
      if (e.is_text()) {
        out.push_back(e.as_string());
      } else {
        engine::log_warning(
            engine::strfmt("ActorDefinition: %s: an entry of \"%s\" is not a text; skipped", origin.c_str(), field));
      }
    }
  }
};

constexpr const char* kLengthExpected = "a finite length of at most 1000 px either way";
constexpr const char* kScaleExpected = "a finite scale from 0.01 to 10";
constexpr const char* kVectorExpected = "a vector [x, y] or {\"x\", \"y\"} of lengths of at most 1000 px either way";

// A 2D vector in either form ([x, y] or {"x": .., "y": ..}); nothing unless
// both parts lie within [lo, hi]. The object form arrives as floats, so a part
// beyond a float's range is already infinite there and fails the same test.
std::optional<Vec2> vec2_within(const Value& v, double lo, double hi) {
  double x = 0.0, y = 0.0;
  if (v.is_vec2()) {
    x = v.as_vec2().x;
    y = v.as_vec2().y;
    // The bounds as floats too, so that {"x": 0.01} is not just below 0.01.
    lo = static_cast<float>(lo);
    hi = static_cast<float>(hi);
  } else if (const ValueList& l = v.as_list(); v.is_list() && l.size() == 2 && l[0].is_number() && l[1].is_number()) {
    // The list form keeps its double values and is tested against the exact bounds; the result is
    // narrowed only after the test.
    x = l[0].as_real();
    y = l[1].as_real();
  } else {
    return std::nullopt;
  }
  if (!in_range(x, lo, hi) || !in_range(y, lo, hi)) return std::nullopt;
  return Vec2(x, y);
}

// A present vector field that is out of bounds is logged and keeps its default.
Vec2 read_length_vec2(const Reader& r, const ValueMap& m, const char* key, Vec2 fallback) {
  const Value& v = m.get(key);
  if (v.is_nil()) return fallback;
  if (auto out = vec2_within(v, -ActorDefinition::MAX_LENGTH, ActorDefinition::MAX_LENGTH)) return *out;
  r.bad((std::string("collision_profile.") + key).c_str(), kVectorExpected);
  return fallback;
}

// An animation's scale, a number or a vector in either form; nothing when it is out of bounds.
std::optional<Value> read_scale(const Value& v) {
  // A number stays a number, while both vector forms leave as a Vec2 value.
  // get_animation_scale_vector relies on this, as it knows only those two kinds and would ignore a
  // list.
  if (v.is_number()) {
    if (!in_range(v.as_real(), ActorDefinition::MIN_SCALE, ActorDefinition::MAX_SCALE)) return std::nullopt;
    return v;
  }
  if (auto s = vec2_within(v, ActorDefinition::MIN_SCALE, ActorDefinition::MAX_SCALE)) return Value(*s);
  return std::nullopt;
}

// Numbers inside nested maps must be finite too: non-finite ones count as absent.
void drop_non_finite(ValueMap& m) {
  // Keys are collected first and erased after the loop, because erasing from the map during the
  // walk would disturb the iteration.
  std::vector<std::string> drop;
  for (auto& [k, v] : m) {
    if (v.is_real() && !std::isfinite(v.as_real())) drop.push_back(k);
    if (ValueMap* inner = v.map_ptr()) drop_non_finite(*inner);
  }
  for (const auto& k : drop) m.erase(k);
}

// An animation is either a bare frame list or an object with "frames" and optional "speed" and
// "loop"; the bare form keeps the default speed and loop. Returns nullptr when the field is absent
// or no object, which the users of sprite_frames test for.
std::shared_ptr<const FrameSet> read_frames(const Reader& r) {
  const Value* v = r.get("sprite_frames");
  if (!v) return nullptr;
  if (!v->is_map()) {
    r.bad("sprite_frames", "an object of animations");
    return nullptr;
  }
  auto set = std::make_shared<FrameSet>();
  for (const auto& [anim, spec] : v->as_map()) {
    FrameAnimation a;
    const ValueList* frames = nullptr;
    if (spec.is_list()) {
      frames = &spec.as_list();
    } else if (spec.is_map()) {
      const ValueMap& m = spec.as_map();
      frames = m.get("frames").is_list() ? &m.get("frames").as_list() : nullptr;
      double speed = m.get("speed").as_real(a.speed);
      // Zero is accepted as a speed; a negative or non-finite one keeps the default.
      if (std::isfinite(speed) && speed >= 0.0) a.speed = speed;
      if (m.get("loop").is_bool()) a.loop = m.get("loop").as_bool();
    }
    if (!frames) {
      engine::log_warning(engine::strfmt("ActorDefinition: %s: animation \"%s\" of \"sprite_frames\" has no frame list",
                                         r.origin.c_str(), anim.c_str()));
      // Skipped before either container is touched, so `animations` and `order` keep naming the
      // same set.
      continue;
    }
    // Entries that are not texts are passed over. If none is left the animation still exists, with
    // an empty frame list.
    for (const Value& f : *frames)
      if (f.is_text()) a.frames.push_back(f.as_string());
    StringName key(anim);
    set->animations[key] = std::move(a);
    set->order.push_back(key);
  }
  return set;
}

std::shared_ptr<const ActorCollisionProfile> read_profile(const Reader& r) {
  const Value* v = r.get("collision_profile");
  if (!v) return nullptr;
  if (!v->is_map()) {
    r.bad("collision_profile", "an object");
    return nullptr;
  }
  const ValueMap& m = v->as_map();
  auto p = std::make_shared<ActorCollisionProfile>();
  // Lower-casing lets "Capsule" match as well as "capsule"; a profile without a mode is a circle.
  std::string mode = m.get("shape_mode").as_string("circle");
  std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return std::tolower(c); });
  using SM = ActorCollisionProfile::ShapeMode;
  if (mode == "capsule") p->shape_mode = SM::CAPSULE;
  else if (mode == "rectangle") p->shape_mode = SM::RECTANGLE;
  else if (mode == "convex_hull_from_sprite") p->shape_mode = SM::CONVEX_HULL_FROM_SPRITE;
  else if (mode == "manual_convex_polygon") p->shape_mode = SM::MANUAL_CONVEX_POLYGON;
  else p->shape_mode = SM::CIRCLE;
  // An unknown name also ends as CIRCLE, so the text has to be compared to tell it from a circle
  // that was asked for.
  if (p->shape_mode == SM::CIRCLE && mode != "circle") {
    engine::log_warning(engine::strfmt("ActorDefinition: %s: field \"collision_profile.shape_mode\" \"%s\" is no shape; "
                                       "using a circle", r.origin.c_str(), mode.c_str()));
  }
  // A present field of the wrong kind is named in the log and keeps its default.
  auto wrong = [&](const char* k, bool ok) {
    // An absent field is not wrong, so a profile may leave out what it does not need without a log
    // line.
    if (ok || m.get(k).is_nil()) return false;
    r.bad((std::string("collision_profile.") + k).c_str(), "a finite number");
    return true;
  };
  auto num = [&](const char* k, double& out) {
    if (wrong(k, m.get(k).is_number() && std::isfinite(m.get(k).as_real()))) return;
    double d = m.get(k).as_real(out);
    if (std::isfinite(d)) out = d;
  };
  // Negative lengths within the bound pass; create_shape treats a radius or height that is not
  // above zero as unset.
  auto length = [&](const char* k, double& out) {
    const Value& v = m.get(k);
    if (v.is_nil()) return;
    if (!v.is_number() ||
        !in_range(v.as_real(), -ActorDefinition::MAX_LENGTH, ActorDefinition::MAX_LENGTH)) {
      r.bad((std::string("collision_profile.") + k).c_str(), kLengthExpected);
      return;
    }
    out = v.as_real();
  };
  // These two calls only log. The values are read further down, where as_int is given the current
  // default.
  wrong("sample_step", m.get("sample_step").is_number());
  wrong("max_hull_points", m.get("max_hull_points").is_number());
  num("padding", p->padding);
  length("circle_radius", p->circle_radius);
  length("capsule_radius", p->capsule_radius);
  length("capsule_height", p->capsule_height);
  num("alpha_threshold", p->alpha_threshold);
  // Brought into range without a log line: -5 becomes 0 and 300 becomes 256.
  p->padding = std::clamp(p->padding, 0.0, 256.0);
  p->shape_offset = read_length_vec2(r, m, "shape_offset", p->shape_offset);
  p->rectangle_size = read_length_vec2(r, m, "rectangle_size", p->rectangle_size);
  // The clamp works on 64 bits before the narrowing, so 5000000000 becomes 64 instead of wrapping.
  // The lower bound of 1 keeps the sampling loop of boundary_points advancing.
  p->sample_step = static_cast<int>(std::clamp<std::int64_t>(m.get("sample_step").as_int(p->sample_step), 1, 64));
  // Three is the fewest corners that can enclose an area.
  p->max_hull_points = static_cast<int>(std::clamp<std::int64_t>(m.get("max_hull_points").as_int(p->max_hull_points), 3, 64));
  // One corner out of bounds spoils the outline: the field keeps its default (none).
  for (const Value& pt : m.get("manual_points").as_list()) {
    auto corner = vec2_within(pt, -ActorDefinition::MAX_LENGTH, ActorDefinition::MAX_LENGTH);
    if (!corner) {
      r.bad("collision_profile.manual_points", "a list of corners of at most 1000 px either way");
      // Also discards the corners already taken. With none left, the manual mode gives the circle.
      p->manual_points.clear();
      break;
    }
    p->manual_points.push_back(*corner);
  }
  return p;
}

}  // namespace

// `origin` names the source in log lines and is kept in the record; it is not opened here.
ActorDefinitionPtr parse_actor_definition(const std::string& json_text, const std::string& origin) {
  std::string error;
  auto parsed = engine::parse_json_text(json_text, &error);
  if (!parsed) {
    engine::log_warning(engine::strfmt("ActorDefinition: %s does not parse: %s", origin.c_str(), error.c_str()));
    return nullptr;
  }
  if (!parsed->is_map()) {
    engine::log_warning(engine::strfmt("ActorDefinition: %s is not a fighter record (no JSON object)", origin.c_str()));
    return nullptr;
  }
  // Refers into `parsed`, which has to stay alive until the last field is read.
  const ValueMap& root = parsed->as_map();
  Reader r{root, origin};
  auto d = std::make_shared<ActorDefinition>();
  d->origin = origin;
  r.name("id", d->id);
  r.text("display_name", d->display_name);
  r.real("max_hp", d->max_hp);
  r.real("mass", d->mass);
  // A negative radius within the bound is kept as it is; the collision profile raises it to 1 when
  // it builds a shape.
  r.bounded("body_radius", d->body_radius, -ActorDefinition::MAX_LENGTH, ActorDefinition::MAX_LENGTH, kLengthExpected);
  d->collision_profile = read_profile(r);
  r.real("move_speed", d->move_speed);
  r.bounded("visual_scale", d->visual_scale, ActorDefinition::MIN_SCALE, ActorDefinition::MAX_SCALE, kScaleExpected);
  r.map("animation_scales", d->animation_scales);
  {
    // A scale out of bounds is dropped (logged): the visual scale stands in for it.
    ValueMap scales;
    // Accepted entries go into a fresh map, which then replaces the old one, so nothing is erased
    // during the walk.
    for (const auto& [anim, v] : d->animation_scales) {
      if (auto s = read_scale(v)) {
        scales.set(anim, *s);
      } else {
        r.bad(("animation_scales." + anim).c_str(), kScaleExpected);
      }
    }
    d->animation_scales = std::move(scales);
  }
  d->sprite_frames = read_frames(r);
  r.name("default_animation", d->default_animation);
  // Covers a missing field and an empty text alike, since the portrait and the traced outline look
  // their first frame up by this name.
  if (d->default_animation.empty()) d->default_animation = "idle";
  r.text_list("controller_scripts", d->controller_scripts);
  r.text_list("ability_scripts", d->ability_scripts);
  r.map("ability_parameters", d->ability_parameters);
  // Has to follow the read above, as it cleans the record's own copy. A dropped parameter then
  // counts as missing, and get_ability_parameter returns the caller's default for it.
  drop_non_finite(d->ability_parameters);
  r.map("ability_parameter_specs", d->ability_parameter_specs);
  if (const Value* audio = r.get("audio_library")) {
    if (!audio->is_map()) {
      r.bad("audio_library", "an object of sound paths");
    } else {
      for (const auto& [key, path] : audio->as_map()) {
        // An entry whose path is not a text is left out without a log line; the other sounds are
        // still taken.
        if (path.is_text()) d->audio_library[StringName(key)] = path.as_string();
      }
    }
  }
  return d;
}

// A file that cannot be read gives nullptr with no message from here, while text that does not
// parse is logged under this path.
ActorDefinitionPtr load_actor_definition_file(const std::string& res_path) {
  auto text = engine::read_text_resource(res_path, {".json"});
  if (!text) return nullptr;
  return parse_actor_definition(*text, res_path);
}

}  // namespace game
