/*
 * Builds the title screen in the constructor and ties its button to start_duel. Once the screen is
 * in the tree, _ready hooks up the menu sounds and starts loading the battle stage in the
 * background, so that the later scene change can find it in the cache. The last line registers the
 * screen under its scene name.
 */
#include "game/ui/start_screen.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/widgets.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/scene_cache.hpp"
#include "game/ui/menu_audio.hpp"
#include "game/ui/ui_layout.hpp"

namespace game {

StartScreen::StartScreen() : engine::Control("StartScreen") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  auto* bg = make_child<engine::ColorRect>(engine::Color(0.09f, 0.07f, 0.16f), engine::StringName("Background"));
  bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  bg->set_mouse_filter(engine::MouseFilter::Ignore);

  auto* title = make_child<engine::Label>(TITLE, engine::StringName("Title"));
  title->set_text_style(centred_text(96, engine::Color(1.0f, 0.84f, 0.2f), 10, INK, true));
  place_control(title, {0.0f, 0.5f, 1.0f, 0.5f}, engine::Rect2(0, -230, 0, 160));

  start_button_ = make_child<engine::Button>(START_DUEL_TEXT, engine::StringName("BtnStartDuel"));
  engine::ButtonStyle button = engine::ButtonStyle::flat(engine::Color(0.95f, 0.45f, 0.15f), engine::Color::white(),
                                                         engine::Color(1, 1, 1, 0.5f), 12.0f);
  button.font_size = 30;
  button.outline_size = 3;
  button.outline_color = engine::Color(0.3f, 0.1f, 0.0f);
  start_button_->set_style(button);
  // The offset of -140 is half the width of 280, which centres the button on its anchor.
  place_control(start_button_, {0.5f, 0.5f, 0.5f, 0.5f}, engine::Rect2(-140, 40, 280, 76));
  start_button_->pressed.connect([this] { start_duel(); }, this);
}

void StartScreen::_ready() {
  // The buttons exist since the constructor, so they can be registered here. Without an audio
  // controller the screen works silently.
  if (MenuAudioController* audio = MenuAudioController::instance()) {
    audio->register_scene_buttons(this);
    audio->play_menu_bgm();
  }
  SceneCache::warm_in_background(this, {SceneCache::BATTLE_STAGE});
}

void StartScreen::start_duel() {
  // Reset comes before the scene change, so the new stage does not start from an earlier duel's
  // setup.
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(get_tree(), SceneCache::BATTLE_STAGE);
}

ARENA_REGISTER_SCENE(StartScreen::SCENE, [] { return std::unique_ptr<engine::Node>(new StartScreen()); });

}  // namespace game
