#pragma once
// The "参数设置" tab of a fighter's settings page: hit points, speed and mass,
// the fighter's tunable ability numbers as its data describes them, and an
// image size per animation, each with "重置" back to the data's value.
// Members of a sum group stay at the group's total while any one moves.
// Every change goes into ActorSettings in memory at once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/menus/settings_rows.hpp"
#include "game/settings/parameter_spec.hpp"
#include "game/settings/sum_group.hpp"

namespace game {

class SettingsActorParametersPanel : public engine::VBoxContainer {
 public:
  static constexpr const char* ABILITY_HEADING = "技能数值";
  static constexpr const char* TEXTURE_HEADING = "贴图大小";
  static constexpr const char* TEXTURE_LABEL_FORMAT = "贴图 %s";
  static constexpr const char* TOTAL_FORMAT = "合计 %s%%";
  static constexpr const char* RESET_TEXT = "重置";
  static constexpr const char* ON_TEXT = "开启";
  static constexpr const char* OFF_TEXT = "关闭";

  SettingsActorParametersPanel();
  ~SettingsActorParametersPanel() override;

  // Rows for the fighter (base rows, ability numbers, image sizes); none without one.
  void display_actor(ConstActorDefinitionPtr actor);

  engine::Signal<> settings_changed;

  // --- what tests and tools look at ---
  const settings_rows::SliderRow* base_row(engine::StringName key) const;
  const settings_rows::SliderRow* ability_row(engine::StringName ability, engine::StringName key) const;
  const settings_rows::SliderRow* texture_row(engine::StringName animation) const;
  engine::CheckButton* switch_of(engine::StringName ability, engine::StringName key) const;
  engine::Button* reset_of(engine::StringName ability, engine::StringName key) const;
  engine::Label* total_label(engine::StringName ability, engine::StringName group) const;
  // Headings in list order.
  std::vector<std::string> headings() const;

 private:
  struct SumGroupRows;
  struct SwitchRow {
    engine::Weak<engine::CheckButton> toggle;
    engine::Weak<engine::Button> reset;
  };
  void add_resettable_row(const std::string& id, const settings_rows::RowSpec& spec, double reset_to,
                          const std::function<void(double)>& write);
  void add_base_rows();
  void add_ability_section();
  void add_ability(const std::string& ability, const std::vector<ParameterSpec>& specs);
  void add_single_row(const std::string& ability, const ParameterSpec& spec);
  void add_switch_row(const std::string& ability, const ParameterSpec& spec, double default_value, double shown);
  void add_sum_group(const std::string& ability, const sum_group::Group& group);
  void change_group_member(SumGroupRows& rows, int member, double value);
  void add_texture_section();
  double data_value(const std::string& ability, const std::string& key) const;
  void changed() { settings_changed.emit(); }

  engine::Weak<engine::VBoxContainer> list_;
  ConstActorDefinitionPtr actor_;
  // Spec lists the groups point into; kept whole while the rows live.
  std::vector<std::unique_ptr<std::vector<ParameterSpec>>> spec_lists_;
  std::vector<std::unique_ptr<SumGroupRows>> groups_;
  std::map<std::string, settings_rows::SliderRow> rows_;
  std::map<std::string, SwitchRow> switches_;
};

}  // namespace game
