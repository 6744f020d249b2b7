#include "engine/render/animated_sprite2d.hpp"

#include <cmath>
#include <cstdint>

#include "engine/core/log.hpp"

namespace engine {

void AnimatedSprite2D::set_sprite_frames(std::shared_ptr<SpriteFrames> frames) {
  frames_ = std::move(frames);
  found_ = {};  // new frames may sit where the old ones were
  if (frames_ && !frames_->has_animation(animation_)) {
    std::vector<StringName> names = frames_->get_animation_names();
    if (!names.empty()) animation_ = names.front();
  }
  frame_ = 0;
  progress_ = 0.0;
}

void AnimatedSprite2D::play(StringName name) {
  if (name.empty()) name = animation_;
  if (!frames_ || !frames_->has_animation(name)) {
    log_warning(strfmt("AnimatedSprite2D %s: no animation \"%s\"", get_name().c_str(), name.c_str()));
    return;
  }
  if (name == animation_ && playing_) return;
  if (name != animation_) {
    animation_ = name;
    frame_ = 0;
    progress_ = 0.0;
    frame_changed.emit();
  } else {
    int count = frames_->get_frame_count(name);
    bool at_end = frame_ >= count - 1 && progress_ >= 1.0;
    if (at_end || count == 0) {
      frame_ = 0;
      progress_ = 0.0;
    }
  }
  playing_ = true;
}

void AnimatedSprite2D::stop() {
  playing_ = false;
  frame_ = 0;
  progress_ = 0.0;
}

std::shared_ptr<Texture> AnimatedSprite2D::get_current_texture() const {
  return frames_ ? frames_->get_frame_texture(animation_, frame_) : nullptr;
}

const SpriteFrames::Animation* AnimatedSprite2D::find_again(const SpriteFrames* owner) {
  found_ = {owner, owner->version(), animation_, owner->find_animation(animation_)};
  return found_.animation;
}

void AnimatedSprite2D::_process(double delta) {
  if (playing_) advance(delta);
}

void AnimatedSprite2D::advance(double delta) {
  if (!frames_) return;
  // One look-up a frame: found again only if a listener changed the frames.
  const SpriteFrames* owner = frames_.get();
  std::uint64_t version = owner->version();
  const SpriteFrames::Animation* anim = find_animation(owner);
  const int count = anim ? static_cast<int>(anim->frames.size()) : 0;
  const double fps = (anim ? anim->fps : 0.0) * speed_scale_;
  if (count == 0 || !(fps > 0.0) || !std::isfinite(delta) || delta <= 0.0) return;
  const bool loop = anim->loop;
  double remaining = delta * fps;  // in frame units
  // The animation playing on entry, taken only once a frame ends (most calls
  // stay within one): nothing can switch it before the first signal goes out.
  StringName started;
  // Bounded: a huge delta on a long animation cannot spin forever.
  for (int guard = 0; remaining > 0.0 && guard < 100000; ++guard) {
    if (frames_.get() != owner || owner->version() != version) {
      if (!frames_) return;
      owner = frames_.get();
      version = owner->version();
      anim = find_animation(owner);
    }
    const bool known = anim && frame_ >= 0 && frame_ < static_cast<int>(anim->frames.size());
    const double length = known ? anim->frames[static_cast<std::size_t>(frame_)].duration : 1.0;
    const double left = (1.0 - progress_) * length;
    if (remaining < left) {
      progress_ += remaining / length;
      return;
    }
    remaining -= left;
    if (guard == 0) started = animation_;
    if (frame_ + 1 < count) {
      ++frame_;
      progress_ = 0.0;
      frame_changed.emit();
    } else if (loop) {
      frame_ = 0;
      progress_ = 0.0;
      animation_looped.emit();
      if (count > 1) frame_changed.emit();
    } else {
      progress_ = 1.0;
      playing_ = false;
      animation_finished.emit();
      return;
    }
    if (!playing_ || animation_ != started) return;  // a listener stopped or switched it
  }
}

void AnimatedSprite2D::_draw(Canvas& canvas) {
  if (auto tex = get_current_texture()) draw_frame(canvas, *tex);
}

}  // namespace engine
