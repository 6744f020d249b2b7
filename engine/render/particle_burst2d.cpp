#include "engine/render/particle_burst2d.hpp"

#include <bit>
#include <cmath>
#include <random>  // std::random_device for unseeded bursts

namespace engine {

ParticleBurst2D::ParticleBurst2D(ParticleBurstParams params, std::uint32_t seed)
    : params_(std::move(params)), seed_(seed ? seed : std::random_device{}()) {}

void ParticleBurst2D::_ready() {
  if (emit_on_ready_ && !running_) restart();
}

void ParticleBurst2D::restart() {
  // The last run's unseen particles still take their numbers from rng().
  for (size_t i = 0; i < unborn_; ++i)
    if (!particles_[i].spawned)
      for (int k = 0; k < 5; ++k) rng().unit();
  const int amount = std::clamp(params_.amount, 0, 100000);
  particles_.assign(static_cast<size_t>(amount), Particle{});
  amount_ = particles_.size();
  const double span = std::max(params_.lifetime, 0.0) * (1.0 - std::clamp(params_.explosiveness, 0.0, 1.0));
  for (int i = 0; i < amount; ++i) particles_[static_cast<size_t>(i)].birth = span * i / std::max(amount, 1);
  // Every particle leaves around the same direction: its angle is worked out once.
  base_angle_ = params_.direction.is_zero_approx() ? 0.0f : params_.direction.angle();
  spread_ = params_.spread_degrees * static_cast<float>(PI / 180.0);
  life_ = std::max(params_.lifetime, 1e-6);
  time_ = 0.0;
  run_count_ = 0;
  frames_ = synced_frames_ = 0;
  unborn_ = 0;
  running_ = true;
  _process(0.0);  // the particles due at once appear in the first drawn frame
}

void ParticleBurst2D::spawn(Particle& p) {
  BurstRandom& random = rng();
  float r = params_.emission_radius * std::sqrt(random.unit());
  float a = static_cast<float>(TAU) * random.unit();
  p.pos = Vec2::from_angle(a) * r;
  float dir = base_angle_ + (random.unit() * 2.0f - 1.0f) * spread_;
  float speed = params_.speed_min + (params_.speed_max - params_.speed_min) * random.unit();
  p.vel = Vec2::from_angle(dir) * speed;
  p.scale = params_.scale_min + (params_.scale_max - params_.scale_min) * random.unit();
  p.spawned = true;
}

int ParticleBurst2D::alive_count() const {
  // Bringing the particles up to date changes nothing that can be seen.
  const_cast<ParticleBurst2D*>(this)->catch_up();
  int n = 0;
  for (const Particle& p : particles_) n += p.born && !p.dead;
  return n;
}

void ParticleBurst2D::_process(double delta) {
  if (!running_) return;
  if (!(delta >= 0.0)) delta = 0.0;
  // Deltas are told apart by their bits: -0 moves a particle's signs unlike +0.
  if (run_count_ == 0 || std::bit_cast<std::uint64_t>(runs_[run_count_ - 1].delta) !=
                             std::bit_cast<std::uint64_t>(delta)) {
    if (run_count_ == kRuns) catch_up();
    runs_[run_count_++] = Run{delta, 0};
  }
  ++runs_[run_count_ - 1].frames;
  time_ += delta;
  // Ages grow by the same additions, which keep their order: the youngest
  // stays the youngest, and all are dead when it is.
  youngest_ += delta;
  for (; unborn_ < amount_ && !(time_ < particles_[unborn_].birth); ++unborn_) {
    Particle& p = particles_[unborn_];
    p.born = true;
    p.born_frame = frames_;
    p.age = time_ - p.birth;  // a late frame ages it by the time it missed
    if (unborn_ == 0 || p.age < youngest_) youngest_ = p.age;
  }
  ++frames_;
  if (unborn_ == amount_ && (unborn_ == 0 || youngest_ >= life_)) {
    running_ = false;
    finished.emit();
    if (free_when_finished_ && is_inside_tree()) queue_free();
  }
}

void ParticleBurst2D::catch_up() {
  if (run_count_ == 0) return;
  const double life = life_;
  const Vec2 gravity = params_.gravity;
  // Undamped bursts (most) keep their speed: pow(1, t) is 1 for every t.
  const bool damped = params_.damping > 0.0;
  Particle* const first = particles_.data();
  Particle* const born_end = first + unborn_;
  std::uint32_t frame = synced_frames_;
  // The missed frames in turn, each as the burst once stepped it: particles
  // in index order, the age first, then the motion while it lives. Spawned on
  // its birth frame, each takes from rng() the numbers it had then.
  for (int r = 0; r < run_count_; ++r) {
    const double delta = runs_[r].delta;
    const std::uint32_t frames = runs_[r].frames;
    const float dt = static_cast<float>(delta);
    const float keep = damped ? static_cast<float>(std::pow(std::clamp(1.0 - params_.damping, 0.0, 1.0), delta)) : 1.0f;
    for (std::uint32_t k = 0; k < frames; ++k, ++frame) {
      for (Particle* p = first; p != born_end; ++p) {
        if (p->dead) continue;
        float step = dt;
        if (!p->spawned) {
          if (p->born_frame != frame) break;  // born later, as is every one after it
          spawn(*p);
          if (p->age >= life) {
            p->dead = true;
            continue;
          }
          // It moves only for the part of its birth frame it lived.
          step = static_cast<float>(p->age < delta ? p->age : delta);
        } else {
          // After its birth frame its age is at least the delta: it moves by all of it.
          p->age += delta;
          if (p->age >= life) {
            p->dead = true;
            continue;
          }
        }
        p->vel += gravity * step;
        p->vel *= keep;
        p->pos += p->vel * step;
      }
    }
  }
  run_count_ = 0;
  synced_frames_ = frames_;
}

Color ParticleBurst2D::color_at(double t) const {
  const auto& ramp = params_.color_ramp;
  if (ramp.empty()) return params_.color;
  if (ramp.size() == 1) return params_.color * ramp[0];
  double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(ramp.size() - 1);
  size_t i = std::min(static_cast<size_t>(x), ramp.size() - 2);
  return params_.color * ramp[i].lerp(ramp[i + 1], static_cast<float>(x - static_cast<double>(i)));
}

void ParticleBurst2D::_draw(Canvas& canvas) {
  catch_up();
  const double life = life_;
  // Read once: the canvas's calls could change them as far as the compiler knows.
  const float size = params_.size;
  const Texture* texture = params_.texture.get();
  auto draw_all = [&](auto colour_of) {
    for (const Particle* p = particles_.data(), *end = p + unborn_; p != end; ++p) {
      if (p->dead) continue;
      const Color c = colour_of(*p);
      if (texture) {
        Vec2 s = texture->get_size() * p->scale;
        canvas.draw_texture_rect(*texture, Rect2(p->pos - s * 0.5f, s), c);
      } else {
        canvas.draw_circle(p->pos, size * p->scale, c, true, 1.0f, true);
      }
    }
  };
  if (params_.color_ramp.empty()) {
    const Color c = params_.color;
    draw_all([c](const Particle&) { return c; });
  } else {
    draw_all([this, life](const Particle& p) { return color_at(p.age / life); });
  }
}

}  // namespace engine
