#pragma once
// The battle's kill effect: a caption that pops up and fades, a kill sound
// and, when asked, 0.2 slow motion for 1.2 s of real time. Overlapping
// effects share the slow motion: it ends only when the last of them ends,
// through the debug settings' restore of the game speed.
//
// Lives in the stage's heads-up layer (`HudLayer/KillEffectOverlay`).
#include <memory>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/widgets.hpp"
#include "game/battle/battle_controller.hpp"

namespace game {

// The kill caption: its picture when it has one, else its text.
class KillCaption : public engine::Label {
 public:
  explicit KillCaption(engine::StringName name = "KillLabel");
  void set_picture(std::shared_ptr<engine::Texture> picture) { picture_ = std::move(picture); }
  // A copy with the same content, placement and pivot.
  std::unique_ptr<KillCaption> copy(engine::StringName name) const;
  void _draw(engine::Canvas& canvas) override;

 private:
  std::shared_ptr<engine::Texture> picture_;
};

class KillEffectOverlay : public engine::Control, public KillEffectPlayer {
 public:
  static constexpr double EFFECT_REAL_SECONDS = 1.2;
  static constexpr double POP_SECONDS = 0.05;
  static constexpr double SETTLE_SECONDS = 0.05;
  static constexpr double HOLD_SECONDS = 1.1;
  static constexpr double FADE_SECONDS = 0.05;
  static constexpr double START_SCALE = 0.1;
  static constexpr double POP_SCALE = 1.2;
  static constexpr const char* CAPTION_PICTURE = "assets/battle/kill_caption";
  static constexpr const char* KILL_SOUND = "assets/battle/sfx/kill";

  // A bare overlay; make_kill_effect_overlay() gives the one with its layout.
  explicit KillEffectOverlay(engine::StringName name = "KillEffectOverlay");

  // Starts one effect (it runs on by itself, about 1.2 s of real time).
  void play_kill_effect(bool use_slow_motion = true) override;
  // Slow-motion effects still running.
  int slow_motion_count() const { return slow_motion_count_; }

  // Once at the end of every effect.
  engine::Signal<> kill_effect_finished;

  void _enter_tree() override;
  void _exit_tree() override;

 private:
  engine::Task run_effect(bool use_slow_motion);
  void show_caption();
  void play_sound();
  void end_slow_motion();

  int slow_motion_count_ = 0;
  // Bumped when the overlay leaves the tree, so the effects waiting then are abandoned.
  int epoch_ = 0;
};

// The overlay with its caption template (`KillLabel`) and kill sound (`KillSound`).
std::unique_ptr<KillEffectOverlay> make_kill_effect_overlay();

}  // namespace game
