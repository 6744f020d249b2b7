// The result panel: the result texts, the portrait, the no-survivors line, a
// show before the panel entered the tree, the intro and the back button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/core/game_speed.hpp"
#include "support/battle_fixture.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/platform/app_runner.hpp"
#include "engine/render/view.hpp"
#include "support/fake_debug_manager.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/core/scene_cache.hpp"
#include "game/hud/result_panel.hpp"
#include "game/menus/start_screen.hpp"

using namespace game;
using engine::Vec2;

namespace {

// Holds a battle with a result panel on its heads-up layer, and the two root services, BattleSetup
// and DebugSettings, that the back button test reads and replaces.
class ResultPanelTest : public ::testing::Test {
 protected:
  ResultPanelTest() {
    engine::set_view_size({1280, 720});
    setup = f.tree.root()->make_child<BattleSetup>();
    debug = f.tree.root()->make_child<DebugSettings>();
    // The layer's name is part of the path "HudLayer/ResultPanel" by which the back button test
    // finds out whether the panel is still there.
    hud = f.scene->make_child<engine::CanvasLayer>("HudLayer");
    panel = hud->add(make_result_panel());
  }
  // The registry entry, the debug override and FakeManager's target speed are process-wide, so
  // they are undone here after each test, also after one that failed halfway. Tests that never set
  // them pass through the same lines.
  ~ResultPanelTest() override {
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
    game::testing::FakeManager::target_speed.reset();
  }
  // Spawns a fighter whose `player` counts from 0, so 1 is shown as P2. With `with_frames` it gets
  // a single idle frame, which is where the panel takes a winner's portrait from; without it there
  // is no picture and the portrait stays hidden.
  ActorBody* fighter(const std::string& id, const std::string& display_name, int player, bool with_frames = false) {
    auto def = game::testing::make_definition(id);
    def->display_name = display_name;
    if (with_frames) {
      auto frames = std::make_shared<FrameSet>();
      frames->animations[StringName("idle")] = FrameAnimation{{"assets/actors/brolo/idle_0"}, 6.0, true};
      frames->order = {StringName("idle")};
      def->sprite_frames = frames;
    }
    // Player 0 stands at x = 400 and player 1 at x = 700. The index also serves as the last
    // argument, so the fighters of two players never share that value.
    return f.spawn(def, {400.0f + 300.0f * static_cast<float>(player), 360}, player, player);
  }
  std::string text() const { return panel->get_node_as<engine::Label>("WinnerLabel")->get_text(); }
  engine::TextureRect* portrait() const { return panel->get_node_as<engine::TextureRect>("WinnerPortrait"); }
  engine::Button* back() const { return panel->get_node_as<engine::Button>("BtnBackToMenu"); }

  // Declared first and so destroyed last; the pointers below refer to nodes in its tree and own
  // nothing.
  game::testing::BattleFixture f;
  BattleSetup* setup = nullptr;
  DebugSettings* debug = nullptr;
  engine::CanvasLayer* hud = nullptr;
  ResultPanel* panel = nullptr;
};

}  // namespace

// Checks the order in which the panel picks its text: an override as it stands, then the winner's
// body, then the recorded information, and a draw when none of them is given.
TEST_F(ResultPanelTest, TheTextNamesTheWinnerTheTeamOrADraw) {
  ActorBody* p2 = fighter("tomato", "", 1, true);
  ActorBody* p1 = fighter("brolo", "篮球肘王", 0);
  auto picture = engine::load_texture("assets/actors/brolo/idle_1");
  FighterInfo last;
  last.player_index = 1;
  last.display_name = "老虎";
  last.texture = picture;
  // Only the name is set. That is enough to count as a winner, unlike the empty information of the
  // last case, which reads as a draw.
  FighterInfo nameless;
  nameless.display_name = "无名";
  struct Case {
    const char* what;
    ActorBody* winner;
    FighterInfo info;
    std::string override_text;
    std::string expected;
    bool portrait;
  } cases[] = {
      {"duel won by P2 with no display name: its id", p2, {}, "", "P2 获胜！\ntomato", true},
      {"duel won by P1 by its display name; no picture, no portrait", p1, {}, "", "P1 获胜！\n篮球肘王", false},
      {"team battle: the controller's text unchanged", p1, {}, "阿尔法获胜！", "阿尔法获胜！", false},
      {"the winner's body is gone: its recorded information", nullptr, last, "", "P2 获胜！\n老虎", true},
      {"information without a player index reads P1", nullptr, nameless, "", "P1 获胜！\n无名", false},
      {"nobody and nothing", nullptr, {}, "", "平局！", false},
  };
  // One panel serves the whole table, so a case without a portrait that follows one with a
  // portrait also shows that the old picture is hidden again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->show_result_info(c.winner, c.info, c.override_text, false);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(portrait()->is_visible(), c.portrait);
  }
  // The same recorded picture is passed in both shows. It is used when the winner is null and
  // gives way to idle_0 when p2 brings a frame of its own.
  panel->show_result_info(nullptr, last, "", false);
  EXPECT_EQ(portrait()->get_texture(), picture) << "the recorded picture when there is no winner";
  panel->show_result_info(p2, last, "", false);
  EXPECT_EQ(portrait()->get_texture()->get_path(), engine::load_texture("assets/actors/brolo/idle_0")->get_path())
      << "the winner's own first frame comes first";

  // The body is marked for removal but no frame has run yet, so the pointer can still be read.
  // Unmarked, p2 would give "P2 获胜！" with its id, as in the first case.
  p2->queue_free();
  panel->show_result(p2);
  EXPECT_EQ(text(), "平局！") << "a winner on its way out is no winner";
}

TEST_F(ResultPanelTest, NoSurvivorsShowsARedLineBelowTheWinner) {
  ActorBody* last = fighter("brolo", "篮球肘王", 1);
  EXPECT_EQ(panel->get_no_survivors_label(), nullptr) << "made on first use";
  panel->show_result_info(last, {}, "", true);
  EXPECT_EQ(text(), "P2 获胜！\n篮球肘王");
  engine::Label* line = panel->get_no_survivors_label();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->get_name(), engine::StringName("NoSurvivorsLabel"));
  EXPECT_EQ(line->get_text(), "无人生还");
  EXPECT_TRUE(line->is_visible());
  auto* winner_text = panel->get_node_as<engine::Label>("WinnerLabel");
  // The line and the winner's text share a parent, so the positions compared below are in the same
  // coordinates.
  EXPECT_EQ(line->get_parent(), winner_text->get_parent());
  EXPECT_FLOAT_EQ(line->get_position().y, winner_text->get_position().y + 135.0f);
  EXPECT_FLOAT_EQ(line->get_position().x, winner_text->get_position().x);
  EXPECT_FLOAT_EQ(line->get_size().x, winner_text->get_size().x);
  EXPECT_FLOAT_EQ(line->get_size().y, 40.0f);
  EXPECT_EQ(line->get_text_style().color, engine::Color(1.0f, 0.25f, 0.25f));
  EXPECT_EQ(line->get_text_style().font_size, 28);
  EXPECT_EQ(line->get_text_style().outline_size, 8);

  // The label is kept between shows: without the flag it is hidden, and the same object is there
  // for the next use.
  panel->show_result_info(last, {}, "", false);
  EXPECT_FALSE(line->is_visible()) << "a later show without the flag hides it";
  EXPECT_EQ(panel->get_no_survivors_label(), line) << "and does not make another";
}

TEST_F(ResultPanelTest, AShowBeforeThePanelEnteredTheTreeHappensWhenItEnters) {
  auto loose = make_result_panel();
  ActorBody* winner = fighter("brolo", "篮球肘王", 0);
  loose->show_result(nullptr, "先到的", false);
  loose->show_result(winner, "", false);  // replaces the first
  // Hiding at this stage does not cancel the request, as the next check shows.
  loose->hide_panel();                    // before the panel is ready it only hides
  EXPECT_TRUE(loose->has_pending_show());
  // Entering the tree carries out the waiting show, so text and visibility are already right when
  // add() returns, without a frame in between.
  ResultPanel* p = hud->add(std::move(loose));
  EXPECT_FALSE(p->has_pending_show());
  EXPECT_TRUE(p->is_visible());
  EXPECT_EQ(p->get_node_as<engine::Label>("WinnerLabel")->get_text(), "P1 获胜！\n篮球肘王");

  auto quiet = hud->add(make_result_panel());
  EXPECT_FALSE(quiet->is_visible()) << "without a pending show it enters hidden";
}

// Follows the intro at 0.3, 0.65 and 0.95 s after the show. First the backdrop is full while the
// text still grows, then the text has settled while the button is half faded in, and last the
// button is full.
TEST_F(ResultPanelTest, TheIntroFadesInAndTheButtonLast) {
  panel->show_result(nullptr, "平局！", false);
  auto* bg = panel->get_node_as<engine::CanvasItem>("Background");
  auto* label = panel->get_node_as<engine::Label>("WinnerLabel");
  EXPECT_DOUBLE_EQ(bg->get_opacity(), 0.0);
  EXPECT_FLOAT_EQ(label->get_scale().x, 0.1f);
  EXPECT_EQ(label->get_pivot_offset(), label->get_size() * 0.5f) << "grows from its centre";
  EXPECT_DOUBLE_EQ(back()->get_opacity(), 0.0);
  f.driver.run_real_seconds(0.3);
  EXPECT_DOUBLE_EQ(bg->get_opacity(), 1.0);
  EXPECT_LT(label->get_scale().x, 1.0f);
  EXPECT_DOUBLE_EQ(back()->get_opacity(), 0.0);
  f.driver.run_real_seconds(0.35);
  EXPECT_FLOAT_EQ(label->get_scale().x, 1.0f);
  EXPECT_DOUBLE_EQ(label->get_opacity(), 1.0);
  EXPECT_GT(back()->get_opacity(), 0.0);
  EXPECT_LT(back()->get_opacity(), 1.0);
  f.driver.run_real_seconds(0.3);
  EXPECT_DOUBLE_EQ(back()->get_opacity(), 1.0) << "fully shown 0.9 s after the panel";

  // Hiding also resets the opacities, so a later show can start its fade from zero again.
  panel->hide_panel();
  EXPECT_FALSE(panel->is_visible());
  EXPECT_DOUBLE_EQ(bg->get_opacity(), 0.0) << "back to the state before the intro";
  EXPECT_DOUBLE_EQ(back()->get_opacity(), 0.0);
}

// A click at 0.1 s, with the button still below 0.01 opacity, must restore the speed, reset the
// setup and change to the start screen.
TEST_F(ResultPanelTest, TheBackButtonLeavesAtOnceEvenWhileStillTransparent) {
  // The debug case has to stay last: the override and the fake manager are undone in the fixture's
  // destructor and not between cases.
  struct Case {
    const char* what;
    std::optional<double> target_speed;
    double expected_speed;
  } cases[] = {{"release build", std::nullopt, 1.0}, {"debug target speed 2", 2.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.target_speed) {
      // Override, factory and target speed must all be set before the new DebugSettings is made.
      // The old one was made in the constructor without them, so it is replaced.
      engine::set_debug_build_override(true);
      engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH,
                                    [] { return std::make_unique<game::testing::FakeManager>(); });
      game::testing::FakeManager::target_speed = c.target_speed;
      debug->detach_and_free();
      debug = f.tree.root()->make_child<DebugSettings>();
    }
    // The click of the previous case has changed to the start screen and taken the panel along, so
    // a new stage with the same node path is built.
    if (!f.tree.get_current_scene()->get_node("HudLayer/ResultPanel")) {
      auto scene = std::make_unique<engine::Node>("Stage");
      panel = scene->make_child<engine::CanvasLayer>("HudLayer")->add(make_result_panel());
      f.tree.change_scene_to_node(std::move(scene));
      f.driver.frame();
    }
    // Puts the setup into multiplayer mode first; otherwise the check that the button returns it
    // to a duel would hold without any reset.
    setup->configure_multiplayer({TeamConfig{"A", {"data/actors/brolo"}, 0}.to_value(),
                                  TeamConfig{"B", {"data/actors/brolo"}, 1}.to_value()});
    // 5.0 matches neither expected speed, so the check after the click cannot pass on a speed left
    // unchanged.
    GameTimeScale(f.tree).set_game_speed(5.0);
    panel->show_result(nullptr, "A获胜！", false);
    f.driver.run_real_seconds(0.1);
    ASSERT_LT(back()->get_opacity(), 0.01);
    Vec2 centre = back()->get_global_rect().get_center();
    f.driver.click(centre);
    // Speed and setup are read before the next frame because the click itself must change them;
    // the new scene is looked for after a frame.
    EXPECT_DOUBLE_EQ(f.tree.get_time_scale(), c.expected_speed);
    EXPECT_FALSE(setup->is_multiplayer_mode()) << "the next battle is a duel again";
    EXPECT_EQ(setup->get_player_actor_path(1), BattleSetup::DEFAULT_ACTOR_PATH);
    f.driver.frame();
    EXPECT_NE(dynamic_cast<StartScreen*>(f.tree.get_current_scene()), nullptr) << "on the start screen";
  }
}

TEST_F(ResultPanelTest, ThePanelLooksRight) {
  auto base = ActorCatalog::load_actor_definition("data/actors/brolo");
  ASSERT_TRUE(base);
  // Works on a copy, so that changing the controllers leaves the catalog's loaded definition as it
  // was.
  auto def = std::make_shared<ActorDefinition>(*base);
  def->controller_scripts = game::testing::all_controllers();
  ActorBody* a = f.spawn(def, {300, 560}, 1, 1);
  a->set_freeze(true);
  panel->show_result_info(a, {}, "", true);
  // The intro is complete by 0.95 s, so the picture is taken with full opacities.
  f.driver.run_real_seconds(1.0);
  auto frame = engine::capture_frame(f.tree, 1280, 720);
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) {
    std::filesystem::create_directories(dir);
    engine::capture_png(f.tree, (std::filesystem::path(dir) / "result_panel.png").string(), 1280, 720);
  }
  // The red line sits 135 px under the result text's top, centred.
  auto* line = panel->get_no_survivors_label();
  engine::Rect2 r = line->get_global_rect();
  bool red_found = false;
  // Walks along the line's middle row until the first red pixel. The text colour is (1.0, 0.25,
  // 0.25), so the limits of 0.9 and 0.35 leave room for slight blending at glyph edges.
  for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x) && !red_found; ++x) {
    engine::Color c = frame->get_pixel(x, static_cast<int>(r.get_center().y));
    red_found = c.r > 0.9f && c.g < 0.35f && c.b < 0.35f;
  }
  EXPECT_TRUE(red_found);
  // A point near the corner, away from the panel's texts, where the backdrop lies over the arena.
  engine::Color dim = frame->get_pixel(40, 40);
  EXPECT_LT(dim.r + dim.g + dim.b, 0.5f) << "the arena is dimmed";
}
