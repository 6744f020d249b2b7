/*
 * Keeps the user's changes to fighter numbers as sparse overrides and applies them to copies of
 * the fighter records. Three maps hold base parameters, ability parameters and texture scales
 * under slash-joined keys, and an entry exists just where the value differs from its default.
 * Setters store or erase an entry and may save at once; getters take the override or the given
 * default and clamp it to the limits known for it. `apply_to_definition` runs the same getters
 * over a whole record to build the one used at run time. Loading replaces all three maps, and
 * saving writes them all out together.
 */
#include "game/settings/actor_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "game/settings/settings_io.hpp"
#include "game/settings/sum_group.hpp"

namespace game {

using engine::StringName;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

// Built on the first call and never freed, so references handed out stay valid until the process
// ends.
const ValueList& base_spec_values() {
  static const ValueList* specs = new ValueList{
      ValueMap{{"key", "max_hp"}, {"label", "生命值"}, {"min", 1.0}, {"max", 10000.0}, {"step", 1.0}},
      ValueMap{{"key", "move_speed"}, {"label", "速度"}, {"min", 0.0}, {"max", 1200.0}, {"step", 10.0}},
      ValueMap{{"key", "mass"}, {"label", "质量"}, {"min", 0.1}, {"max", 10.0}, {"step", 0.1}},
  };
  return *specs;
}

// The parsed form of the same list, made once because every base parameter read looks up its
// limits here.
const std::vector<ParameterSpec>& base_specs() {
  static const auto* specs = new std::vector<ParameterSpec>(ParameterSpec::list_from_values(base_spec_values()));
  return *specs;
}

// The result points into `specs`, so it must not outlive that vector; null means the key has no
// declared limits.
const ParameterSpec* find_spec(const std::vector<ParameterSpec>& specs, std::string_view key) {
  for (const ParameterSpec& s : specs)
    if (s.key == key) return &s;
  return nullptr;
}

// Getters and setters must build keys the same way, and these strings are also the keys in the
// settings file: "a" and "mass" give "a/mass". Changing the separator would orphan saved values.
std::string join_key(std::string_view a, std::string_view b) {
  std::string k(a);
  k += '/';
  k += b;
  return k;
}

std::string join_key(std::string_view a, std::string_view b, std::string_view c) {
  return join_key(join_key(a, b), c);
}

const double* find_override(const std::map<std::string, double>& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// True means refused. Without this check NaN or infinity would fail the closeness test in
// `store_override` and be kept as an override.
bool refuse_non_finite(double value, const char* what) {
  if (std::isfinite(value)) return false;
  engine::log_warning(engine::strfmt("ActorSettings: %s is not a finite number; nothing changed", what));
  return true;
}

// A scale (number or 2D vector) times a multiplier, each part kept at 0.001
// or more and, however large the data's numbers, finite. Anything else is
// not a scale: nothing.
std::optional<Value> multiply_scale(const Value& scale, double multiplier) {
  // Example: the vector (2, -1) times 0.5 gives (1, 0.001), since a negative or zero part is
  // raised to the floor.
  multiplier = std::max(multiplier, 0.001);
  if (scale.is_vec2()) {
    engine::Vec2 v = scale.as_vec2();
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return std::nullopt;
    auto axis = [&](float a) {
      // The product is formed in double and clamped before the cast, so a large axis ends at the
      // float maximum instead of overflowing.
      return static_cast<float>(clamp_real(a * multiplier, 0.001, std::numeric_limits<float>::max()));
    };
    return Value(engine::Vec2(axis(v.x), axis(v.y)));
  }
  if (auto d = finite_real(scale)) return Value(clamp_real(*d * multiplier, 0.001, std::numeric_limits<double>::max()));
  return std::nullopt;
}

// Members of a sum group always add up to the group's total, by the same
// routine the parameters panel shows them with; a member missing from the
// data counts as 0.
void normalise_sum_groups(ValueMap& params, const std::vector<ParameterSpec>& specs) {
  for (const sum_group::Group& g : sum_group::groups_of(specs)) {
    std::vector<double> values;
    for (const ParameterSpec* m : g.members) values.push_back(finite_real(params.get(m->key)).value_or(0.0));
    sum_group::normalise(values, g, g.total());
    // `values` was filled in member order, so index i still names the same member when the
    // adjusted numbers are written back.
    for (std::size_t i = 0; i < values.size(); ++i) params.set(g.members[i]->key, values[i]);
  }
}

}  // namespace

ActorSettings::ActorSettings() : Node("ActorSettings") {
  load_settings();
}

const ValueList& ActorSettings::get_parameter_specs() { return base_spec_values(); }

const ValueMap& ActorSettings::get_ability_parameter_specs(const ActorDefinition* record) {
  // One shared empty map stands in for a null record, so the returned reference is valid either
  // way.
  static const ValueMap* empty = new ValueMap();
  return record ? record->ability_parameter_specs : *empty;
}

// --- base parameters ---

double ActorSettings::get_parameter(StringName actor_id, StringName parameter, double default_value) const {
  const double* stored = find_override(parameter_overrides_, join_key(actor_id.str(), parameter.str()));
  double v = stored ? *stored : default_value;
  // The default is clamped as well as the override: a record with a `max_hp` of 12000 and no
  // override reads as 10000. A parameter without a spec is returned as it is.
  if (const ParameterSpec* spec = find_spec(base_specs(), parameter.str())) return clamp_real(v, spec->min, spec->max);
  return v;
}

bool ActorSettings::set_parameter(StringName actor_id, StringName parameter, double value, double default_value,
                                  bool save_immediately) {
  // Returns true although nothing is stored, because no save was attempted and so none failed.
  if (refuse_non_finite(value, "a parameter value")) return true;
  // The value is stored unclamped: a `move_speed` of 5000 is kept as 5000 and reads back as 1200.
  return store_override(parameter_overrides_, join_key(actor_id.str(), parameter.str()), value, default_value,
                        save_immediately);
}

// --- ability parameters ---

double ActorSettings::clamped_ability_value(const ActorDefinition& record, const std::vector<ParameterSpec>& specs,
                                            std::string_view ability, std::string_view parameter,
                                            double default_value) const {
  // Shared by the single getter and the run-time record, so both give the same number before sum
  // groups are adjusted. The caller passes the parsed specs, which lets a loop over many
  // parameters parse them once.
  const double* stored = find_override(ability_overrides_, join_key(record.id.str(), ability, parameter));
  double v = stored ? *stored : default_value;
  if (const ParameterSpec* spec = find_spec(specs, parameter)) return clamp_real(v, spec->min, spec->max);
  return v;
}

double ActorSettings::get_ability_parameter(const ActorDefinition* record, StringName ability, StringName parameter,
                                            double default_value) const {
  // Without a record there are no specs to clamp by, so the default comes back untouched.
  if (!record) return default_value;
  auto specs = ParameterSpec::list_from_values(record->get_ability_parameter_specs(ability));
  return clamped_ability_value(*record, specs, ability.str(), parameter.str(), default_value);
}

bool ActorSettings::set_ability_parameter(StringName actor_id, StringName ability, StringName parameter, double value,
                                          double default_value, bool save_immediately) {
  if (refuse_non_finite(value, "an ability parameter value")) return true;
  return store_override(ability_overrides_, join_key(actor_id.str(), ability.str(), parameter.str()), value,
                        default_value, save_immediately);
}

// --- texture scales ---

double ActorSettings::get_texture_scale_multiplier(StringName actor_id, StringName animation) const {
  const double* stored = find_override(texture_overrides_, join_key(actor_id.str(), animation.str()));
  return clamp_real(stored ? *stored : DEFAULT_TEXTURE_SCALE_MULTIPLIER, TEXTURE_SCALE_MIN, TEXTURE_SCALE_MAX);
}

bool ActorSettings::set_texture_scale_multiplier(StringName actor_id, StringName animation, double value,
                                                 bool save_immediately) {
  if (refuse_non_finite(value, "a texture scale")) return true;
  // Clamped before storing, unlike the parameters, so the comparison with the default multiplier
  // sees the value that will be used.
  return store_override(texture_overrides_, join_key(actor_id.str(), animation.str()),
                        clamp_real(value, TEXTURE_SCALE_MIN, TEXTURE_SCALE_MAX), DEFAULT_TEXTURE_SCALE_MULTIPLIER,
                        save_immediately);
}

bool ActorSettings::store_override(OverrideMap& map, const std::string& key, double value, double default_value,
                                   bool save_immediately) {
  // Returning to the default erases the entry instead of storing a copy of it, so the fighter
  // follows its record again if the record's number later changes.
  if (std::abs(value - default_value) <= DEFAULT_EPSILON) {
    map.erase(key);
  } else {
    map[key] = value;
  }
  // False means a failed save; the map has changed by then in either case.
  return save_immediately ? save_settings() : true;
}

// --- runtime records ---

ActorDefinitionPtr ActorSettings::apply_to_definition(const ConstActorDefinitionPtr& record) const {
  if (!record) return nullptr;
  return apply_to_definition(*record);
}

ActorDefinitionPtr ActorSettings::apply_to_definition(const ActorDefinition& record) const {
  // The copy's maps and lists are its own (values copy deeply); the frame set
  // and collision profile are shared and never written.
  auto copy = std::make_shared<ActorDefinition>(record);
  // The record's own number is passed as the default, so a fighter without overrides keeps its
  // data, within the spec's limits.
  copy->max_hp = get_parameter(record.id, "max_hp", record.max_hp);
  copy->move_speed = get_parameter(record.id, "move_speed", record.move_speed);
  copy->mass = get_parameter(record.id, "mass", record.mass);
  copy->ability_parameters = runtime_ability_parameters(record);
  copy->animation_scales = runtime_animation_scales(record);
  return copy;
}

ValueMap ActorSettings::runtime_ability_parameters(const ActorDefinition& record) const {
  // Starts from the record's values, so abilities without specs pass through unchanged.
  ValueMap out = record.ability_parameters;
  for (const auto& entry : record.ability_parameter_specs) {
    const std::string& ability = entry.first;
    auto specs = ParameterSpec::list_from_values(record.get_ability_parameter_specs(ability));
    ValueMap params;
    // Keeps entries that no spec describes; an ability whose value is missing or not a map starts
    // empty.
    if (const Value* current = out.find(ability); current && current->is_map()) params = current->as_map();
    for (const ParameterSpec& spec : specs) {
      // A missing or non-numeric value counts as 0 and is then clamped: with a minimum of 5 and no
      // override it becomes 5.
      double own = finite_real(record.get_ability_parameter(ability, spec.key, Value())).value_or(0.0);
      params.set(spec.key, clamped_ability_value(record, specs, ability, spec.key, own));
    }
    // Must follow the loop, since overrides and clamping of single members can move a group away
    // from its total.
    normalise_sum_groups(params, specs);
    out.set(ability, Value(std::move(params)));
  }
  return out;
}

ValueMap ActorSettings::runtime_animation_scales(const ActorDefinition& record) const {
  ValueMap out;
  // Covers animations that have a scale but are not in the frame set; the user's multiplier is not
  // applied to these.
  for (const auto& [name, scale] : record.animation_scales) {
    // A value that is no usable scale is dropped: the visual scale stands in for it.
    if (auto v = multiply_scale(scale, 1.0)) out.set(name, *v);
  }
  if (!record.sprite_frames) return out;
  // Forced finite so that the fallback below always has a usable number.
  double visual = std::isfinite(record.visual_scale) ? record.visual_scale : 1.0;
  for (StringName animation : record.sprite_frames->order) {
    double multiplier = get_texture_scale_multiplier(record.id, animation);
    std::optional<Value> scaled;
    // Reads the base from the record, not from `out`, where the value has already been through the
    // floor and limits once.
    if (const Value* base = record.animation_scales.find(animation.str())) scaled = multiply_scale(*base, multiplier);
    if (!scaled) scaled = multiply_scale(Value(visual), multiplier);
    // `scaled` holds a value by now: either the animation's own scale was usable or the finite
    // visual scale took its place.
    out.set(animation.str(), *scaled);
  }
  return out;
}

// --- file ---

void ActorSettings::load_settings() {
  // Cleared before reading, so a file that cannot be read leaves no overrides and every getter
  // falls back to its default.
  parameter_overrides_.clear();
  ability_overrides_.clear();
  texture_overrides_.clear();
  engine::SettingsFile file;
  // The outcome is kept because `save_settings` passes it to the writer later.
  file_read_ = read_user_settings(file, FILE_NAME);
  if (file_read_ != UserFileRead::Read) return;
  auto read_section = [&](const char* section, OverrideMap& into, bool clamp_texture) {
    for (const std::string& key : file.get_section_keys(section)) {
      std::optional<double> v = read_settings_number(file, section, key, "ActorSettings");
      // One unusable entry is skipped without losing the rest of the section.
      if (!v) continue;
      // Parameters go in as read and are clamped by their getters; the limits for abilities live
      // in the fighter records, which are not at hand here.
      into[key] = clamp_texture ? clamp_real(*v, TEXTURE_SCALE_MIN, TEXTURE_SCALE_MAX) : *v;
    }
  };
  read_section(SECTION_PARAMETERS, parameter_overrides_, false);
  read_section(SECTION_ABILITY_PARAMETERS, ability_overrides_, false);
  read_section(SECTION_TEXTURE_SCALES, texture_overrides_, true);
}

bool ActorSettings::save_settings() const {
  // Starts from an empty file object and fills it from the maps alone, so an erased override
  // disappears from what is written, and so does an entry skipped while loading.
  engine::SettingsFile file;
  auto write_section = [&](const char* section, const OverrideMap& from) {
    for (const auto& [key, value] : from) file.set_value(section, key, value);
  };
  write_section(SECTION_PARAMETERS, parameter_overrides_);
  write_section(SECTION_ABILITY_PARAMETERS, ability_overrides_);
  write_section(SECTION_TEXTURE_SCALES, texture_overrides_);
  return write_user_settings(file, FILE_NAME, file_read_, "ActorSettings");
}

}  // namespace game
