#pragma once
// The menu music and the press sound of every button in the program. A
// global service (`MenuAudio`): start-up makes one under the tree's root and
// it lives for the whole run.
//
// Screens never play menu sounds themselves. The service watches the whole
// tree and binds every button that enters it (and, once, every button
// already there), so a button sounds on press-down without any code; a
// button is bound once however it is reached. A button carrying the mark
// `menu_audio_sound_kind` = "character_select" plays the select sound,
// every other one the click. Switches and volumes come from AudioSettings
// at each press.
//
// The music plays while a screen has asked for it, its switch is on, and no
// sound preview holds it paused; a running track is never restarted.
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/node.hpp"
#include "engine/core/string_name.hpp"
#include "game/core/global_service.hpp"

namespace engine {
class Button;
class SceneTree;
}  // namespace engine

namespace game {

class MenuAudioController : public engine::Node {
 public:
  static constexpr const char* MENU_BGM_PATH = "assets/ui/sfx/menu_bgm.mp3";
  static constexpr const char* BUTTON_CLICK_PATH = "assets/ui/sfx/button_click.mp3";
  static constexpr const char* CHARACTER_SELECT_PATH = "assets/ui/sfx/character_select.mp3";
  static constexpr const char* META_BOUND = "menu_audio_bound";
  static constexpr const char* META_SOUND_KIND = "menu_audio_sound_kind";
  static constexpr const char* SOUND_KIND_CHARACTER_SELECT = "character_select";
  static constexpr int UI_SOUND_VOICES = 8;

  // Loads the two short sounds and starts decoding the music, which its
  // player gets once ready (a missing one stays silent).
  MenuAudioController();
  // The service made last and still alive; nullptr before start-up made one.
  static MenuAudioController* instance() { return ServiceSlot<MenuAudioController>::get(); }

  void play_menu_bgm();
  void refresh_menu_bgm();
  void stop_menu_bgm();
  void begin_preview_pause();
  void end_preview_pause();
  // Binds every button in the subtree of `root`, the root included.
  void register_scene_buttons(engine::Node* root);
  void play_button_click();
  void play_character_select();

  bool is_menu_bgm_requested() const { return menu_bgm_requested_; }
  int get_preview_pause_count() const { return preview_pause_count_; }
  // Null until the service is ready.
  engine::AudioPlayer* get_bgm_player() const { return bgm_player_.get(); }
  engine::AudioPlayer* get_click_player() const { return click_player_.get(); }
  engine::AudioPlayer* get_select_player() const { return select_player_.get(); }

  void _enter_tree() override;
  void _ready() override;
  void _process(double delta) override;

 private:
  void bind_button(engine::Button* button);
  void bind_subtree(engine::Node* node);
  void on_button_down(engine::Weak<engine::Button> button);
  void play_ui_sound(engine::StringName key, engine::AudioPlayer* player,
                     const std::shared_ptr<engine::AudioStream>& stream);
  void stop_bgm_player();
  engine::AudioPlayer* make_player(engine::StringName name, int voices);

  std::shared_ptr<engine::AudioStream> bgm_stream_;  // null until decoded
  std::shared_future<std::shared_ptr<engine::AudioStream>> bgm_loading_;
  std::shared_ptr<engine::AudioStream> click_stream_;
  std::shared_ptr<engine::AudioStream> select_stream_;
  engine::Weak<engine::AudioPlayer> bgm_player_;
  engine::Weak<engine::AudioPlayer> click_player_;
  engine::Weak<engine::AudioPlayer> select_player_;
  bool menu_bgm_requested_ = false;
  int preview_pause_count_ = 0;
  engine::SceneTree* subscribed_tree_ = nullptr;
  // Whether a node's class is a button, by its class: every node entering
  // the tree passes by, and in a battle hardly any is a button.
  std::unordered_map<const std::type_info*, bool> button_classes_;
  ServiceSlot<MenuAudioController> slot_{this};
};

}  // namespace game
