/*
 * Turns a fighter's audio library into volume sliders and plays samples of those sounds on a
 * borrowed player. display_actor builds the rows, whose callbacks carry a sound key into
 * on_volume, which writes the settings store, or into play_preview, which reads that store back
 * for the loudness. _preview_active records whether this panel holds the menu music's pause:
 * play_preview takes it, and the player's finished signal, stop_preview and the destructor give it
 * back through release_pause. setup_preview_player must have supplied a player before a preview
 * can sound.
 */
#include "game/menus/settings_sound_panel.hpp"

#include <algorithm>

#include "engine/audio/audio_stream.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

namespace game {

SettingsSoundPanel::SettingsSoundPanel() : engine::VBoxContainer("SettingsSoundPanel") {
  set_h_size_flags(engine::SIZE_EXPAND_FILL);
  set_v_size_flags(engine::SIZE_EXPAND_FILL);
  list_ = settings_rows::scroll_list(this);
}

// A panel freed while its preview plays must not leave the menu music paused.
SettingsSoundPanel::~SettingsSoundPanel() { release_pause(); }

void SettingsSoundPanel::setup_preview_player(engine::AudioPlayer* player) {
  _preview_player = player;
  // A null player is stored as well, which turns play_preview into a no-op. The flag keeps
  // repeated calls from connecting the finished handler twice.
  if (!player || _preview_player_connected) return;
  _preview_player_connected = true;
  player->finished.connect([this] { on_preview_finished(); }, this);
}

void SettingsSoundPanel::display_actor(ConstActorDefinitionPtr actor) {
  engine::VBoxContainer* list = list_.get();
  settings_rows::clear(list);
  rows_.clear();
  empty_label_ = nullptr;
  actor_ = std::move(actor);
  // The old rows are gone by now, so without a fighter the list stays blank; the empty note is for
  // a fighter whose library has no entries.
  if (!actor_ || !list) return;
  std::vector<std::string> keys;
  for (const auto& entry : actor_->audio_library) keys.push_back(entry.first.str());
  std::sort(keys.begin(), keys.end());
  if (keys.empty()) {
    empty_label_ = menu_parts::label(list, "Empty", EMPTY_TEXT, settings_rows::Sizes::for_platform().font);
    return;
  }
  AudioSettings* store = AudioSettings::instance();
  for (const std::string& key_text : keys) {
    engine::StringName key(key_text);
    settings_rows::RowSpec spec;
    spec.label = key_text;
    spec.min = AudioSettings::get_effect_volume_min_percent();
    spec.max = AudioSettings::get_effect_volume_max_percent();
    spec.step = AudioSettings::get_effect_volume_step_percent();
    // The store holds a plain factor and the slider a percentage; on_volume divides by the same
    // constant. With a constant of 100, a stored 0.8 would show as 80.
    spec.value = (store ? store->get_effect_volume(actor_->id, key) : AudioSettings::DEFAULT_VOLUME) *
                 AudioSettings::PERCENT_FACTOR;
    spec.suffix = PERCENT_SUFFIX;
    spec.button_text = PLAY_TEXT;
    settings_rows::SliderRow row = settings_rows::slider_row(
        list, spec, [this, key](double v) { on_volume(key, v); }, [this, key] { play_preview(key); }, this);
    if (engine::Button* play = row.button.get()) menu_style::apply_flat(play, menu_style::BLUE, engine::Color::white(),
                                                                        settings_rows::Sizes::for_platform().font);
    if (engine::HSlider* slider = row.slider.get())
      slider->drag_ended.connect(
          [this, key](bool changed) {
            if (changed) play_preview(key);
          },
          this);
    rows_.emplace_back(key_text, row);
  }
}

void SettingsSoundPanel::on_volume(engine::StringName key, double percent) {
  if (!actor_) return;
  if (AudioSettings* store = AudioSettings::instance())
    store->set_effect_volume(actor_->id, key, percent / AudioSettings::PERCENT_FACTOR, false);
  settings_changed.emit();
}

void SettingsSoundPanel::play_preview(engine::StringName key) {
  engine::AudioPlayer* player = _preview_player.get();
  if (!actor_ || !player) return;
  auto it = actor_->audio_library.find(key);
  if (it == actor_->audio_library.end()) return;
  std::shared_ptr<engine::AudioStream> stream = engine::AudioStream::load(it->second);
  if (!stream) return;
  // The pause comes after every early return, so a missing sound cannot silence the music with
  // nothing playing. Starting a second sound during the first keeps the pause already held.
  if (!_preview_active) {
    _preview_active = true;
    if (MenuAudioController* audio = MenuAudioController::instance()) audio->begin_preview_pause();
  }
  player->stop();
  player->set_stream(stream);
  AudioSettings* store = AudioSettings::instance();
  player->set_volume_db(store ? store->get_effect_volume_db(actor_->id, key) : 0.0);
  player->play();
}

void SettingsSoundPanel::stop_preview() {
  if (engine::AudioPlayer* player = _preview_player.get()) player->stop();
  // Released here directly, so the music's return does not depend on a stopped player reporting
  // that it finished.
  release_pause();
}

void SettingsSoundPanel::on_preview_finished() { release_pause(); }

void SettingsSoundPanel::release_pause() {
  // Makes release repeatable: a finish, a stop and the destructor may follow one another, yet each
  // begin_preview_pause gets one end at most.
  if (!_preview_active) return;
  _preview_active = false;
  if (MenuAudioController* audio = MenuAudioController::instance()) audio->end_preview_pause();
}

std::vector<std::string> SettingsSoundPanel::row_keys() const {
  std::vector<std::string> out;
  for (const auto& [key, row] : rows_) out.push_back(key);
  return out;
}

// The pointer leads into rows_, so the next display_actor call invalidates it. An unknown key
// gives null.
const settings_rows::SliderRow* SettingsSoundPanel::row_of(engine::StringName key) const {
  for (const auto& [k, row] : rows_)
    if (k == key.str()) return &row;
  return nullptr;
}

}  // namespace game
