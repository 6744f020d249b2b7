#pragma once
// A sprite that plays animations from a SpriteFrames, advanced in _process
// by the frame's (scaled) delta times its speed scale.
#include <cstdint>
#include <memory>

#include "engine/core/signal.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/sprite_frames.hpp"

namespace engine {

class AnimatedSprite2D : public SpriteBase {
 public:
  using SpriteBase::SpriteBase;

  void set_sprite_frames(std::shared_ptr<SpriteFrames> frames);
  const std::shared_ptr<SpriteFrames>& get_sprite_frames() const { return frames_; }

  // Plays `name` (empty: the current animation). Playing the animation that
  // is already playing changes nothing, so repeated requests never restart
  // it; a finished or stopped one starts again from its first frame. An
  // unknown name logs a warning and changes nothing.
  void play(StringName name = {});
  // Stops and returns to the first frame; pause() keeps the frame.
  void stop();
  void pause() { playing_ = false; }
  bool is_playing() const { return playing_; }

  StringName get_animation() const { return animation_; }
  int get_frame() const { return frame_; }
  // How far the current frame has run, 0..1.
  double get_frame_progress() const { return progress_; }
  void set_speed_scale(double s) { speed_scale_ = s; }
  double get_speed_scale() const { return speed_scale_; }

  // The texture showing now (nullptr when none).
  std::shared_ptr<Texture> get_current_texture() const;

  // A one-shot animation reached its end (not emitted for looping ones).
  Signal<> animation_finished;
  // A looping animation wrapped around.
  Signal<> animation_looped;
  Signal<> frame_changed;

  void _process(double delta) override;
  void _draw(Canvas& canvas) override;

 private:
  void advance(double delta);
  // The playing animation of `owner`, looked up again only when the frames, their
  // version or the animation's name moved (every sprite asks every frame).
  const SpriteFrames::Animation* find_animation(const SpriteFrames* owner) {
    if (found_.owner == owner && found_.version == owner->version() && found_.name == animation_)
      return found_.animation;
    return find_again(owner);
  }
  const SpriteFrames::Animation* find_again(const SpriteFrames* owner);
  struct Found {
    const SpriteFrames* owner = nullptr;
    std::uint64_t version = 0;
    StringName name;
    const SpriteFrames::Animation* animation = nullptr;
  };
  Found found_;

  std::shared_ptr<SpriteFrames> frames_;
  StringName animation_ = "default";
  int frame_ = 0;
  double progress_ = 0.0;
  double speed_scale_ = 1.0;
  bool playing_ = false;
};

}  // namespace engine
