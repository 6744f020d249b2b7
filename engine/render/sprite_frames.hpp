#pragma once
// Named animations made of texture frames, shared by the sprites that play them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/string_name.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

class SpriteFrames {
 public:
  struct Frame {
    std::shared_ptr<Texture> texture;
    double duration = 1.0;  // relative: this frame shows for duration / fps seconds
  };

  // Adding an existing name keeps it as it is.
  void add_animation(StringName name);
  bool has_animation(StringName name) const { return find(name) != nullptr; }
  std::vector<StringName> get_animation_names() const;

  // Frames per second (at least 0; 0 holds the first frame); 5 by default.
  void set_animation_speed(StringName name, double fps);
  double get_animation_speed(StringName name) const;
  void set_animation_loop(StringName name, bool loop);
  bool get_animation_loop(StringName name) const;

  void add_frame(StringName name, std::shared_ptr<Texture> texture, double duration = 1.0);
  int get_frame_count(StringName name) const;
  // nullptr for an unknown animation or frame.
  const Frame* get_frame(StringName name, int index) const;
  std::shared_ptr<Texture> get_frame_texture(StringName name, int index) const;
  // Moves with every animation or frame added, for what is read from the frames and kept.
  std::uint64_t version() const { return version_; }

  struct Animation {
    StringName name;
    double fps = 5.0;
    bool loop = true;
    std::vector<Frame> frames;
  };
  // All of one animation in one look-up, for a sprite that plays it every frame;
  // nullptr for an unknown one. Valid until the version moves.
  const Animation* find_animation(StringName name) const { return find(name); }

 private:
  const Animation* find(StringName name) const;
  Animation* find(StringName name);
  std::vector<Animation> animations_;
  std::uint64_t version_ = 0;
};

}  // namespace engine
