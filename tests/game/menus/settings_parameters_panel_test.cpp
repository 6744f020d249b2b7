// The fighter parameters panel: base rows, ability rows and switches, sum
// groups kept at their totals, image sizes, "重置", and what a battle then reads.
#include <gtest/gtest.h>

#include <memory>

#include "game/fighter/actor_definition.hpp"
#include "game/menus/settings_parameters_panel.hpp"
#include "game/settings/actor_settings.hpp"
#include "settings_panel_fixture.hpp"

namespace game {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Builds one parameter entry with the key doubling as its label. The extras go in last, so they
// can add fields such as "sum_group", "hint" or "type" to the basic range.
ValueMap spec(const char* key, double min, double max, double step, ValueMap extra = {}) {
  ValueMap m{{"key", key}, {"label", key}, {"min", min}, {"max", max}, {"step", step}};
  for (const auto& [k, v] : extra) m.set(k, v);
  return m;
}

class ParametersPanelTest : public testing::SettingsPanelFixture {
 protected:
  void SetUp() override {
    SettingsPanelFixture::SetUp();
    panel = add_panel<SettingsActorParametersPanel>();
    panel->settings_changed.connect([this] { ++changes; }, panel);
  }
  // A fighter with one ability "Mix" holding `values` under `specs`.
  static std::shared_ptr<ActorDefinition> fighter(ValueMap values, ValueList specs) {
    auto d = std::make_shared<ActorDefinition>();
    d->id = "tester";
    // Known data values: the reset test expects max_hp to come back to this 500.
    d->max_hp = 500;
    d->move_speed = 300;
    d->mass = 1.5;
    d->ability_parameters.set("Mix", std::move(values));
    d->ability_parameter_specs.set("Mix", std::move(specs));
    return d;
  }
  // Reads the rows' values in the order asked. A key without a row would be dereferenced as null,
  // so pass only keys that have one.
  std::vector<double> shown(std::initializer_list<const char*> keys) const {
    std::vector<double> out;
    for (const char* k : keys) out.push_back(panel->ability_row("Mix", k)->value());
    return out;
  }
  static ActorSettings* store() { return ActorSettings::instance(); }
  SettingsActorParametersPanel* panel = nullptr;
  int changes = 0;
};

TEST_F(ParametersPanelTest, SumGroupsStayAtTheirTotal) {
  // Adds the entry to the group "share" with whole steps from 0 to 100. Extras such as "sum_total"
  // are kept beside it.
  auto member = [](const char* key, ValueMap extra = {}) {
    extra.set("sum_group", "share");
    return Value(spec(key, 0, 100, 1, std::move(extra)));
  };
  // Row "a" is moved and the others take what is left of the total. Moving 50 to 60 leaves 40,
  // split 30:20 into 24 and 16. Moving 34 to 35 leaves 65, or 32.5 each: "b" rounds to 33 and the
  // last row takes the remaining 32. With the others at 0 there is no proportion to follow, so 60
  // becomes 30 and 30. A total of 50 cuts 80 down to 50, and a lone member has nobody to balance
  // it.
  struct Case {
    const char* name;
    ValueList specs;
    ValueMap start;
    double moved_to;
    std::vector<double> expected;
    const char* total;
  } cases[] = {
      {"scaled in proportion", {member("a"), member("b"), member("c")}, {{"a", 50}, {"b", 30}, {"c", 20}}, 60,
       {60, 24, 16}, "合计 100%"},
      {"rounding rest on the last", {member("a"), member("b"), member("c")}, {{"a", 34}, {"b", 33}, {"c", 33}}, 35,
       {35, 33, 32}, "合计 100%"},
      {"empty others share equally", {member("a"), member("b"), member("c")}, {{"a", 100}, {"b", 0}, {"c", 0}}, 40,
       {40, 30, 30}, "合计 100%"},
      {"the total caps a member", {member("a", {{"sum_total", 50.0}}), member("b"), member("c")},
       {{"a", 25}, {"b", 15}, {"c", 10}}, 80, {50, 0, 0}, "合计 50%"},
      {"a lone member returns to the total", {member("a")}, {{"a", 100}}, 30, {100}, "合计 100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the overrides the previous case left in memory. The cases share the id "tester" and
    // the ability "Mix", so they would otherwise leak into the next start values.
    store()->load_settings();
    panel->display_actor(fighter(c.start, c.specs));
    // From here the count covers the edit alone. It must end at 1 even when three rows change.
    changes = 0;
    panel->ability_row("Mix", "a")->input.get()->set_value(c.moved_to);
    const char* keys[] = {"a", "b", "c"};
    std::vector<double> got;
    // Bounded by the expected values, since the lone-member case has no rows "b" and "c".
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(panel->ability_row("Mix", keys[i])->value());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(panel->total_label("Mix", "share")->get_text(), c.total);
    EXPECT_EQ(changes, 1);
    // The store holds what the panel shows, and a battle reads the same.
    auto runtime = store()->apply_to_definition(*fighter(c.start, c.specs));
    // The definition passed in carries the start values again, so a neighbour that was adjusted on
    // screen but not stored would show up here.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_DOUBLE_EQ(runtime->get_ability_parameter("Mix", keys[i]).as_real(), c.expected[i]) << keys[i];
  }
}

TEST_F(ParametersPanelTest, AGroupOffItsTotalIsShownAtItAndNothingIsWritten) {
  ValueMap heading{{"sum_group", "share"}, {"sum_label", "出招比例"}};
  // The values add up to 90, so the panel scales them by 100 / 90: 45, 27 and 18 appear as 50, 30
  // and 20. The first entry also carries the group's heading.
  auto record = fighter({{"a", 45}, {"b", 27}, {"c", 18}},
                        {Value(spec("a", 0, 100, 1, heading)), Value(spec("b", 0, 100, 1, {{"sum_group", "share"}})),
                         Value(spec("c", 0, 100, 1, {{"sum_group", "share"}}))});
  panel->display_actor(record);
  EXPECT_EQ(shown({"a", "b", "c"}), (std::vector<double>{50, 30, 20}));
  EXPECT_EQ(panel->total_label("Mix", "share")->get_text(), "合计 100%");
  EXPECT_EQ(panel->headings(), (std::vector<std::string>{"技能数值", "出招比例"}));
  EXPECT_EQ(changes, 0);
  EXPECT_DOUBLE_EQ(store()->get_ability_parameter(record.get(), "Mix", "a", 45), 45.0);  // no override
}

TEST_F(ParametersPanelTest, RowsSwitchesAndResets) {
  // "auto" becomes a switch through its range of 0 to 1, "flag" through its type in spite of a
  // range up to 5. The bare number 7 is no entry at all and has to be passed over.
  auto record = fighter({{"power", 30}, {"auto", 1}, {"flag", true}},
                        {Value(spec("power", 0, 200, 5, {{"hint", "点"}})), Value(spec("auto", 0, 1, 1)),
                         Value(ValueMap{{"label", "no key"}}), Value(7),
                         Value(ValueMap{{"key", "bare"}, {"label", "bare"}}),
                         Value(spec("flag", 0, 5, 1, {{"type", "bool"}}))});
  record->sprite_frames = std::make_shared<FrameSet>();
  // The definition holds its frames as const. Casting that away is legal here because the object
  // was created non-const just above.
  auto frames = std::const_pointer_cast<FrameSet>(record->sprite_frames);
  frames->animations["walk"] = {};
  frames->animations["idle"] = {};
  frames->order = {"walk", "idle"};
  panel->display_actor(record);

  // A parameter entry without a range gets 0 to 100 in steps of 1; one without a key gets no row.
  const settings_rows::SliderRow* bare = panel->ability_row("Mix", "bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_DOUBLE_EQ(bare->slider.get()->get_max(), 100.0);
  EXPECT_DOUBLE_EQ(bare->slider.get()->get_step(), 1.0);
  EXPECT_EQ(panel->ability_row("Mix", "power")->label.get()->get_text(), "power (点)");

  // Switches: by range and by type.
  engine::CheckButton* automatic = panel->switch_of("Mix", "auto");
  ASSERT_NE(automatic, nullptr);
  EXPECT_TRUE(automatic->is_pressed());
  EXPECT_EQ(automatic->get_text(), "开启");
  automatic->set_pressed(false);
  EXPECT_EQ(automatic->get_text(), "关闭");
  // The fallback passed in is 1, so a result of 0 can only be a stored override.
  EXPECT_DOUBLE_EQ(store()->get_ability_parameter(record.get(), "Mix", "auto", 1), 0.0);
  panel->reset_of("Mix", "auto")->pressed.emit();
  EXPECT_TRUE(automatic->is_pressed());
  EXPECT_NE(panel->switch_of("Mix", "flag"), nullptr);

  // Base rows: "重置" drops the override and shows the data value.
  const settings_rows::SliderRow* hp = panel->base_row("max_hp");
  hp->slider.get()->set_value(800);
  EXPECT_DOUBLE_EQ(hp->input.get()->get_value(), 800.0);
  EXPECT_DOUBLE_EQ(store()->get_parameter("tester", "max_hp", 500), 800.0);
  hp->button.get()->pressed.emit();
  EXPECT_DOUBLE_EQ(hp->slider.get()->get_value(), 500.0);
  // The fallback is 123 on purpose. With 500 a leftover override equal to the data value would go
  // unnoticed.
  EXPECT_DOUBLE_EQ(store()->get_parameter("tester", "max_hp", 123), 123.0);  // no override left

  // Image sizes: sorted by name; typed sizes snap to steps of 5 from 10.
  EXPECT_EQ(panel->headings().back(), "贴图大小");
  EXPECT_EQ(panel->texture_row("idle")->label.get()->get_text(), "贴图 idle");
  // Steps count from the minimum: (132 - 10) / 5 = 24.4, rounded to 24, gives 10 + 24 * 5 = 130.
  // The store keeps it as the factor 1.3.
  panel->texture_row("walk")->input.get()->set_value(132);
  EXPECT_DOUBLE_EQ(panel->texture_row("walk")->slider.get()->get_value(), 130.0);
  EXPECT_DOUBLE_EQ(store()->get_texture_scale_multiplier("tester", "walk"), 1.3);
  panel->texture_row("walk")->button.get()->pressed.emit();
  EXPECT_DOUBLE_EQ(store()->get_texture_scale_multiplier("tester", "walk"), 1.0);
  // Three edits (switch, hit points, image size) and their three resets, one signal each.
  EXPECT_EQ(changes, 6);

  // A null fighter empties the panel. The row and button pointers taken above belong to the old
  // rows and must not be used after this.
  panel->display_actor(nullptr);
  driver.frame();
  EXPECT_EQ(panel->base_row("max_hp"), nullptr);
  EXPECT_TRUE(panel->headings().empty());
}

}  // namespace
}  // namespace game
