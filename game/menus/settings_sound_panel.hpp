#pragma once
// The "音效设置" tab of a fighter's settings page: every sound of the
// fighter's audio library with a volume in percent and "播放". Volumes go
// into AudioSettings in memory at once. A preview plays on the player the
// screen lends and pauses the menu music through one pause of MenuAudio,
// held until the preview ends or is stopped.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/menus/settings_rows.hpp"

namespace game {

class SettingsSoundPanel : public engine::VBoxContainer {
 public:
  static constexpr const char* EMPTY_TEXT = "这个人物还没有音效";
  static constexpr const char* PLAY_TEXT = "播放";
  static constexpr const char* PERCENT_SUFFIX = "%";

  SettingsSoundPanel();
  ~SettingsSoundPanel() override;

  // Keeps the player (not owned); the first player given is listened to for its end.
  void setup_preview_player(engine::AudioPlayer* player);
  // Rows for every sound of the fighter, by key in ascending character order; none without a fighter.
  void display_actor(ConstActorDefinitionPtr actor);
  // Stops the preview and gives back the pause, if this panel holds it.
  void stop_preview();
  // Plays the sound under `key` at its stored volume.
  void play_preview(engine::StringName key);

  engine::Signal<> settings_changed;

  // --- what tests and tools look at ---
  std::vector<std::string> row_keys() const;
  const settings_rows::SliderRow* row_of(engine::StringName key) const;
  engine::Label* empty_label() const { return empty_label_.get(); }
  bool is_preview_active() const { return _preview_active; }

 private:
  void on_volume(engine::StringName key, double percent);
  void on_preview_finished();
  void release_pause();

  engine::Weak<engine::VBoxContainer> list_;
  engine::Weak<engine::Label> empty_label_;
  engine::Weak<engine::AudioPlayer> _preview_player;
  bool _preview_player_connected = false;
  bool _preview_active = false;
  ConstActorDefinitionPtr actor_;
  std::vector<std::pair<std::string, settings_rows::SliderRow>> rows_;
};

}  // namespace game
