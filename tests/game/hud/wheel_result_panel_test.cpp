// The wheel result panel: the banner and the table it fills from the
// fighter records, a show asked for before it is ready, its entrance and
// its two buttons.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "support/scratch_dir.hpp"
#include "game/core/game_speed.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/core/debug_settings.hpp"
#include "game/startup/global_services.hpp"
#include "support/fake_debug_manager.hpp"
#include "game/hud/wheel_result_panel.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/start_screen.hpp"

using namespace game;

namespace {

// A tree with the global services (with a debug manager answering a target
// speed, when given) and a scene holding a heads-up layer.
class PanelTree {
 public:
  // The order matters: the user directory, the debug override and the manager's factory come
  // before create_global_services(), so that the services start with them. The final flush puts
  // the scene into the tree, which lets a panel added afterwards be ready at once.
  explicit PanelTree(std::optional<double> target_speed = std::nullopt) {
    engine::set_user_data_dir_override(user_dir.path());
    if (target_speed) {
      engine::set_debug_build_override(true);
      engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH,
                                    [] { return std::make_unique<game::testing::FakeManager>(); });
      game::testing::FakeManager::target_speed = target_speed;
    }
    engine::set_view_size({1280, 720});
    create_global_services(tree);
    auto scene = std::make_unique<engine::Node>("Stage");
    hud = scene->make_child<engine::CanvasLayer>("HudLayer");
    tree.change_scene_to_node(std::move(scene));
    tree.flush_deferred();
  }
  // Takes back the process-wide settings, so a case with a target speed does not affect the next
  // PanelTree. The members are still alive while this runs.
  ~PanelTree() {
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
    game::testing::FakeManager::target_speed.reset();
    engine::set_user_data_dir_override({});
  }
  // The panel as the stage makes it: from its scene, into the heads-up layer.
  WheelResultPanel* add_panel() {
    std::unique_ptr<engine::Node> node = engine::scene_registry().create(WheelResultPanel::SCENE);
    // The registry hands out a plain Node, so the cast confirms the type before ownership moves to
    // a pointer of the panel's own class for add().
    auto* panel = dynamic_cast<WheelResultPanel*>(node.get());
    EXPECT_NE(panel, nullptr);
    node.release();
    return hud->add(std::unique_ptr<WheelResultPanel>(panel));
  }

  // Declared before the tree and so destroyed after it: the scratch directory is there for as long
  // as the services are.
  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::CanvasLayer* hud = nullptr;
};

// Side 0 belongs to 碰碰队 and any other side to 乱斗队. The battle name joins team and fighter, such as
// "碰碰队-甲", and is what the table's first column shows.
WheelFighterRecord record(int side, const std::string& name, double damage, int kills, bool alive) {
  WheelFighterRecord r;
  r.team_id = side;
  r.team_name = side == 0 ? "碰碰队" : "乱斗队";
  r.actor_name = name;
  r.battle_name = r.team_name + "-" + name;
  r.damage_dealt = damage;
  r.kills = kills;
  r.is_alive = alive;
  return r;
}

// The texts of one table row's cells, portrait skipped.
std::vector<std::string> cells(engine::Node* row) {
  std::vector<std::string> out;
  for (engine::Node* n : row->get_children())
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->get_text());
  return out;
}
// `column` counts labels and skips the portrait, in step with cells(): 0 name, 1 team, 2 damage, 3
// kills, 4 state. Returns null when the row has fewer labels.
engine::Label* cell(engine::Node* row, int column) {
  int i = 0;
  for (engine::Node* n : row->get_children())
    if (auto* l = dynamic_cast<engine::Label*>(n); l && i++ == column) return l;
  return nullptr;
}

}  // namespace

TEST(WheelResultPanel, FillsTheBannerAndOneRowPerRecordInOrder) {
  PanelTree t;
  WheelResultPanel* panel = t.add_panel();
  ASSERT_TRUE(panel->is_ready());
  EXPECT_FALSE(panel->is_visible());
  // The damages sit around the rounding limit: 12.5 becomes 13, 12.49 becomes 12 and -2.5 becomes
  // -3, so halves go away from zero. The blank record checks that the defaults still make a full
  // row.
  std::vector<WheelFighterRecord> stats = {record(0, "甲", 12.5, 0, false), record(0, "乙", 12.49, 2, true),
                                           record(1, "丙", -2.5, 1, false), WheelFighterRecord{}};
  panel->show_result("乱斗队", stats);
  EXPECT_TRUE(panel->is_visible());
  EXPECT_EQ(panel->banner()->get_text(), "🎉 【乱斗队】获得最终胜利！ 🎉");
  engine::VBoxContainer* table = panel->table();
  ASSERT_EQ(table->get_child_count(), 2 + 4) << "header, separator, rows";
  EXPECT_EQ(cells(table->get_child(0)), (std::vector<std::string>{"角色", "阵营", "造成伤害", "击杀数", "最终状态"}));
  // The expected look of one row. Kills are grey at 0 and gold from 1, the state is red or green,
  // and the team colour follows the side, so the blank record gets that of side 0.
  struct Row {
    std::vector<std::string> texts;
    const char* kills_colour;
    const char* state_colour;
    const char* team_colour;
  } rows[] = {
      {{"碰碰队-甲", "碰碰队", "13", "0", "击败"}, "#8899aa", "#ff5555", "#ff7777"},
      {{"碰碰队-乙", "碰碰队", "12", "2", "存活"}, "#ffd76a", "#55ff88", "#ff7777"},
      {{"乱斗队-丙", "乱斗队", "-3", "1", "击败"}, "#ffd76a", "#ff5555", "#55aaff"},
      // A blank record: side 0, nothing done, beaten.
      {{"", "", "0", "0", "击败"}, "#8899aa", "#ff5555", "#ff7777"},
  };
  for (int i = 0; i < 4; ++i) {
    // The header and the separator come first, so record i is child 2 + i.
    engine::Node* row = table->get_child(2 + i);
    SCOPED_TRACE(i);
    EXPECT_EQ(cells(row), rows[i].texts);
    EXPECT_EQ(cell(row, 3)->get_text_style().color, engine::Color::from_html(rows[i].kills_colour));
    EXPECT_EQ(cell(row, 4)->get_text_style().color, engine::Color::from_html(rows[i].state_colour));
    EXPECT_EQ(cell(row, 1)->get_text_style().color, engine::Color::from_html(rows[i].team_colour));
  }
  // The name's colour follows survival: 甲 is beaten and grey, 乙 is alive and white.
  EXPECT_EQ(cell(table->get_child(2), 0)->get_text_style().color, engine::Color::from_html("#8899aa"));
  EXPECT_EQ(cell(table->get_child(3), 0)->get_text_style().color, engine::Color::white());

  panel->show_result("碰碰队", {record(0, "甲", 1, 0, true)});
  // Lets removals still waiting from the old rows take place before counting; what remains is
  // header, separator and one row.
  t.tree.flush_deferred();
  EXPECT_EQ(table->get_child_count(), 3) << "a second show replaces the table";
}

// A show requested outside the tree is kept until the panel enters it. A hide before then drops
// the request, so the panel enters hidden.
TEST(WheelResultPanel, AShowBeforeReadyWaitsAndAHideCancelsIt) {
  PanelTree t;
  auto early = make_wheel_result_panel();
  early->show_result("碰碰队", {record(0, "甲", 5, 1, true)});
  EXPECT_TRUE(early->has_pending_show());
  WheelResultPanel* panel = t.hud->add(std::move(early));
  EXPECT_FALSE(panel->has_pending_show());
  EXPECT_TRUE(panel->is_visible());
  EXPECT_EQ(panel->table()->get_child_count(), 3);
  // The delayed show is a full one: it starts the victory sound as well as filling the table.
  EXPECT_TRUE(panel->victory_player()->is_playing());

  auto cancelled = make_wheel_result_panel();
  cancelled->show_result("碰碰队", {});
  cancelled->hide_panel();
  WheelResultPanel* second = t.hud->add(std::move(cancelled));
  EXPECT_FALSE(second->is_visible());
  // Not even the header is there, because the table is filled by a show and none took place.
  EXPECT_EQ(second->table()->get_child_count(), 0);
}

TEST(WheelResultPanel, TheBoxDropsInWhileTheBackdropFades) {
  PanelTree t;
  WheelResultPanel* panel = t.add_panel();
  panel->show_result("碰碰队", {});
  EXPECT_DOUBLE_EQ(panel->backdrop()->get_opacity(), 0.0);
  // The box is 520 px high, so a top of -540 puts its lower edge at -20, just above the view.
  EXPECT_FLOAT_EQ(panel->box_top(), -540.0f);
  t.driver.run_real_seconds(0.35);
  EXPECT_NEAR(panel->backdrop()->get_opacity(), 0.88, 1e-6);
  EXPECT_GT(panel->box_top(), 0.0f);
  // 0.75 s after the show the box rests at 100. It spans 100 to 620, which is centred in the 720
  // px view, and its left edge at 260 centres a 760 px box in 1280.
  t.driver.run_real_seconds(0.4);
  EXPECT_FLOAT_EQ(panel->box_top(), 100.0f);
  EXPECT_FLOAT_EQ(panel->box()->get_global_rect().position.x, 260.0f);
  EXPECT_FLOAT_EQ(panel->box()->get_size().y, 520.0f);
}

TEST(WheelResultPanel, ButtonsRestoreTheSpeedAndLeave) {
  // Both buttons are tried with and without a target speed; without one the speed goes back to
  // 1.0.
  struct Case {
    bool rematch;
    std::optional<double> target_speed;
    double expected_speed;
  } cases[] = {{true, std::nullopt, 1.0}, {true, 2.0, 2.0}, {false, std::nullopt, 1.0}, {false, 3.0, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.rematch ? "重新对决" : "返回菜单") << " speed " << c.expected_speed);
    // Made inside the loop, so each case starts with fresh services and its overrides are gone
    // before the next one.
    PanelTree t(c.target_speed);
    BattleSetup* setup = BattleSetup::instance();
    setup->configure_wheel_battle({TeamConfig{"A", {"data/actors/sparring_partner"}, 0}.to_value(),
                                   TeamConfig{"B", {"data/actors/sparring_partner"}, 1}.to_value()});
    WheelResultPanel* panel = t.add_panel();
    panel->show_result("A", {});
    // The drop takes up to 0.75 s; after a full second the button is at its final place and the
    // click hits it.
    t.driver.run_real_seconds(1.0);
    // 0.25 is none of the expected speeds, so an unchanged time scale fails the check.
    game::GameTimeScale(t.tree).set_game_speed(0.25);
    engine::Button* button = c.rematch ? panel->rematch_button() : panel->menu_button();
    EXPECT_EQ(button->get_text(), c.rematch ? "重新对决" : "返回菜单");
    t.driver.click(button->get_global_rect().get_center());
    EXPECT_DOUBLE_EQ(t.tree.get_time_scale(), c.expected_speed);
    EXPECT_EQ(setup->is_wheel_battle_mode(), c.rematch) << "only the way back resets the setup";
    t.driver.frame();
    if (c.rematch) {
      // The rematch builds its stage from the setup that was left in place: side 1 is still "B",
      // and the score starts again at 0.
      auto* stage = dynamic_cast<WheelBattleStage*>(t.tree.get_current_scene());
      ASSERT_NE(stage, nullptr);
      EXPECT_EQ(stage->team_name(1), "B");
      EXPECT_EQ(stage->team_score(0), 0);
    } else {
      EXPECT_NE(dynamic_cast<StartScreen*>(t.tree.get_current_scene()), nullptr);
    }
  }
}

TEST(WheelResultPanel, ALongWinnerNameIsCutInsideTheBanner) {
  PanelTree t;
  WheelResultPanel* panel = t.add_panel();
  std::string name;
  // 20 times 4 characters makes 80, far more than one banner line holds.
  for (int i = 0; i < 20; ++i) name += "超级无敌";
  panel->show_result(name, {});
  const std::string& text = panel->banner()->get_text();
  // rfind with position 0 can match at the start alone, so this checks the prefix. Together with
  // the next check it shows that the name is shortened and the words around it stay whole.
  EXPECT_EQ(text.rfind("🎉 【", 0), 0u) << text;
  EXPECT_NE(text.find("…】获得最终胜利！ 🎉"), std::string::npos) << text;
  // The limit is 712 px, the width of the box less 48 px.
  EXPECT_LE(engine::measure_text(text, panel->banner()->get_text_style()).x, 760.0f - 48.0f) << "one line inside the box";
  panel->show_result("碰碰队", {});
  EXPECT_EQ(panel->banner()->get_text(), "🎉 【碰碰队】获得最终胜利！ 🎉") << "short names stay whole";
}
