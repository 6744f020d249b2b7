/*
 * Keeps animations in a list searched by name; add_animation skips a name already there, so names
 * stay unique. Setters ignore unknown names and look-ups answer 0, false or null for them, while
 * add_frame creates the animation it needs. Speed and loop changes leave the version alone.
 */
#include "engine/render/sprite_frames.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

const SpriteFrames::Animation* SpriteFrames::find(StringName name) const {
  for (const Animation& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

SpriteFrames::Animation* SpriteFrames::find(StringName name) {
  // The cast to const picks the other overload; without it this would call itself forever.
  return const_cast<Animation*>(static_cast<const SpriteFrames*>(this)->find(name));
}

void SpriteFrames::add_animation(StringName name) {
  if (find(name)) return;
  Animation a;
  a.name = name;
  // May reallocate the list, so Animation pointers taken earlier can dangle.
  animations_.push_back(std::move(a));
  ++version_;
}

std::vector<StringName> SpriteFrames::get_animation_names() const {
  std::vector<StringName> out;
  for (const Animation& a : animations_) out.push_back(a.name);
  return out;
}

void SpriteFrames::set_animation_speed(StringName name, double fps) {
  // std::max(NaN, 0.0) would return NaN, hence the finite test; -3 and infinity both end as 0.
  if (Animation* a = find(name)) a->fps = std::isfinite(fps) ? std::max(fps, 0.0) : 0.0;
}

double SpriteFrames::get_animation_speed(StringName name) const {
  const Animation* a = find(name);
  return a ? a->fps : 0.0;
}

void SpriteFrames::set_animation_loop(StringName name, bool loop) {
  if (Animation* a = find(name)) a->loop = loop;
}

bool SpriteFrames::get_animation_loop(StringName name) const {
  const Animation* a = find(name);
  return a && a->loop;
}

void SpriteFrames::add_frame(StringName name, std::shared_ptr<Texture> texture, double duration) {
  add_animation(name);
  // The look-up can't fail after add_animation. A duration of 0, below 0 or NaN becomes 1.
  find(name)->frames.push_back(Frame{std::move(texture), duration > 0.0 ? duration : 1.0});
  ++version_;
}

int SpriteFrames::get_frame_count(StringName name) const {
  const Animation* a = find(name);
  return a ? static_cast<int>(a->frames.size()) : 0;
}

const SpriteFrames::Frame* SpriteFrames::get_frame(StringName name, int index) const {
  const Animation* a = find(name);
  if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return nullptr;
  return &a->frames[static_cast<size_t>(index)];
}

std::shared_ptr<Texture> SpriteFrames::get_frame_texture(StringName name, int index) const {
  const Frame* f = get_frame(name, index);
  return f ? f->texture : nullptr;
}

}  // namespace engine
