#pragma once
// One-shot CPU particle bursts (sparks, dust, confetti). Every particle is
// emitted once, lives `lifetime` seconds of game time and is drawn as a disc
// (or the texture, when set) in the node's local space; the node frees itself
// when the last particle has died.
// Every frame only the burst's clock runs (its time, the births, the age of
// its youngest particle, which dies last): each particle's age and motion are
// worked out when the burst is drawn or counted, by replaying the frames it
// missed, so a burst nobody draws (headless battles) costs the same few steps
// a frame whatever its size.
#include <memory>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/burst_random.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

struct ParticleBurstParams {
  int amount = 16;
  double lifetime = 0.6;       // seconds
  double explosiveness = 1.0;  // 1: all at once; 0: spread evenly over one lifetime
  float emission_radius = 0.0f;  // particles start anywhere in this disc
  Vec2 direction{1.0f, 0.0f};
  float spread_degrees = 180.0f;  // half-angle around the direction
  Vec2 gravity{0.0f, 0.0f};       // pixels per second squared
  float speed_min = 100.0f, speed_max = 200.0f;  // pixels per second
  float scale_min = 1.0f, scale_max = 1.0f;
  float size = 4.0f;  // disc radius (or texture size factor) at scale 1
  Color color = Color::white();
  // Colours over the particle's life, evenly spaced from birth to death; each multiplies `color`.
  std::vector<Color> color_ramp;
  double damping = 0.0;  // speed lost per second (fraction of the speed, 0..1 per second)
  std::shared_ptr<Texture> texture;
};

class ParticleBurst2D : public Node2D {
 public:
  explicit ParticleBurst2D(ParticleBurstParams params = {}, std::uint32_t seed = 0);

  const ParticleBurstParams& params() const { return params_; }
  // Starts the burst (done on entering the tree unless set off beforehand).
  void restart();
  // Nothing sets it yet; _ready honours it.
  void set_emit_on_ready(bool on) { emit_on_ready_ = on; }
  // Freed at the end (true by default); otherwise it stays and only `finished` fires.
  void set_free_when_finished(bool on) { free_when_finished_ = on; }

  bool is_emitting() const { return running_; }
  int alive_count() const;
  Signal<> finished;

  void _ready() override;
  void _process(double delta) override;
  void _draw(Canvas& canvas) override;

 private:
  struct Particle {
    Vec2 pos, vel;
    double age = 0.0;    // up to the last frame replayed
    double birth = 0.0;  // burst time at which it appears
    float scale = 1.0f;
    std::uint32_t born_frame = 0;  // index of the frame it appeared in
    bool born = false, dead = false;
    bool spawned = false;  // its start (position, velocity, scale) has been drawn from rng()
  };
  void spawn(Particle& p);
  // Brings every particle's age and motion up to the last frame.
  void catch_up();
  Color color_at(double t) const;

  ParticleBurstParams params_;
  // The twister's state is most of a burst's size and only drawing the burst
  // uses it: made at the first number, the burst stays a small allocation.
  BurstRandom& rng() {
    if (!rng_) rng_ = std::make_unique<BurstRandom>(seed_);
    return *rng_;
  }
  std::uint32_t seed_ = 0;
  std::unique_ptr<BurstRandom> rng_;
  std::vector<Particle> particles_;
  // The frames [synced_frames_, frames_) whose motion is not applied yet, as
  // runs of equal deltas (a fixed step makes one run).
  struct Run {
    double delta;
    std::uint32_t frames;
  };
  static constexpr int kRuns = 8;
  Run runs_[kRuns];
  int run_count_ = 0;
  std::uint32_t frames_ = 0, synced_frames_ = 0;
  size_t amount_ = 0;      // particles_.size(), kept at hand for every frame
  size_t unborn_ = 0;      // particles are born in index order: the first not born yet
  double youngest_ = 0.0;  // the age of the youngest born particle
  double life_ = 1e-6;     // a particle's lifetime, never zero
  double time_ = 0.0;
  float base_angle_ = 0.0f, spread_ = 0.0f;  // radians, set when the burst starts
  bool running_ = false;
  bool emit_on_ready_ = true;
  bool free_when_finished_ = true;
};

}  // namespace engine
