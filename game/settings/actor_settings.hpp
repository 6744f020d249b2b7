#pragma once
// The viewer's per-fighter overrides of hit points, move speed, mass, ability
// parameters and image sizes, kept in "actor_settings.cfg" in the per-user
// data folder and applied to a fresh copy of a fighter's record whenever a
// fighter is created.
//
// A global service: start-up makes one under the tree's root and it lives for
// the whole run; it reads its file when created. Parameter and ability
// overrides are stored as given and clamped when read, so a later change of a
// spec's range takes effect on old overrides; texture multipliers are clamped
// on the way in too. A value within DEFAULT_EPSILON of its default is not
// stored at all.
#include <map>
#include <string>

#include "engine/core/node.hpp"
#include "game/core/global_service.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/settings/parameter_spec.hpp"
#include "game/settings/settings_io.hpp"

namespace game {

class ActorSettings : public engine::Node {
 public:
  static constexpr const char* FILE_NAME = "actor_settings.cfg";
  static constexpr const char* SECTION_PARAMETERS = "actor_parameters";
  static constexpr const char* SECTION_ABILITY_PARAMETERS = "ability_parameters";
  static constexpr const char* SECTION_TEXTURE_SCALES = "texture_scales";

  static constexpr double DEFAULT_EPSILON = 0.001;
  static constexpr double DEFAULT_TEXTURE_SCALE_MULTIPLIER = 1.0;
  static constexpr double TEXTURE_SCALE_MIN = 0.1;
  static constexpr double TEXTURE_SCALE_MAX = 3.0;
  static constexpr double TEXTURE_SCALE_STEP = 0.05;
  static constexpr double DEFAULT_SUM_TOTAL = 100.0;

  // Reads the file of the per-user data folder as it stands now.
  ActorSettings();
  // The store made last and still alive; nullptr before start-up made one.
  static ActorSettings* instance() { return ServiceSlot<ActorSettings>::get(); }

  // A new runtime record: the source's base values, ability parameters and
  // animation scales with the overrides applied and clamped to their specs.
  // Always a fresh copy, never the source itself (fighters change their copy
  // during a battle); frame set, collision profile and the like stay shared,
  // read-only. Nullptr for no record.
  ActorDefinitionPtr apply_to_definition(const ConstActorDefinitionPtr& record) const;
  ActorDefinitionPtr apply_to_definition(const ActorDefinition& record) const;

  // The specs of max_hp, move_speed and mass, in that order, as data maps.
  static const engine::ValueList& get_parameter_specs();
  // The record's own ability specs; an empty map without a record.
  static const engine::ValueMap& get_ability_parameter_specs(const ActorDefinition* record);

  // The override, else the default; clamped to the base spec of that name when there is one.
  double get_parameter(engine::StringName actor_id, engine::StringName parameter, double default_value) const;
  // Setters answer false only when the save they were asked for failed. A
  // value that is not a finite number is refused (logged) and changes nothing.
  bool set_parameter(engine::StringName actor_id, engine::StringName parameter, double value, double default_value,
                     bool save_immediately = true);

  // Without a record: the default. Else the override under the record's id,
  // else the default, clamped to the ability's first spec of that key (unclamped without one).
  double get_ability_parameter(const ActorDefinition* record, engine::StringName ability, engine::StringName parameter,
                               double default_value) const;
  bool set_ability_parameter(engine::StringName actor_id, engine::StringName ability, engine::StringName parameter,
                             double value, double default_value, bool save_immediately = true);

  double get_texture_scale_multiplier(engine::StringName actor_id, engine::StringName animation) const;
  bool set_texture_scale_multiplier(engine::StringName actor_id, engine::StringName animation, double value,
                                    bool save_immediately = true);
  static double get_texture_scale_min_percent() { return TEXTURE_SCALE_MIN * 100.0; }
  static double get_texture_scale_max_percent() { return TEXTURE_SCALE_MAX * 100.0; }
  static double get_texture_scale_step_percent() { return TEXTURE_SCALE_STEP * 100.0; }

  // Drops every override, unsaved ones included, and reads the file again
  // (at most MAX_USER_SETTINGS_BYTES of it).
  void load_settings();
  // Rewrites the file from memory; false when the write failed (the old file is then kept whole)
  // or was refused: a file that was there but could not be read at the last load is never written over.
  bool save_settings() const;

 private:
  using OverrideMap = std::map<std::string, double>;
  double clamped_ability_value(const ActorDefinition& record, const std::vector<ParameterSpec>& specs,
                               std::string_view ability, std::string_view parameter, double default_value) const;
  engine::ValueMap runtime_ability_parameters(const ActorDefinition& record) const;
  engine::ValueMap runtime_animation_scales(const ActorDefinition& record) const;
  bool store_override(OverrideMap& map, const std::string& key, double value, double default_value,
                      bool save_immediately);

  OverrideMap parameter_overrides_;
  OverrideMap ability_overrides_;
  OverrideMap texture_overrides_;
  // How the file stood at the last load: one that could not be read is never written over.
  UserFileRead file_read_ = UserFileRead::Missing;
  ServiceSlot<ActorSettings> slot_{this};
};

}  // namespace game
