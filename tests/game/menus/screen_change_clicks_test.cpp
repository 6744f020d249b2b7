// A double click on a button that changes the screen: its second click must
// not act on whatever the new screen has under the pointer. Driven by SDL
// mouse events as the window gets them, through the window's translation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/hud/result_panel.hpp"
#include "game/hud/wheel_result_panel.hpp"
#include "game/menus/character_select.hpp"
#include "game/menus/start_screen.hpp"
#include "support/menu_fixture.hpp"

using namespace game;
using game::testing::MenuFixture;

namespace {

class ScreenChangeClicks : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The start screen's gate answered, so its menu lies open.
    user_dir.write(StartScreen::ANNOUNCEMENT_CONFIG_PATH,
                   "[agreement]\nuser_agreement_accepted=true\n\n[announcement]\nhide_start_announcement=true\n\n"
                   "[free_notice]\nhide_start_free_notice=true\n");
  }

  // One button event as SDL reports it, `clicks` counting the clicks in a row,
  // then a few frames (a double click takes longer than one frame).
  void sdl_button(engine::Vec2 at, bool down, int clicks) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    engine::InputMapping same;
    same.window_size = same.output_size = engine::Vec2{1280, 720};
    engine::InputEvent out[2];
    int n = engine::translate_sdl_event(e, same, out);
    for (int i = 0; i < n; ++i) tree.push_input(out[i]);
    driver.frame(3);
  }
  void sdl_double_click(const engine::Control* c) {
    ASSERT_NE(c, nullptr);
    engine::Vec2 at = centre_of(c);
    tree.push_input(engine::InputEvent::mouse_motion(at, {}));
    for (int clicks = 1; clicks <= 2; ++clicks) {
      sdl_button(at, true, clicks);
      sdl_button(at, false, clicks);
    }
    driver.frame();
  }
  // A stand-in battle scene holding a heads-up layer.
  engine::CanvasLayer* open_hud() {
    open<engine::Node>(StartScreen::SCENE_PATH);  // the services
    auto scene = std::make_unique<engine::Node>("Stage");
    engine::CanvasLayer* hud = scene->make_child<engine::CanvasLayer>("HudLayer");
    tree.change_scene_to_node(std::move(scene));
    driver.frame();
    return hud;
  }
};

TEST_F(ScreenChangeClicks, TheSecondClickOfADoubleClickStaysOnTheScreenItLeft) {
  struct Case {
    const char* what;
    // Shows the screen and gives the button to double-click.
    std::function<engine::Button*()> show;
    std::function<bool()> arrived;
  } cases[] = {
      {"返回主菜单 of a result panel",
       [&]() -> engine::Button* {
         ResultPanel* panel = open_hud()->add(make_result_panel());
         panel->show_result(nullptr, "P1 获胜！", false);
         wait(3.0);
         return panel->get_node_as<engine::Button>("BtnBackToMenu");
       },
       [&] { return dynamic_cast<StartScreen*>(tree.get_current_scene()) != nullptr; }},
      {"返回菜单 of the wheel result panel",
       [&]() -> engine::Button* {
         std::unique_ptr<engine::Node> node = engine::scene_registry().create(WheelResultPanel::SCENE);
         auto* panel = dynamic_cast<WheelResultPanel*>(node.get());
         if (!panel) return nullptr;
         node.release();
         open_hud()->add(std::unique_ptr<WheelResultPanel>(panel))->show_result("碰碰队", {});
         wait(3.0);
         return panel->menu_button();
       },
       [&] { return dynamic_cast<StartScreen*>(tree.get_current_scene()) != nullptr; }},
      {"1v1决斗 of the start screen",
       [&]() -> engine::Button* {
         auto* start = open<StartScreen>(StartScreen::SCENE_PATH);
         wait(0.5);
         return start ? start->start_button() : nullptr;
       },
       [&] {
         auto* select = dynamic_cast<CharacterSelect*>(tree.get_current_scene());
         return select && select->selected_actor_path().empty();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Button* button = c.show();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->is_visible_in_tree());
    sdl_double_click(button);
    wait(0.5);
    EXPECT_TRUE(c.arrived()) << "now on " << current_scene_name();
  }
}

}  // namespace
