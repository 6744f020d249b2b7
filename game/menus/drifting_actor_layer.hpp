#pragma once
// The menu screens' shared background: faint fighter portraits that drift in
// straight lines across the backdrop, turning slowly, fading in at the start
// of their way and out at its end, behind every control and never taking the
// mouse.
//
// A screen owns one and drives it: `load_actor_textures` when it becomes
// ready (after reseeding the random source), `setup_drift_layer` once its
// backdrop exists (the layer goes directly above it, so it lies beneath every
// other control), then `tick_drifters` every frame with the scaled frame time.
// Screens differ only in their DriftParams.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

struct DriftParams {
  int max_actors = 14;
  int initial_actors = 6;
  double spawn_delay_min = 0.35;
  double spawn_delay_max = 0.8;
  double size_min = 86.0;
  double size_max = 142.0;
  double speed_min = 82.0;
  double speed_max = 148.0;
  // How far outside the field paths begin and end.
  double offscreen_margin = 120.0;
  // Starting angle and turning speed are each drawn from [-range, range].
  double rotation_range = 0.18;
  double peak_alpha = 0.26;
  // A field that never follows the window; none: the visible screen size.
  std::optional<engine::Vec2> fixed_field;
  bool clip = true;
  engine::Vec2 layer_min_size;
};

// The defaults with a screen's own portrait sizes and peak opacity.
inline DriftParams drift_params(double size_min, double size_max, double peak_alpha) {
  DriftParams params;
  params.size_min = size_min;
  params.size_max = size_max;
  params.peak_alpha = peak_alpha;
  return params;
}

class DriftingActorLayer {
 public:
  static constexpr const char* LAYER_NAME = "DriftingActorLayer";
  static constexpr engine::Vec2 FALLBACK_FIELD{1280, 720};
  // The envelope's smoothstep points: fade in up to FADE_IN_END of the life,
  // fade out from FADE_OUT_START on.
  static constexpr double FADE_IN_END = 0.12;
  static constexpr double FADE_OUT_START = 0.82;

  struct Drifter {
    engine::Weak<engine::TextureRect> node;
    engine::Vec2 velocity;
    double angular_velocity = 0.0;
    double life = 0.0;
    double lifetime = 0.0;
    float side = 0.0f;
  };

  explicit DriftingActorLayer(DriftParams params = {}) : params_(std::move(params)) {}

  // Frame 0 of every listed fighter's portrait animation, each image once, in catalog order.
  void load_actor_textures();
  // Creates the layer as `screen`'s child directly after `backdrop` (the end
  // without one) and spawns the initial portraits inside the field.
  engine::Control* setup_drift_layer(engine::Control* screen, engine::Node* backdrop);
  void tick_drifters(double delta);

  // Nothing without a layer or without images.
  void spawn_drifter(bool start_on_screen);
  // Start and target points in the layer's coordinates.
  std::pair<engine::Vec2, engine::Vec2> make_drift_path(bool start_on_screen) const;
  // Opacity for the life left: 0 at spawn, the peak from FADE_IN_END to
  // FADE_OUT_START of the life, 0 at its end.
  static double get_drifter_alpha(double life, double lifetime, double peak_alpha);
  // The portrait image of a fighter; null when it has none.
  static std::shared_ptr<engine::Texture> get_actor_texture(const ActorDefinition& definition);

  engine::Vec2 field_size() const;
  const DriftParams& params() const { return params_; }
  const std::vector<std::shared_ptr<engine::Texture>>& textures() const { return textures_; }
  const std::vector<Drifter>& drifters() const { return drifters_; }
  engine::Control* layer() const { return layer_.get(); }
  double spawn_countdown() const { return spawn_countdown_; }

 private:
  DriftParams params_;
  std::vector<std::shared_ptr<engine::Texture>> textures_;
  std::vector<Drifter> drifters_;
  engine::Weak<engine::Control> layer_;
  double spawn_countdown_ = 0.0;
};

}  // namespace game
