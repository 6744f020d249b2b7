#pragma once
// A fighter's data record. Loaded records are shared and never changed; each
// fighter owns a runtime copy (with the user's overrides applied) that its
// components share and may change during a battle.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"

namespace game {

using engine::StringName;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using engine::Vec2;

class ActorCollisionProfile;

// One named animation: frame image paths (without extension), frames per second, looping.
struct FrameAnimation {
  std::vector<std::string> frames;
  double speed = 5.0;
  bool loop = true;
};

// The fighter's animated frame set, shared read-only between copies.
struct FrameSet {
  std::map<StringName, FrameAnimation> animations;
  std::vector<StringName> order;  // animations in data order

  bool has_animation(StringName name) const { return animations.count(name) > 0; }
  const FrameAnimation* get(StringName name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
  }
  // Frame 0 of the animation, or empty.
  std::string first_frame(StringName name) const {
    const FrameAnimation* a = get(name);
    return (a && !a->frames.empty()) ? a->frames.front() : std::string();
  }
};

class ActorDefinition {
 public:
  // What a fighter record may ask of the arena and the physics: a length (a
  // radius, a size, an offset, a corner) of at most MAX_LENGTH px either way,
  // and image scales within [MIN_SCALE, MAX_SCALE]. The loader logs a field
  // beyond them and keeps its default.
  static constexpr double MAX_LENGTH = 1000.0;
  static constexpr double MIN_SCALE = 0.01;
  static constexpr double MAX_SCALE = 10.0;

  StringName id;
  // Where the record was read from, for log lines; empty for records made in code.
  std::string origin;
  std::string display_name;
  double max_hp = 100.0;
  double mass = 1.0;
  double body_radius = 32.0;
  std::shared_ptr<const ActorCollisionProfile> collision_profile;
  double move_speed = 300.0;
  double visual_scale = 1.0;
  // Animation name -> a number or a 2D vector.
  ValueMap animation_scales;
  std::shared_ptr<const FrameSet> sprite_frames;
  StringName default_animation = "idle";
  std::vector<std::string> controller_scripts;
  std::vector<std::string> ability_scripts;
  // Ability node name -> map of field name -> value.
  ValueMap ability_parameters;
  // Ability node name -> list of spec maps.
  ValueMap ability_parameter_specs;
  // Audio key -> sound path (without extension).
  std::map<StringName, std::string> audio_library;

  Vec2 get_animation_scale_vector(StringName animation) const;
  double get_animation_scale(StringName animation) const;
  // An empty map when the ability has none or its stored value is not a map.
  const ValueMap& get_ability_parameters(StringName ability_key) const;
  Value get_ability_parameter(StringName ability_key, StringName parameter_key, const Value& default_value = 0.0) const;
  // An empty list when the ability has no specs or the stored value is not a list.
  const ValueList& get_ability_parameter_specs(StringName ability_key) const;
  // Frame 0 of the default animation, else of the first animation; empty when none.
  std::string portrait_frame() const;
};

using ActorDefinitionPtr = std::shared_ptr<ActorDefinition>;
using ConstActorDefinitionPtr = std::shared_ptr<const ActorDefinition>;

// A figure worked out from a fighter record (a picture's height, say) that a
// bar asks for every tick: measured again only when the record is another one.
class DefinitionFigure {
 public:
  template <typename Measure>
  double get(const ActorDefinitionPtr& definition, Measure&& measure) {
    if (!definition) return measure();
    if (definition != definition_) {
      value_ = measure();
      definition_ = definition;  // held, so its address names this record while remembered
    }
    return value_;
  }

 private:
  ActorDefinitionPtr definition_;
  double value_ = 0.0;
};

// Reads a fighter data file (JSON). Bad fields are logged with the file and the
// field name and keep their defaults; nullptr when the file is missing or does
// not parse as a JSON object.
ActorDefinitionPtr load_actor_definition_file(const std::string& res_path);
// The same from JSON text; `origin` names the source in log lines.
ActorDefinitionPtr parse_actor_definition(const std::string& json_text, const std::string& origin);

}  // namespace game
