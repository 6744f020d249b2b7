/*
 * Plays the menu music and the button press sounds. Buttons reach it two ways: node_added reports
 * those that join later, and a deferred walk from _ready covers the tree as it stands; a meta flag
 * keeps a button from being connected twice. Music requests only set a flag, and refresh_menu_bgm
 * turns that flag, the settings and the preview pause count into the player's state, so it can be
 * called again at any time.
 */
#include "game/audio/menu_audio.hpp"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "game/settings/audio_settings.hpp"

namespace game {

namespace {

// Without a settings instance sounds stay on, and the volume below falls back to 0 dB, which
// leaves the level unchanged.
bool ui_sound_enabled(engine::StringName key) {
  AudioSettings* settings = AudioSettings::instance();
  return settings ? settings->get_ui_sound_enabled(key) : true;
}

double ui_sound_volume_db(engine::StringName key) {
  AudioSettings* settings = AudioSettings::instance();
  return settings ? settings->get_ui_sound_volume_db(key) : 0.0;
}

}  // namespace

MenuAudioController::MenuAudioController() : engine::Node("MenuAudio") {
  // The two short press sounds first: decodes take turns, so once the music
  // is decoding beside the first frames they would wait for all of it.
  click_stream_ = engine::AudioStream::load(BUTTON_CLICK_PATH);
  select_stream_ = engine::AudioStream::load(CHARACTER_SELECT_PATH);
  // The music decodes beside the first frames and starts when it is ready.
  bgm_loading_ = engine::AudioStream::load_async(MENU_BGM_PATH);
}

void MenuAudioController::_enter_tree() {
  engine::SceneTree* tree = get_tree();
  // Re-entering the same tree must not connect a second time, or each new node would be looked at
  // twice.
  if (subscribed_tree_ == tree) return;
  subscribed_tree_ = tree;
  tree->node_added.connect(
      [this](engine::Node* node) {
        // Whether a class derives from Button is the same for all its objects, so the answer is
        // cached by dynamic type and other nodes skip the cast after the first of their class.
        const std::type_info* type = &typeid(*node);
        auto known = button_classes_.find(type);
        if (known == button_classes_.end())
          known = button_classes_.emplace(type, dynamic_cast<engine::Button*>(node) != nullptr).first;
        if (!known->second) return;
        if (auto* button = dynamic_cast<engine::Button*>(node)) bind_button(button);
      },
      this);
}

engine::AudioPlayer* MenuAudioController::make_player(engine::StringName name, int voices) {
  auto* p = make_child<engine::AudioPlayer>(name);
  p->set_bus(engine::AudioServer::MASTER_BUS);
  p->set_max_polyphony(voices);
  return p;
}

void MenuAudioController::_ready() {
  bgm_player_ = make_player("MenuBgmPlayer", 1);
  click_player_ = make_player("MenuClickPlayer", UI_SOUND_VOICES);
  select_player_ = make_player("MenuSelectPlayer", UI_SOUND_VOICES);
  bgm_player_->set_loop(true);
  bgm_player_->set_stream(bgm_stream_);
  click_player_->set_stream(click_stream_);
  select_player_->set_stream(select_stream_);
  // The tree is asked for again inside the callback because the controller may have left it by the
  // time this runs.
  call_deferred([this] {
    if (engine::SceneTree* tree = get_tree()) bind_subtree(tree->root());
  });
}

void MenuAudioController::_process(double /*delta*/) {
  // A zero wait only polls, so the frame is not held up. The valid() test comes first because
  // waiting on an empty future is undefined.
  if (!bgm_loading_.valid() || bgm_loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Empties the future, so later frames return at the check above.
  bgm_loading_ = {};
  bgm_stream_ = engine::AudioStream::load(MENU_BGM_PATH);
  if (engine::AudioPlayer* p = bgm_player_.get(); p && !p->get_stream()) p->set_stream(bgm_stream_);
  // A request made while the music was loading found no stream to play; it takes effect here.
  if (menu_bgm_requested_) refresh_menu_bgm();
}

void MenuAudioController::bind_button(engine::Button* button) {
  if (!button || button->get_meta(META_BOUND).as_bool(false)) return;
  // The button can be gone when the callback runs, so the callback holds a weak reference and
  // on_button_down checks it.
  engine::Weak<engine::Button> weak(button);
  button->button_down.connect([this, weak] { on_button_down(weak); }, this);
  button->set_meta(META_BOUND, true);
}

void MenuAudioController::bind_subtree(engine::Node* node) {
  if (!node) return;
  if (auto* button = dynamic_cast<engine::Button*>(node)) bind_button(button);
  for (engine::Node* child : node->get_children()) bind_subtree(child);
}

void MenuAudioController::register_scene_buttons(engine::Node* root) { bind_subtree(root); }

void MenuAudioController::on_button_down(engine::Weak<engine::Button> button) {
  engine::Button* b = button.get();
  if (!b) return;
  const engine::Value& kind = b->get_meta(META_SOUND_KIND);
  // A button without this text meta gets the ordinary click.
  bool select = kind.is_text() && kind.as_string() == SOUND_KIND_CHARACTER_SELECT;
  if (select) {
    play_character_select();
  } else {
    play_button_click();
  }
}

void MenuAudioController::play_button_click() {
  play_ui_sound(AudioSettings::UI_SOUND_BUTTON_CLICK, click_player_.get(), click_stream_);
}

void MenuAudioController::play_character_select() {
  play_ui_sound(AudioSettings::UI_SOUND_CHARACTER_SELECT, select_player_.get(), select_stream_);
}

void MenuAudioController::play_ui_sound(engine::StringName key, engine::AudioPlayer* player,
                                        const std::shared_ptr<engine::AudioStream>& stream) {
  if (!player || !stream) return;
  if (!ui_sound_enabled(key)) return;
  if (player->get_stream() != stream) player->set_stream(stream);
  player->set_volume_db(ui_sound_volume_db(key));
  player->play();
}

void MenuAudioController::play_menu_bgm() {
  menu_bgm_requested_ = true;
  refresh_menu_bgm();
}

void MenuAudioController::stop_menu_bgm() {
  menu_bgm_requested_ = false;
  stop_bgm_player();
}

void MenuAudioController::stop_bgm_player() {
  engine::AudioPlayer* p = bgm_player_.get();
  if (!p) return;
  p->stop();
  // Clears the pause as well, so a stopped player does not stay marked as paused.
  p->set_stream_paused(false);
}

void MenuAudioController::refresh_menu_bgm() {
  engine::AudioPlayer* p = bgm_player_.get();
  if (!p) return;
  if (!menu_bgm_requested_ || !ui_sound_enabled(AudioSettings::UI_SOUND_MENU_BGM)) {
    stop_bgm_player();
    return;
  }
  if (!p->get_stream()) p->set_stream(bgm_stream_);
  p->set_loop(true);
  p->set_volume_db(ui_sound_volume_db(AudioSettings::UI_SOUND_MENU_BGM));
  p->set_stream_paused(preview_pause_count_ > 0);
  // A paused track counts as playing, so a running one is never restarted.
  if (!p->is_playing() && p->get_stream()) p->play();
}

void MenuAudioController::begin_preview_pause() {
  ++preview_pause_count_;
  refresh_menu_bgm();
}

void MenuAudioController::end_preview_pause() {
  // Pauses nest: after two begins, one end leaves the count at 1 and the music paused. An extra
  // end stays at 0 rather than going to -1, which would swallow the next begin.
  preview_pause_count_ = std::max(0, preview_pause_count_ - 1);
  refresh_menu_bgm();
}

}  // namespace game
