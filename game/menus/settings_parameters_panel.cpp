/*
 * Fills one scrolling list with editable rows for a fighter: base stats, ability numbers and image
 * sizes. Each row starts from the value ActorSettings holds, or from the fighter's own data when
 * there is no store, and its handler writes to ActorSettings and then emits `settings_changed`.
 * Plain numbers go through `add_resettable_row`, on/off values through `add_switch_row`, and
 * linked numbers through `add_sum_group`, where one edit rewrites the whole group. Handlers keep
 * `this` and, for groups, a raw pointer into `groups_`, so rows and groups must be dropped
 * together, as `display_actor` does.
 */
#include "game/menus/settings_parameters_panel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/settings_io.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

namespace game {

namespace {

// Base, ability and image-size rows share one map, so the section goes in front: "base/max_hp",
// "texture/<animation>" or "<ability>/<key>". Lookups must build the key with this same function.
std::string row_key(std::string_view a, std::string_view b) {
  std::string k(a);
  k += '/';
  k += b;
  return k;
}

// The sum written as a whole number when it is within the epsilon of one.
std::string total_text(double sum) {
  // A sum of 100 gives "合计 100%": the number is formatted first, then placed in TOTAL_FORMAT,
  // whose doubled percent sign prints as one. The epsilon hides the tiny remainders that adding
  // doubles leaves behind.
  double whole = std::round(sum);
  std::string number = std::abs(sum - whole) <= sum_group::SUM_EPSILON ? engine::strfmt("%.0f", whole)
                                                                         : engine::strfmt("%.1f", sum);
  return engine::strfmt(SettingsActorParametersPanel::TOTAL_FORMAT, number.c_str());
}

// The value is clamped here for display only. With a range of 0 to 50, a stored 80 is shown as 50,
// and the store keeps 80 until the row is edited or reset.
settings_rows::RowSpec row_spec(const ParameterSpec& spec, const std::string& label, double value) {
  settings_rows::RowSpec r;
  r.label = label;
  r.min = spec.min;
  r.max = spec.max;
  // A negative step from the data is turned into 0 before it reaches the controls.
  r.step = std::max(spec.step, 0.0);
  r.value = clamp_real(value, spec.min, spec.max);
  r.button_text = SettingsActorParametersPanel::RESET_TEXT;
  return r;
}

}  // namespace

// `defaults`, `rows` and `group.members` are parallel: index i means the same member in all three,
// and `change_group_member` relies on it. The members are pointers into a list kept in
// `spec_lists_`, so this struct must not be used after that list is gone.
struct SettingsActorParametersPanel::SumGroupRows {
  std::string ability;
  sum_group::Group group;
  double total = 0.0;
  std::vector<double> defaults;
  std::vector<settings_rows::SliderRow> rows;
  engine::Weak<engine::Label> total_label;

  // The controls themselves hold the group's current values; there is no second copy to keep in
  // step.
  std::vector<double> shown() const {
    std::vector<double> out;
    for (const settings_rows::SliderRow& r : rows) out.push_back(r.value());
    return out;
  }
  void show_total() const {
    double sum = 0.0;
    for (double v : shown()) sum += v;
    if (engine::Label* l = total_label.get()) l->set_text(total_text(sum));
  }
};

SettingsActorParametersPanel::SettingsActorParametersPanel() : engine::VBoxContainer("SettingsActorParametersPanel") {
  set_h_size_flags(engine::SIZE_EXPAND_FILL);
  set_v_size_flags(engine::SIZE_EXPAND_FILL);
  list_ = settings_rows::scroll_list(this);
}

// Defined here and not in the header because `groups_` holds unique_ptrs to SumGroupRows, which is
// only a complete type in this file.
SettingsActorParametersPanel::~SettingsActorParametersPanel() = default;

// Can be called again for another fighter. The old controls are detached first, then the maps and
// groups their handlers use are cleared, and `spec_lists_` goes after `groups_` because the groups
// point into it. A null fighter leaves the list empty.
void SettingsActorParametersPanel::display_actor(ConstActorDefinitionPtr actor) {
  settings_rows::clear(list_.get());
  rows_.clear();
  switches_.clear();
  groups_.clear();
  spec_lists_.clear();
  actor_ = std::move(actor);
  if (!actor_ || !list_.get()) return;
  add_base_rows();
  add_ability_section();
  add_texture_section();
}

// "重置" puts the controls back without raising their events, then writes.
void SettingsActorParametersPanel::add_resettable_row(const std::string& id, const settings_rows::RowSpec& spec,
                                                      double reset_to, const std::function<void(double)>& write) {
  // The reset handler looks its row up by id when it is pressed, since the row does not exist yet
  // while the handler is being built. `show` raises no event, so `write` has to be called by hand
  // for the reset to reach the store.
  rows_[id] = settings_rows::slider_row(
      list_.get(), spec, write,
      [this, id, write, reset_to] {
        rows_[id].show(reset_to);
        write(reset_to);
      },
      this);
}

// --- base rows ---

void SettingsActorParametersPanel::add_base_rows() {
  ActorSettings* store = ActorSettings::instance();
  for (const ParameterSpec& spec : ParameterSpec::list_from_values(ActorSettings::get_parameter_specs())) {
    // The data's value for the three known keys; a spec with another key starts from and resets to
    // 0.
    double default_value = spec.key == "max_hp"       ? actor_->max_hp
                           : spec.key == "move_speed" ? actor_->move_speed
                           : spec.key == "mass"       ? actor_->mass
                                                      : 0.0;
    engine::StringName key(spec.key);
    double shown = store ? store->get_parameter(actor_->id, key, default_value) : default_value;
    // The key and default are captured by value because `spec` ends with its loop pass. The
    // fighter is read from `actor_` at call time, so the rows must not outlive a change of
    // fighter.
    auto write = [this, key, default_value](double v) {
      if (ActorSettings* s = ActorSettings::instance()) s->set_parameter(actor_->id, key, v, default_value, false);
      changed();
    };
    add_resettable_row(row_key("base", spec.key), row_spec(spec, spec.label, shown), default_value, write);
  }
}

// --- ability numbers ---

double SettingsActorParametersPanel::data_value(const std::string& ability, const std::string& key) const {
  // Turns the data's value into a number a row can show: a finite number as it is, true as 1,
  // false as 0, and anything else, including a missing entry, as 0.
  engine::Value v = actor_->get_ability_parameter(ability, key, engine::Value());
  if (auto d = finite_real(v)) return *d;
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  return 0.0;
}

// Only the ability names are taken from the map; the specs are asked from the fighter for each
// one. Every list sits behind its own unique_ptr, so growth of `spec_lists_` does not move the
// specs that groups already point to.
void SettingsActorParametersPanel::add_ability_section() {
  const engine::ValueMap& by_ability = ActorSettings::get_ability_parameter_specs(actor_.get());
  if (by_ability.empty()) return;
  settings_rows::heading(list_.get(), ABILITY_HEADING);
  for (const auto& entry : by_ability) {
    auto specs = std::make_unique<std::vector<ParameterSpec>>(
        ParameterSpec::list_from_values(actor_->get_ability_parameter_specs(entry.first)));
    add_ability(entry.first, *specs);
    spec_lists_.push_back(std::move(specs));
  }
}

// Rows follow spec order, except that a sum group is drawn whole where its first member stands.
// With members A and C of one group around a plain B, the list shows A, C, then B.
void SettingsActorParametersPanel::add_ability(const std::string& ability, const std::vector<ParameterSpec>& specs) {
  std::vector<sum_group::Group> groups = sum_group::groups_of(specs);
  std::vector<std::string> drawn;
  for (const ParameterSpec& spec : specs) {
    if (spec.sum_group.empty()) {
      add_single_row(ability, spec);
      continue;
    }
    if (std::find(drawn.begin(), drawn.end(), spec.sum_group) != drawn.end()) continue;
    drawn.push_back(spec.sum_group);
    // The result is dereferenced unchecked, so `groups_of` has to return a group for every
    // non-empty `sum_group` name in the list.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const sum_group::Group& g) { return g.name == spec.sum_group; });
    add_sum_group(ability, *it);
  }
}

void SettingsActorParametersPanel::add_single_row(const std::string& ability, const ParameterSpec& spec) {
  ActorSettings* store = ActorSettings::instance();
  double default_value = data_value(ability, spec.key);
  // Clamped before the switch test, so a switch too is judged by a value inside the spec's range.
  double shown = clamp_real(
      store ? store->get_ability_parameter(actor_.get(), ability, spec.key, default_value) : default_value, spec.min,
      spec.max);
  if (spec.is_switch()) {
    add_switch_row(ability, spec, default_value, shown);
    return;
  }
  std::string label = spec.hint.empty() ? spec.label : spec.label + " (" + spec.hint + ")";
  engine::StringName ab(ability);
  engine::StringName key(spec.key);
  auto write = [this, ab, key, default_value](double v) {
    if (ActorSettings* s = ActorSettings::instance()) s->set_ability_parameter(actor_->id, ab, key, v, default_value, false);
    changed();
  };
  add_resettable_row(row_key(ability, spec.key), row_spec(spec, label, shown), default_value, write);
}

void SettingsActorParametersPanel::add_switch_row(const std::string& ability, const ParameterSpec& spec,
                                                  double default_value, double shown) {
  std::string label = spec.hint.empty() ? spec.label : spec.label + " (" + spec.hint + ")";
  engine::HBoxContainer* row = settings_rows::plain_row(list_.get(), label);
  auto* toggle = row->make_child<engine::CheckButton>(shown > 0.5 ? ON_TEXT : OFF_TEXT, "Switch");
  toggle->style().font_size = settings_rows::Sizes::for_platform().font;
  toggle->set_focus_mode(engine::FocusMode::None);
  toggle->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  toggle->set_pressed_no_signal(shown > 0.5);
  menu_parts::layout_child<engine::Spacer>(row, "Gap");
  engine::Button* reset = settings_rows::row_button(row, RESET_TEXT, menu_style::GREY);
  engine::StringName ab(ability);
  engine::StringName key(spec.key);
  engine::Weak<engine::CheckButton> weak = toggle;
  // Shared by the toggle and the reset button. It sets the caption too, because nothing else
  // changes "开启" to "关闭" after the row is built. The toggle is held weakly, as this closure is
  // stored in the toggle's own signal.
  auto write = [this, ab, key, default_value, weak](double v) {
    if (engine::CheckButton* t = weak.get()) t->set_text(v > 0.5 ? ON_TEXT : OFF_TEXT);
    if (ActorSettings* s = ActorSettings::instance()) s->set_ability_parameter(actor_->id, ab, key, v, default_value, false);
    changed();
  };
  toggle->toggled.connect([write](bool on) { write(on ? 1.0 : 0.0); }, this);
  reset->pressed.connect(
      [weak, write, default_value] {
        // Set without a signal so that `toggled` does not run `write` a second time for one press.
        if (engine::CheckButton* t = weak.get()) t->set_pressed_no_signal(default_value > 0.5);
        write(default_value);
      },
      this);
  switches_[row_key(ability, spec.key)] = SwitchRow{toggle, reset};
}

// The group keeps a fixed total taken from its specs. The raw pointer `g` stays valid for the
// handlers because moving the unique_ptr into `groups_` at the end does not move the object.
void SettingsActorParametersPanel::add_sum_group(const std::string& ability, const sum_group::Group& group) {
  auto rows = std::make_unique<SumGroupRows>();
  SumGroupRows* g = rows.get();
  g->ability = ability;
  g->group = group;
  g->total = group.total();
  settings_rows::heading(list_.get(), group.label());

  // What the store would give a battle now; shown, not written.
  ActorSettings* store = ActorSettings::instance();
  std::vector<double> start;
  for (const ParameterSpec* m : group.members) {
    // Unlike `data_value`, this reads a boolean as 0: only finite numbers count as a group
    // member's default.
    double d = finite_real(actor_->get_ability_parameter(ability, m->key, engine::Value())).value_or(0.0);
    g->defaults.push_back(d);
    start.push_back(clamp_real(store ? store->get_ability_parameter(actor_.get(), ability, m->key, d) : d, m->min, m->max));
  }
  // Stored values that were each clamped on their own need not add up to the total, so they are
  // normalised before the rows are made from them.
  sum_group::normalise(start, group, g->total);

  auto* total = menu_parts::label(list_.get(), "Total", "", settings_rows::Sizes::for_platform().font);
  total->set_align(engine::HAlign::Right, engine::VAlign::Center);
  g->total_label = total;
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    const ParameterSpec& m = *group.members[i];
    int member = static_cast<int>(i);
    settings_rows::SliderRow row = settings_rows::slider_row(
        list_.get(), row_spec(m, m.label, start[i]), [this, g, member](double v) { change_group_member(*g, member, v); },
        [this, g, member] { change_group_member(*g, member, g->defaults[static_cast<std::size_t>(member)]); }, this);
    // The row is kept twice, here for rebalancing and in `rows_` for lookups. A SliderRow holds
    // only weak handles, so both copies reach the same controls.
    g->rows.push_back(row);
    rows_[row_key(ability, m.key)] = row;
  }
  g->show_total();
  groups_.push_back(std::move(rows));
}

// Serves edits and resets alike. After an edit the controls already show the new value, while
// after a reset they still show the old one, so the member and its value are passed to `rebalance`
// explicitly.
void SettingsActorParametersPanel::change_group_member(SumGroupRows& g, int member, double value) {
  std::vector<double> values = sum_group::rebalance(g.shown(), g.group, g.total, member, value);
  ActorSettings* store = ActorSettings::instance();
  // Every member is shown and stored, since moving one can shift the others. `show` raises no
  // event, which keeps this from calling itself, and `changed` is emitted once for the whole
  // group.
  for (std::size_t i = 0; i < values.size(); ++i) {
    g.rows[i].show(values[i]);
    if (store)
      store->set_ability_parameter(actor_->id, g.ability, g.group.members[i]->key, values[i], g.defaults[i], false);
  }
  g.show_total();
  changed();
}

// --- image sizes ---

void SettingsActorParametersPanel::add_texture_section() {
  if (!actor_->sprite_frames || actor_->sprite_frames->order.empty()) return;
  settings_rows::heading(list_.get(), TEXTURE_HEADING);
  std::vector<std::string> names;
  for (engine::StringName a : actor_->sprite_frames->order) names.push_back(a.str());
  // Sorting puts equal names side by side, which `std::unique` needs to drop repeats. A repeated
  // name would build two rows with one key, and the second would replace the first in `rows_`.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  ActorSettings* store = ActorSettings::instance();
  for (const std::string& name : names) {
    engine::StringName animation(name);
    settings_rows::RowSpec spec;
    spec.label = engine::strfmt(TEXTURE_LABEL_FORMAT, name.c_str());
    spec.min = ActorSettings::get_texture_scale_min_percent();
    spec.max = ActorSettings::get_texture_scale_max_percent();
    spec.step = ActorSettings::get_texture_scale_step_percent();
    // The store keeps a multiplier and the row shows a percentage: 1.25 is shown as 125, and
    // `write` divides by 100 again. Reset therefore goes to 100, which is a multiplier of 1.
    spec.value = (store ? store->get_texture_scale_multiplier(actor_->id, animation) : 1.0) * 100.0;
    spec.button_text = RESET_TEXT;
    auto write = [this, animation](double percent) {
      if (ActorSettings* s = ActorSettings::instance())
        s->set_texture_scale_multiplier(actor_->id, animation, percent / 100.0, false);
      changed();
    };
    add_resettable_row(row_key("texture", name), spec, 100.0, write);
  }
}

// --- what tests and tools look at ---

const settings_rows::SliderRow* SettingsActorParametersPanel::base_row(engine::StringName key) const {
  return ability_row("base", key);
}

// Null for an unknown key. The pointer leads into `rows_` and is valid until the next
// `display_actor` clears the map.
const settings_rows::SliderRow* SettingsActorParametersPanel::ability_row(engine::StringName ability,
                                                                         engine::StringName key) const {
  auto it = rows_.find(row_key(ability.str(), key.str()));
  return it == rows_.end() ? nullptr : &it->second;
}

const settings_rows::SliderRow* SettingsActorParametersPanel::texture_row(engine::StringName animation) const {
  return ability_row("texture", animation);
}

engine::CheckButton* SettingsActorParametersPanel::switch_of(engine::StringName ability, engine::StringName key) const {
  auto it = switches_.find(row_key(ability.str(), key.str()));
  return it == switches_.end() ? nullptr : it->second.toggle.get();
}

// Slider rows are searched first, then switches; a spec gets one kind of row or the other.
engine::Button* SettingsActorParametersPanel::reset_of(engine::StringName ability, engine::StringName key) const {
  if (const settings_rows::SliderRow* r = ability_row(ability, key)) return r->button.get();
  auto it = switches_.find(row_key(ability.str(), key.str()));
  return it == switches_.end() ? nullptr : it->second.reset.get();
}

engine::Label* SettingsActorParametersPanel::total_label(engine::StringName ability, engine::StringName group) const {
  for (const auto& g : groups_)
    if (g->ability == ability.str() && g->group.name == group.str()) return g->total_label.get();
  return nullptr;
}

std::vector<std::string> SettingsActorParametersPanel::headings() const {
  std::vector<std::string> out;
  engine::VBoxContainer* list = list_.get();
  if (!list) return out;
  // Searching backwards from position 0 tests only the start of the name, so any label whose name
  // begins with "Heading" counts, not just an exact match.
  for (engine::Node* child : list->get_children())
    if (auto* l = dynamic_cast<engine::Label*>(child); l && child->get_name().str().rfind("Heading", 0) == 0)
      out.push_back(l->get_text());
  return out;
}

}  // namespace game
