/*
 * Decides which animation request reaches the body's sprite and keeps the sprite's two tint
 * amounts up to date. A request that passes the lock test is played and leaves its own priority
 * and time as the new lock, which _process counts down before falling back to the default
 * animation. Flash and purple are sent together by push_material, so a change to either resends
 * both. The flash fades through a tweener that writes back into this controller. Until setup has
 * run, nothing ticks and no tint is pushed.
 */
#include "game/fighter/animation_controller.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/tween.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

void AnimationController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  ActorBody* body = get_body();
  has_material_ = body && body->has_sprite();
  flash_ = 0.0;
  purple_ = 0.0;
  push_material();
  ticking_ = true;
}

void AnimationController::submit_request(const AnimationRequestPtr& request) {
  ActorBody* body = get_body();
  if (request && !body) warn_misuse_once("submit_request", "called before the controller's set-up");
  if (!request || !body || !body->has_sprite_frames()) return;
  // Equal priority takes over: during a lock of priority 5, a request of 4 is dropped and another
  // 5 replaces it. Once the time is used up, priority no longer matters.
  if (lock_time_ > 0.0 && request->priority < lock_priority_) return;
  if (!body->sprite_has_animation(request->animation)) return;
  play(request->animation, request->flip_h);
  // Written only after every test has passed, so a refused request leaves the running lock
  // untouched.
  lock_priority_ = request->priority;
  lock_time_ = request->lock_time;
}

void AnimationController::play(StringName name, bool flip_h) {
  ActorBody* body = get_body();
  if (!body) return;
  Vec2 scale = body->definition ? body->definition->get_animation_scale_vector(name) : Vec2(1.0f, 1.0f);
  body->play_sprite_animation(name, flip_h, scale);
}

void AnimationController::_process(double delta) {
  if (!ticking_ || lock_time_ <= 0.0) return;
  lock_time_ -= delta;
  // Passed once per lock, in the tick that uses up the time; later ticks return at the top, so the
  // default animation is not restarted every frame.
  if (lock_time_ > 0.0) return;
  lock_priority_ = IDLE_LOCK_PRIORITY;
  ActorBody* body = get_body();
  if (body && body->definition && body->sprite_has_animation(body->definition->default_animation)) {
    play(body->definition->default_animation, false);
  }
}

// The flash's fade from full to none, stepped as a tween of its own would step
// it from its latest start: a start during or after this frame's walk over the
// game clock's tweens first moves in the next frame, as a tween made then would.
class AnimationController::FlashFade final : public engine::Tweener {
 public:
  FlashFade(AnimationController* owner, engine::SceneTree* tree) : owner_(owner), tree_(tree) {}

  void restart(double duration) {
    track_.from = 1.0;
    track_.to = 0.0;
    track_.duration = duration;
    track_.elapsed = 0.0;
    // Restarted in frame 40 after the walk, the fade ignores steps in frame 40 and first moves in
    // frame 41. Restarted before the walk, it moves in the same frame.
    held_in_frame_ = tree_->tweens_walked_this_frame(engine::TimeMode::Game) ? tree_->get_frame_count() : NOT_HELD;
  }

  double step(double dt) override {
    if (held_in_frame_ == tree_->get_frame_count()) return -1.0;
    held_in_frame_ = NOT_HELD;
    double v = 0.0, rest = -1.0;
    track_.step(dt, engine::Ease::Linear, 0.0, v, rest);
    owner_->flash_ = v;
    owner_->push_material();
    return rest;  // over: the tween ends, and the next hit makes a new one
  }

 private:
  static constexpr std::uint64_t NOT_HELD = ~std::uint64_t{0};
  AnimationController* owner_;
  engine::SceneTree* tree_;
  engine::TweenTrack<double> track_;
  std::uint64_t held_in_frame_ = NOT_HELD;
};

void AnimationController::request_flash(double duration) {
  if (!has_material_) return;
  flash_ = 1.0;
  push_material();
  // The tween owns the fade, so the raw pointer may be followed only while the tween is valid.
  if (flash_fade_ && flash_tween_ && flash_tween_->is_valid()) {
    flash_fade_->restart(duration);
    return;
  }
  flash_fade_ = nullptr;
  engine::Tween* t = create_tween();
  if (!t) return;
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  auto fade = std::make_unique<FlashFade>(this, tree);
  fade->restart(duration);
  // Taken before the move below, which leaves the unique_ptr empty.
  flash_fade_ = fade.get();
  t->tween_custom(std::move(fade));
  flash_tween_ = t;
}

void AnimationController::set_purple_intensity(double intensity) {
  purple_ = std::clamp(intensity, 0.0, 1.0);
  push_material();
}

void AnimationController::push_material() {
  if (!has_material_) return;
  if (ActorBody* body = get_body()) body->set_sprite_material(flash_, purple_);
}

}  // namespace game
