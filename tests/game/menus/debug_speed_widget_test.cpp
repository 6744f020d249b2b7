// The debug speed widget: the speed clamp and the readout's colours, the
// presets and the reset, the slider, the three keys without key repeat, and
// the panel's buttons, all through the tree's game speed.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <memory>
#include <vector>

#include "game/core/game_speed.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "game/menus/debug_speed_widget.hpp"

using game::DebugSpeedWidget;

namespace {

class DebugSpeedWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_view_size({1280, 720});
    widget = tree.root()->make_child<DebugSpeedWidget>();
    driver.frame();
  }
  static engine::Vec2 centre_of(const engine::Control* c) {
    engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
  }
  void click(const engine::Control* c) { driver.click(centre_of(c)); }
  void key(int keycode, bool echo = false) {
    driver.key(keycode, true, echo);
    driver.frame();
    driver.key(keycode, false);
    driver.frame();
  }
  double game_speed() { return game::GameTimeScale(tree).get_game_speed(); }

  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  DebugSpeedWidget* widget = nullptr;
};

TEST_F(DebugSpeedWidgetTest, SpeedsAreClampedAndShownInTheirColours) {
  struct Case {
    double asked, stored;
    const char* readout;
    engine::Color colour;
    std::vector<double> highlighted;
  } cases[] = {
      {0.05, 0.1, "⚡ 游戏速度: 0.1x", DebugSpeedWidget::SLOW_COLOR, {0.1}},
      {20.0, 10.0, "⚡ 游戏速度: 10.0x", DebugSpeedWidget::VERY_FAST_COLOR, {10.0}},
      {3.0, 3.0, "⚡ 游戏速度: 3.0x", DebugSpeedWidget::FAST_COLOR, {}},
      {3.1, 3.1, "⚡ 游戏速度: 3.1x", DebugSpeedWidget::VERY_FAST_COLOR, {}},
      {0.9, 0.9, "⚡ 游戏速度: 0.9x", DebugSpeedWidget::SLOW_COLOR, {}},
      {1.0, 1.0, "⚡ 游戏速度: 1.0x", DebugSpeedWidget::NORMAL_COLOR, {1.0}},
      {2.0, 2.0, "⚡ 游戏速度: 2.0x", DebugSpeedWidget::FAST_COLOR, {2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    widget->set_game_speed(c.asked);
    EXPECT_DOUBLE_EQ(widget->get_game_speed(), c.stored);
    EXPECT_DOUBLE_EQ(game_speed(), c.stored);
    EXPECT_EQ(widget->readout()->get_text(), c.readout);
    EXPECT_EQ(widget->readout()->get_text_style().color, c.colour);
    EXPECT_EQ(widget->highlighted_presets(), c.highlighted);
    EXPECT_NEAR(widget->slider()->get_value(), c.stored, 1e-9);
  }
}

TEST_F(DebugSpeedWidgetTest, PresetsTheSliderAndResetDriveTheGameSpeed) {
  std::vector<std::string> labels;
  for (engine::Button* b : widget->preset_buttons()) labels.push_back(b->get_text());
  EXPECT_EQ(labels, (std::vector<std::string>{"0.1x", "0.5x", "1x", "2x", "5x", "10x"}));
  EXPECT_EQ(widget->highlighted_presets(), std::vector<double>{1.0});

  click(widget->toggle_button());
  ASSERT_TRUE(widget->panel()->is_visible());
  click(widget->preset_buttons().at(4));
  EXPECT_DOUBLE_EQ(game_speed(), 5.0);
  EXPECT_EQ(widget->highlighted_presets(), std::vector<double>{5.0});

  // A press on the slider sets the value there: 1.5 of 0.1 .. 10.
  engine::HSlider* slider = widget->slider();
  engine::Rect2 r = slider->get_global_rect();
  float usable = r.size.x - 2.0f * engine::HSlider::GRABBER_RADIUS;
  float x = r.position.x + engine::HSlider::GRABBER_RADIUS + usable * static_cast<float>((1.5 - 0.1) / 9.9);
  driver.click({x, r.position.y + r.size.y * 0.5f});
  EXPECT_NEAR(game_speed(), 1.5, 1e-9);
  EXPECT_EQ(widget->readout()->get_text(), "⚡ 游戏速度: 1.5x");
  EXPECT_EQ(widget->readout()->get_text_style().color, DebugSpeedWidget::FAST_COLOR);
  EXPECT_TRUE(widget->highlighted_presets().empty());

  click(widget->reset_button());
  EXPECT_DOUBLE_EQ(game_speed(), 1.0);
  EXPECT_EQ(widget->highlighted_presets(), std::vector<double>{1.0});
  EXPECT_NEAR(slider->get_value(), 1.0, 1e-9);
}

TEST_F(DebugSpeedWidgetTest, ThreeKeysToggleThePanelOncePerPress) {
  EXPECT_FALSE(widget->is_panel_visible());
  EXPECT_FALSE(widget->panel()->is_visible());
  struct Step {
    int keycode;
    bool echo;
    bool visible_after;
  } steps[] = {
      {SDLK_BACKQUOTE, false, true}, {SDLK_BACKQUOTE, true, true},  // a held key repeats: no second toggle
      {SDLK_F12, false, false},      {SDLK_F2, false, true},
      {SDLK_F2, true, true},         {SDLK_F1, false, true},         {SDLK_a, false, true},
      {SDLK_F12, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keycode);
    key(s.keycode, s.echo);
    EXPECT_EQ(widget->is_panel_visible(), s.visible_after);
    EXPECT_EQ(widget->panel()->is_visible(), s.visible_after);
  }
  // The keys work while the tree is paused.
  tree.set_paused(true);
  key(SDLK_F12);
  EXPECT_TRUE(widget->is_panel_visible());
}

TEST_F(DebugSpeedWidgetTest, TheCloseButtonHidesAndTheToggleShowsAgain) {
  click(widget->toggle_button());
  ASSERT_TRUE(widget->is_panel_visible());
  click(widget->close_button());
  EXPECT_FALSE(widget->is_panel_visible());
  click(widget->toggle_button());
  EXPECT_TRUE(widget->is_panel_visible());
  // Laid out at the top right of a 1280 x 720 view, the panel right-aligned under the button.
  EXPECT_EQ(widget->toggle_button()->get_global_rect().position, engine::Vec2(1140, 10));
  EXPECT_EQ(widget->panel()->get_global_rect().position.y, 48.0f);
  EXPECT_FLOAT_EQ(widget->panel()->get_global_rect().position.x + widget->panel()->get_size().x, 1260.0f);
  EXPECT_EQ(widget->get_layer(), 128);
}

TEST_F(DebugSpeedWidgetTest, ANewWidgetStartsAtNormalSpeedWithoutTouchingTheTimeScale) {
  widget->set_game_speed(4.0);
  game::GameTimeScale(tree).set_game_speed(2.0);  // someone else's change: not followed
  EXPECT_EQ(widget->readout()->get_text(), "⚡ 游戏速度: 4.0x");
  widget->detach_and_free();
  auto* fresh = tree.root()->make_child<DebugSpeedWidget>();
  driver.frame();
  EXPECT_EQ(fresh->readout()->get_text(), "⚡ 游戏速度: 1.0x");
  EXPECT_FALSE(fresh->is_panel_visible());
  EXPECT_DOUBLE_EQ(game_speed(), 2.0);
}

}  // namespace
