/*
 * Runs a fighter in one of two roles, picked by mother_. On physics ticks a mother fills a
 * production timer and tosses a video onto the ground whenever it is full; a follower throws the
 * videos it holds at the nearest enemy in range. Followers gain videos from pickups and by sharing
 * with each other on contact. A hit from another team can split either role, which builds a clone
 * and turns it into a follower. Raising attack_sequence_ cancels a burst of throws still waiting
 * in its coroutine. Panels and aura are held by weak references and rebuilt when missing.
 */
#include "game/kits/voxelon_zintu/voxelon_zintu_ability.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_video_pickup.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_video_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/voxelon_zintu_ability", VoxelonZintuAbility);

namespace {

const Color ACCENT(0.12f, 0.92f, 1.0f, 1.0f);
const Color FOLLOWER_ACCENT(0.9f, 1.0f, 0.24f, 1.0f);
const Color PANEL_TEXT(0.95f, 0.98f, 1.0f, 1.0f);
const Color SPLIT_COLOR(0.74f, 1.0f, 0.16f, 1.0f);
const Color VIDEO_PLUS_COLOR(1.0f, 0.94f, 0.24f, 1.0f);
constexpr const char* TEXT_MOTHER_PANEL = "搬运视频中...";
constexpr const char* TEXT_PRODUCED = "搬运成功";
constexpr const char* TEXT_VIDEO_PLUS = "视频+1";
constexpr const char* TEXT_COLLECTED = "搬哥搬视频辛苦了";
constexpr const char* TEXT_SPLIT = "分裂";
// Compared with a squared length, so it stands for a speed of 0.01.
constexpr double STILL_SPEED_SQUARED = 0.0001;
constexpr double PANEL_WIDTH = 126.0;
constexpr double HALF_HEIGHT_WITHOUT_FRAMES = VoxelonZintuAbility::HALF_HEIGHT_DEFAULT;

// Converts degrees to radians: 36 gives about 0.628.
double half_pi_turns(double degrees) { return degrees * engine::PI / 180.0; }

// A random direction near the velocity's, or any direction when standing still.
Vec2 scatter_direction(Vec2 velocity, double max_turn) {
  // A vector this short has no useful heading to normalize, so the whole circle is used instead.
  if (velocity.length_squared() <= STILL_SPEED_SQUARED) {
    double a = engine::rng().randf_range(0.0, 2.0 * engine::PI);
    return Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  // The turn is in radians to either side: a max_turn of 0.7 allows about 40 degrees left or
  // right.
  return velocity.normalized().rotated(static_cast<float>(engine::rng().randf_range(-max_turn, max_turn)));
}

// The 28 points lie about 12.9 degrees apart and the first isn't repeated, so the line must be set
// closed to look whole.
std::vector<Vec2> ring_points(double radius) {
  std::vector<Vec2> points;
  constexpr int N = 28;
  for (int i = 0; i < N; ++i) {
    double a = 2.0 * engine::PI * i / N;
    points.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
  }
  return points;
}

engine::Line2D* add_ring(engine::Node* parent, double radius, double width, Color color, int z) {
  auto* ring = parent->make_child<engine::Line2D>("Ring");
  ring->set_points(ring_points(radius));
  ring->set_closed(true);
  ring->set_width(width);
  ring->set_default_color(color);
  ring->set_z_index(z);
  return ring;
}

// Returns null for a missing fighter, for one with another actor id and for one without this
// ability, so callers can use the result as a test of kind as well as for access.
VoxelonZintuAbility* reposter_of(ActorBody* fighter) {
  if (!fighter || fighter->actor_id != StringName(VoxelonZintuAbility::ACTOR_ID)) return nullptr;
  AbilityController* abilities = fighter->get_ability_controller();
  return abilities ? abilities->get_ability_as<VoxelonZintuAbility>(VoxelonZintuAbility::NODE_NAME) : nullptr;
}

engine::StyleBox box(Color bg, Color border) {
  engine::StyleBox s;
  s.bg_color = bg;
  s.border_color = border;
  s.border_width = 1;
  s.corner_radius = 4;
  return s;
}

// A filled box drawn in its own space from the origin (the collect sparks).
class SparkBox : public engine::Node2D {
 public:
  SparkBox(Vec2 size, Color color) : engine::Node2D("CollectSpark"), size_(size), color_(color) {}
  void _draw(engine::Canvas& canvas) override { canvas.draw_rect(engine::Rect2(Vec2(), size_), color_); }

 private:
  Vec2 size_;
  Color color_;
};

// The mother's production bar: a dark box and the part done in the accent.
class ProductionBar : public engine::Node2D {
 public:
  static constexpr float WIDTH = 110.0f, HEIGHT = 11.0f;
  ProductionBar() : engine::Node2D("ProductionBar") {}
  // Written by refresh_panels; _draw clamps it again, so a value outside 0 to 1 can't draw past
  // the box.
  double ratio = 0.0;
  void _draw(engine::Canvas& canvas) override {
    canvas.draw_style_box(engine::Rect2(Vec2(), Vec2(WIDTH, HEIGHT)),
                          box(Color(0.04f, 0.06f, 0.08f, 0.82f), Color::black()));
    float w = static_cast<float>(WIDTH * std::clamp(ratio, 0.0, 1.0));
    // An empty bar is skipped, as a box of no width would still carry a border. Half done draws 55
    // of the 110 units.
    if (w > 0.0f)
      canvas.draw_style_box(engine::Rect2(Vec2(), Vec2(w, HEIGHT)), box(ACCENT, Color(0.75f, 1.0f, 1.0f, 1.0f)));
  }
};

engine::Label2D* add_panel_label(engine::Node* panel, const std::string& text, Vec2 size, int font_size,
                                 Color color) {
  auto* label = panel->make_child<engine::Label2D>("Label");
  label->set_text(text);
  label->set_size(size);
  engine::TextStyle& style = label->style();
  style.font_size = font_size;
  style.color = color;
  style.outline_size = 4;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  style.ellipsis = true;
  return label;
}

}  // namespace

std::string VoxelonZintuAbility::video_image(int index) {
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again: -1 gives the last image, and the count itself gives the first.
  int i = ((index % VIDEO_IMAGE_COUNT) + VIDEO_IMAGE_COUNT) % VIDEO_IMAGE_COUNT;
  // The image files are numbered from 1, while indices start at 0.
  return "assets/actors/voxelon_zintu/videos/video_" + std::to_string(i + 1);
}

void VoxelonZintuAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  // Measured once and kept, because image_half_height loads a texture for each animation while
  // refresh_panels needs the value on every tick.
  half_height_ = image_half_height();
  apply_role_look();
}

// The gate for acting at all. throw_sequence asks it again around its waits, so a burst stops when
// the fighter dies, is disabled or the battle ends.
bool VoxelonZintuAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return enabled && is_living(body) && battle &&
         battle->is_battle_active();
}

void VoxelonZintuAbility::on_battle_started() {
  // A throw coroutine left from before compares its own number with this one and returns at its
  // next check.
  ++attack_sequence_;
  // A mother may split on the first hit that qualifies, while a follower has to wait out a full
  // cooldown.
  split_cooldown_remaining_ = mother_ ? 0.0 : split_cooldown;
  production_timer_ = 0.0;
  // The random first wait makes it unlikely that followers started together throw in the same
  // tick.
  attack_cooldown_remaining_ = engine::rng().randf_range(0.25, 0.75);
  contact_counts_.clear();
  first_throw_done_ = false;
  apply_role_look();
  refresh_panels();
}

// Stops throws and drops the aura but leaves the panels up; on_actor_died removes those as well.
void VoxelonZintuAbility::on_battle_resolved() {
  ++attack_sequence_;
  remove_aura();
}

void VoxelonZintuAbility::on_battle_ended() { on_battle_resolved(); }

void VoxelonZintuAbility::on_actor_died() {
  ++attack_sequence_;
  contact_counts_.clear();
  remove_panels();
  remove_aura();
}

void VoxelonZintuAbility::teardown() { on_actor_died(); }

// The follower starts with no videos and no contact history, so a clone inherits nothing
// collected. The role has to change before the look and the panels are refreshed, since both read
// mother_.
void VoxelonZintuAbility::set_as_follower() {
  mother_ = false;
  videos_.clear();
  contact_counts_.clear();
  first_throw_done_ = false;
  apply_role_look();
  remove_aura();
  refresh_panels();
}

void VoxelonZintuAbility::arm_split_cooldown(double duration) {
  // A negative duration asks for the configured cooldown; zero lets the very next hit split again.
  split_cooldown_remaining_ = duration < 0.0 ? split_cooldown : std::max(duration, 0.0);
}

void VoxelonZintuAbility::on_physics_tick(double delta) {
  split_cooldown_remaining_ = std::max(split_cooldown_remaining_ - delta, 0.0);
  // Comes before the can_act check, so the panels follow death and role changes even while the
  // fighter may not act. The split cooldown above also runs down regardless.
  refresh_panels();
  if (!can_act()) return;
  if (mother_) {
    ensure_aura();
    const double t = static_cast<double>(engine::ticks_msec());
    if (engine::Node2D* aura = aura_.get()) {
      // At 2.4 radians a second, a full turn takes about 2.6 seconds.
      aura->set_rotation(aura->get_rotation() + static_cast<float>(2.4 * delta));
      // The time is in milliseconds, so one pulse takes 2 pi / 0.012, about 524 ms, and swings the
      // scale between 0.92 and 1.08.
      float s = static_cast<float>(1.0 + 0.08 * std::sin(0.012 * t));
      aura->set_scale(Vec2(s, s));
    }
    if (ActorBody* body = get_body(); body && body->visual_root)
      body->visual_root->set_position(Vec2(0.0f, static_cast<float>(4.0 * std::sin(0.018 * t))));
    production_timer_ += delta;
    // The floor of 0.1 seconds keeps a zero or negative duration from producing a video on every
    // tick. Time beyond the limit is dropped, not carried into the next round.
    if (production_timer_ >= std::max(produce_duration, 0.1)) {
      production_timer_ = 0.0;
      produce_video();
    }
  } else {
    follower_attack(delta);
  }
}

void VoxelonZintuAbility::popup(ActorBody* on, const std::string& text, Color color, int size, Vec2 offset) {
  if (!on) return;
  show_actor_popup(on, VfxRequest::text_popup(this, text, on->get_presented_global_position(), color, size, 0.9,
                                              offset, Vec2(0.0f, -70.0f), Vec2(10.0f, 0.0f), Color::black(), 5));
}

// Relies on its caller having passed can_act, so the body is used here without a null check.
void VoxelonZintuAbility::produce_video() {
  ActorBody* body = get_body();
  const int index = static_cast<int>(engine::rng().randi() % VIDEO_IMAGE_COUNT);
  char id[160];
  // The id is the key of videos_ maps, where a repeated id counts as a video already owned. Actor,
  // image, microsecond clock and a random number together keep two videos from sharing one.
  std::snprintf(id, sizeof id, "%s:%d:%llu:%u", body->actor_id.c_str(), index,
                static_cast<unsigned long long>(engine::ticks_usec()), engine::rng().randi() & 0x7fffffffu);
  play_actor_sound(body, this, AUDIO_PRODUCE, 12, AUDIO_PRODUCE, 0.08);
  popup(body, TEXT_PRODUCED, ACCENT, 32, Vec2(-22.0f, -96.0f));
  popup(body, TEXT_VIDEO_PLUS, VIDEO_PLUS_COLOR, 30, Vec2(26.0f, -126.0f));
  toss_ground_video(id, index);
  if (body->vfx_root) {
    engine::ParticleBurstParams params;
    params.amount = 28;
    params.lifetime = 0.55;
    params.explosiveness = 0.92;
    params.spread_degrees = 180.0f;
    params.speed_min = 90.0f;
    params.speed_max = 240.0f;
    params.size = 1.0f;
    params.scale_min = 4.0f;
    params.scale_max = 10.0f;
    params.color = ACCENT;
    auto* burst = body->vfx_root->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
    burst->set_z_index(80);
  }
}

// Finds the layer by name and makes it only if absent, so fighters in the same scene share one.
// Without a battle scene the projectile root stands in, which may be null; toss_ground_video
// checks for that.
engine::Node* VoxelonZintuAbility::ground_layer() {
  ActorBody* body = get_body();
  engine::Node* scene = battle_scene(body);
  if (!scene) return context->projectile_root.get();
  if (engine::Node* layer = scene->get_child_by_name(GROUND_ROOT)) return layer;
  auto* layer = scene->make_child<engine::Node2D>(GROUND_ROOT);
  layer->set_z_index(0);
  clear_with_round(layer);
  // Drawn under the fighters: it takes the fighter container's place.
  if (engine::Node* actors = fighter_container(*this); actors && actors->get_parent() == scene)
    scene->move_child(layer, actors->get_index());
  return layer;
}

void VoxelonZintuAbility::toss_ground_video(const std::string& id, int index) {
  ActorBody* body = get_body();
  engine::Node* layer = ground_layer();
  if (!layer) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(PICKUP_SCENE);
  // Checked before anything is changed, so a wrong or missing scene leaves the lying videos alone.
  // It also makes the static_cast below valid.
  if (!dynamic_cast<VoxelonZintuVideoPickup*>(made.get())) return;
  const Vec2 position = body->get_global_position();
  const Vec2 direction = scatter_direction(body->get_linear_velocity(), 0.7);
  // A body radius of 30 gives a margin of 72; a radius of 10 would give 52 and is raised to 64.
  const double margin = std::max(get_definition()->body_radius + 42.0, 64.0);
  Vec2 landing = clamp_position_to_arena(position + direction * static_cast<float>(pickup_throw_distance), margin);
  landing += Vec2(static_cast<float>(engine::rng().randf_range(-18.0, 18.0)),
                  static_cast<float>(engine::rng().randf_range(-12.0, 12.0)));
  // Clamped a second time because the random offset can push a point at the edge back over the
  // margin.
  landing = clamp_position_to_arena(landing, margin);
  // Forgets videos already freed or waiting to be. This must come before the loop below, which
  // uses the front entry without a null check and should count only videos still lying.
  std::erase_if(lying_videos_, [](const engine::Weak<VoxelonZintuVideoPickup>& v) {
    VoxelonZintuVideoPickup* lying = v.get();
    return !lying || lying->is_queued_for_deletion();
  });
  // Removes the oldest first until there is room for one more, so the new video never takes the
  // list past MAX_LYING_VIDEOS.
  while (lying_videos_.size() >= MAX_LYING_VIDEOS) {
    lying_videos_.front().get()->queue_free();
    lying_videos_.pop_front();
  }
  auto* pickup = static_cast<VoxelonZintuVideoPickup*>(layer->add_child(std::move(made)));
  lying_videos_.emplace_back(pickup);
  // Starts 34 units out along the throw and 18 lower. The place and toss height are set first so
  // that they are ready when setup runs.
  pickup->set_global_position(position + direction * 34.0f + Vec2(0.0f, 18.0f));
  pickup->set_z_index(0);
  pickup->toss_height = pickup_throw_height;
  pickup->setup(id, index, engine::load_texture(video_image(index)), landing);
}

// Refuses for a mother, an empty id, a dead body or a video already held, and then leaves the
// pickup where it is. On success the pickup is queued for deletion here, so the caller must not
// free it too; it may be null.
bool VoxelonZintuAbility::try_pickup_video(const std::string& video_id, int texture_index,
                                           VoxelonZintuVideoPickup* pickup) {
  ActorBody* body = get_body();
  if (mother_ || video_id.empty() || !body || !body->is_alive() || videos_.count(video_id)) return false;
  videos_[video_id] = texture_index;
  play_actor_sound(body, this, AUDIO_PICKUP, 16, AUDIO_PICKUP, 0.05);
  popup(body, TEXT_COLLECTED, FOLLOWER_ACCENT, 27, Vec2(0.0f, -78.0f));
  spawn_collect_sparks(body);
  refresh_panels();
  if (pickup) pickup->queue_free();
  return true;
}

// Merges the videos not yet held and keeps the own entry for a known id. The result tells
// on_body_collided whether this side gained something, which decides if feedback is shown.
bool VoxelonZintuAbility::receive_video_ids(const std::map<std::string, int>& source) {
  bool added = false;
  for (const auto& [id, index] : source) {
    if (id.empty() || videos_.count(id)) continue;
    videos_[id] = index;
    added = true;
  }
  if (added) refresh_panels();
  return added;
}

void VoxelonZintuAbility::show_share_feedback(const std::string& text) {
  ActorBody* body = get_body();
  popup(body, text, FOLLOWER_ACCENT, 28, Vec2(0.0f, -80.0f));
  spawn_collect_sparks(body);
}

void VoxelonZintuAbility::spawn_collect_sparks(ActorBody* on) {
  if (!on || !on->vfx_root) return;
  for (int i = 0; i < 10; ++i) {
    auto* spark = on->vfx_root->add(std::make_unique<SparkBox>(Vec2(6.0f, 6.0f), FOLLOWER_ACCENT));
    // SparkBox draws from its corner, so minus 3 centres the 6-unit box on the origin; the end
    // point is shifted in the same way.
    spark->set_position(Vec2(-3.0f, -3.0f));
    spark->set_z_index(120);
    // Ten sparks at 36 degree steps, each off by at most about 11 degrees, so neighbours can't
    // swap places.
    double angle = half_pi_turns(i * 36.0) + engine::rng().randf_range(-0.2, 0.2);
    double distance = engine::rng().randf_range(24.0, 58.0);
    Vec2 end = Vec2(static_cast<float>(std::cos(angle) * distance), static_cast<float>(std::sin(angle) * distance)) -
               Vec2(3.0f, 3.0f);
    engine::Tween* fly = spark->create_tween();
    fly->set_parallel(true);
    fly->tween_vec2([spark](Vec2 p) { spark->set_position(p); }, Vec2(-3.0f, -3.0f), end, 0.28)
        ->set_ease(engine::Ease::CubicOut);
    fly->tween_float([spark](double a) { spark->set_opacity(a); }, 1.0, 0.0, 0.28);
    fly->chain()->tween_callback([spark] { spark->queue_free(); });
  }
}

void VoxelonZintuAbility::on_body_collided(ActorBody* other, Vec2 /*point*/) {
  ActorBody* body = get_body();
  if (mother_ || !body || !body->is_alive() || !other || other == body) return;
  VoxelonZintuAbility* theirs = reposter_of(other);
  if (!theirs || theirs->is_mother() || body->actor_id != other->actor_id) return;
  // Counted per partner, by instance id. The first touch only counts; from the second on, videos
  // are shared. The count isn't reset after sharing, so later touches pass on whatever is new.
  int& count = contact_counts_[other->get_instance_id()];
  ++count;
  if (count < 2) return;
  bool mine_grew = receive_video_ids(theirs->get_video_ids());
  // Runs after the own merge, so videos_ already holds the union. With {a, b} here and {b, c}
  // there, this side gains c and the other then gains a.
  bool theirs_grew = theirs->receive_video_ids(videos_);
  if (!mine_grew && !theirs_grew) return;
  spawn_collect_sparks(body);
  // A coin toss picks which of the two says the opening line and which the reply.
  const bool mine_first = engine::rng().randi() % 2 == 0;
  popup(body, mine_first ? TEXT_SHARE : TEXT_SHARE_BACK, FOLLOWER_ACCENT, 28, Vec2(0.0f, -80.0f));
  theirs->show_share_feedback(mine_first ? TEXT_SHARE_BACK : TEXT_SHARE);
}

// Compares squared distances to avoid a square root per fighter: a range of 300 becomes 90000. At
// equal distance the one earlier in the roster stays chosen. Returns null when no enemy is in
// range.
ActorBody* VoxelonZintuAbility::find_target() const {
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  if (!body || !registry) return nullptr;
  const Vec2 position = body->get_global_position();
  const double range_squared = attack_range * attack_range;
  ActorBody* best = nullptr;
  double best_squared = 0.0;
  for (ActorBody* other : registry->get_alive_actors()) {
    if (!is_enemy_of(body, other)) continue;
    double d = position.distance_squared_to(other->get_global_position());
    if (d > range_squared) continue;
    if (!best || d < best_squared) {
      best = other;
      best_squared = d;
    }
  }
  return best;
}

void VoxelonZintuAbility::follower_attack(double delta) {
  attack_cooldown_remaining_ = std::max(attack_cooldown_remaining_ - delta, 0.0);
  if (videos_.empty() || attack_cooldown_remaining_ > 0.0) return;
  ActorBody* target = find_target();
  if (!target) return;
  if (auto* actions = context->controller<ActionController>()) {
    // The action lasts for the whole burst: three videos at an interval of 0.1 seconds give 0.52.
    double duration = 0.22 + multi_throw_interval * static_cast<double>(videos_.size());
    // A refused request returns before the cooldown is set, so the attack is tried again on the
    // next tick.
    if (!actions->submit_request(ActionRequest::start(this, ATTACK_ACTION, duration, attack_action_priority)))
      return;
  }
  attack_cooldown_remaining_ = attack_cooldown;
  int seq = ++attack_sequence_;
  // The burst works on a copy, so videos gained while it runs wait for the next attack and can't
  // upset the loop.
  std::vector<std::pair<std::string, int>> list(videos_.begin(), videos_.end());  // the map keeps them by id
  ActorBody* body = get_body();
  const char* key = first_throw_done_ ? AUDIO_THROW : AUDIO_ATTACK;
  first_throw_done_ = true;
  play_actor_sound(body, this, key, 15, key, 0.1);
  if (auto* animations = context->controller<AnimationController>()) {
    bool left = target->get_global_position().x < body->get_global_position().x;
    animations->submit_request(
        AnimationRequest::play(this, get_definition()->default_animation, attack_action_priority, 0.18, left));
  }
  start_task(throw_sequence(seq, target, std::move(list)));
}

// A coroutine that throws one video per interval. Its parameters are taken by value so they live
// on in its frame across the waits, and the target is held weakly because it may be freed in
// between.
engine::Task VoxelonZintuAbility::throw_sequence(int seq, engine::Weak<ActorBody> target,
                                                 std::vector<std::pair<std::string, int>> list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (seq != attack_sequence_ || !can_act() || mother_) co_return;
    if (i > 0) {
      co_await engine::wait_seconds(std::max(multi_throw_interval, 0.01));
      // Asked again after the wait, when the battle may be over, the fighter dead or a newer
      // attack begun.
      if (seq != attack_sequence_ || !can_act() || mother_) co_return;
    }
    ActorBody* aimed = target.get();
    // A dead or vanished target ends the burst; the remaining videos aren't turned on someone
    // else.
    if (!is_living(aimed)) co_return;
    launch_video(aimed, list[i].first, list[i].second);
  }
}

void VoxelonZintuAbility::launch_video(ActorBody* target, const std::string& id, int index) {
  engine::Node2D* root = context->projectile_root.get();
  ActorBody* body = get_body();
  if (!root || !body) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(PROJECTILE_SCENE);
  if (!dynamic_cast<VoxelonZintuVideoProjectile*>(made.get())) return;
  const Vec2 position = body->get_global_position();
  Vec2 to = target->get_global_position() - position;
  // When both stand on the same spot there is no direction to normalize, so the throw goes right.
  Vec2 direction = to.length_squared() > 0.0f ? to.normalized() : Vec2(1.0f, 0.0f);
  // Begins outside the thrower's body: a radius of 30 puts the video 54 units from the centre.
  Vec2 start = position + direction * static_cast<float>(get_definition()->body_radius + 24.0);
  auto* video = static_cast<VoxelonZintuVideoProjectile*>(root->add_child(std::move(made)));
  video->set_global_position(start);
  video->damage = video_projectile_damage;
  video->launch_speed = video_projectile_speed;
  // on_damage_applied looks for this tag and ignores such hits, so a thrown video doesn't make its
  // victim split.
  video->damage_tag = DAMAGE_TAG;
  // The aim is off by up to 24 units on each axis, while the start point uses the exact direction.
  Vec2 aim = target->get_global_position() + Vec2(static_cast<float>(engine::rng().randf_range(-24.0, 24.0)),
                                                  static_cast<float>(engine::rng().randf_range(-24.0, 24.0)));
  int image = ((index % VIDEO_IMAGE_COUNT) + VIDEO_IMAGE_COUNT) % VIDEO_IMAGE_COUNT;
  video->setup(start, aim, body, get_damage_gate(), id, image, engine::load_texture(video_image(image)));
}

// Counts per player and team, so allies of another player don't use up the limit. A follower that
// asks counts itself.
int VoxelonZintuAbility::count_living_followers() const {
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  if (!body || !registry) return 0;
  int count = 0;
  for (ActorBody* other : registry->get_alive_actors()) {
    if (other->team_id != body->team_id || other->player_index != body->player_index) continue;
    if (VoxelonZintuAbility* theirs = reposter_of(other); theirs && !theirs->is_mother()) ++count;
  }
  return count;
}

void VoxelonZintuAbility::on_damage_applied(double amount, ActorBody* source, const Tags& tags) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // amounts. The flag stops a second split from starting while one is under way.
  if (!(amount > 0.0) || splitting_) return;
  if (std::find(tags.begin(), tags.end(), StringName(DAMAGE_TAG)) != tags.end()) return;
  if (split_cooldown_remaining_ > 0.0) return;
  ActorBody* body = get_body();
  // Only a living enemy's hit can split the fighter; damage without a source, from itself or from
  // its own team can't.
  if (!body || !source || source == body || source->team_id == body->team_id || !source->is_alive()) return;
  auto* health = context->controller<HealthController>();
  if (!health || !(health->current_hp > 0.0)) return;
  const double hp = health->current_hp;
  if (!(hp > 1.0)) return;
  if (count_living_followers() >= MAX_LIVING_FOLLOWERS) return;
  split(hp);
}

void VoxelonZintuAbility::split(double hp) {
  splitting_ = true;
  // Set before the clone is made, so a failed attempt also has to wait out the cooldown.
  split_cooldown_remaining_ = split_cooldown;
  double share;
  const double rounded = std::round(hp);
  // Hp that is whole within a tiny tolerance gives a whole share of at least 1: 101 at a ratio of
  // 0.5 gives 50.5, rounded to 51. Other hp keeps its fraction: 100.4 gives 50.2.
  if (std::abs(hp - rounded) <= 0.00001 * std::abs(hp) && hp >= 0.00001)
    share = std::max(std::round(rounded * split_hp_ratio), 1.0);
  else
    share = std::max(hp * split_hp_ratio, 0.001);
  ActorBody* clone = make_clone();
  if (!clone) {
    splitting_ = false;
    return;
  }
  // Writes back the hp read before the split, so the share isn't taken from the fighter that
  // splits.
  if (auto* health = context->controller<HealthController>()) health->set_current_hp(hp);
  if (auto* clone_health = clone->controller<HealthController>()) clone_health->set_current_hp(share);
  arm_split_cooldown(split_cooldown);
  if (VoxelonZintuAbility* theirs = reposter_of(clone)) {
    theirs->set_as_follower();
    // Must follow make_clone, which may have run the clone's on_battle_started; that leaves the
    // cooldown at zero for a clone still counted as a mother.
    theirs->arm_split_cooldown(split_cooldown);
  }
  show_split_effects(clone);
  last_follower_ = clone;
  splitting_ = false;
}

// Returns null when there is no definition or no parent to put the clone in, and split then gives
// up. On success the container owns the clone and the result is a borrowed pointer.
ActorBody* VoxelonZintuAbility::make_clone() {
  ActorBody* body = get_body();
  const ActorDefinition* definition = get_definition();
  engine::Node* container = body ? body->get_parent() : nullptr;
  if (!definition || !container) return nullptr;
  std::unique_ptr<engine::Node> node = engine::scene_registry().create(ActorBody::SCENE);
  std::unique_ptr<ActorBody> made;
  if (auto* b = dynamic_cast<ActorBody*>(node.get())) {
    // Ownership moves only after the cast has succeeded; a node of another type stays with its
    // pointer and is freed with it, and the body is built in code instead.
    node.release();
    made.reset(b);
  } else {
    made = make_actor_body_scene();
  }
  // A copy of the record this fighter runs on: it already carries the viewer's
  // settings, so they are not applied a second time and every generation looks
  // and plays like the first.
  auto runtime = std::make_shared<ActorDefinition>(*definition);
  FighterRoster* registry = get_roster();
  // Done before the clone enters the tree, so it already has its definition, team and roster when
  // it's added.
  made->initialize(runtime, body->player_index, body->team_id, registry, get_damage_gate(),
                   context->battle.get(), context->projectile_root.get());

  const Vec2 direction = scatter_direction(body->get_linear_velocity(), 0.9);
  // A spawn distance of 90 with a jitter of 20 gives 70 to 110, but never less than the body
  // radius plus 18.
  const double distance = std::max(split_spawn_distance + engine::rng().randf_range(-split_spawn_jitter,
                                                                                     split_spawn_jitter),
                                   definition->body_radius + 18.0);
  const double margin = std::max(definition->body_radius + 42.0, 64.0);
  const Vec2 position =
      clamp_position_to_arena(body->get_global_position() + direction * static_cast<float>(distance), margin);
  ActorBody* clone = container->add(std::move(made));
  // Set after adding, because a global position depends on the parent's transform.
  clone->set_global_position(position);
  clone->set_linear_velocity(direction * static_cast<float>(split_push_speed));
  join_battle(clone, registry);
  if (BattleState* battle = get_battle(); battle && battle->is_battle_active())
    if (AbilityController* abilities = clone->get_ability_controller()) abilities->notify_battle_started();
  return clone;
}

void VoxelonZintuAbility::show_split_effects(ActorBody* clone) {
  ActorBody* body = get_body();
  engine::Node* layer = world_effects_layer(*this);
  if (layer) {
    auto* label = layer->make_child<engine::Label2D>("SplitText");
    label->set_text(TEXT_SPLIT);
    label->set_size(Vec2(110.0f, 46.0f));
    engine::TextStyle& style = label->style();
    style.font_size = 34;
    style.color = SPLIT_COLOR;
    style.outline_size = 5;
    style.h_align = engine::HAlign::Center;
    style.v_align = engine::VAlign::Center;
    label->set_z_index(950);
    // The box is centred on the point.
    Vec2 mid = (body->get_global_position() + clone->get_global_position()) * 0.5f - Vec2(55.0f, 58.0f + 23.0f);
    label->set_global_position(mid);
    engine::Tween* rise = label->create_tween();
    rise->set_parallel(true);
    rise->tween_vec2([label](Vec2 p) { label->set_global_position(p); }, mid, mid - Vec2(0.0f, 54.0f), 0.65);
    rise->tween_float([label](double a) { label->set_opacity(a); }, 1.0, 0.0, 0.65);
    rise->chain()->tween_callback([label] { label->queue_free(); });
  }
  // At least 28, so a small body still gets a visible ring. A radius of 40 grows from 14 to 54
  // units as the scale goes from 0.35 to 1.35.
  const double radius = std::max(get_definition()->body_radius, 28.0);
  for (ActorBody* fighter : {body, clone}) {
    if (!fighter->vfx_root) continue;
    Color c = SPLIT_COLOR;
    c.a = 0.78f;
    engine::Line2D* ring = add_ring(fighter->vfx_root, radius, 5.0, c, 150);
    ring->set_scale(Vec2(0.35f, 0.35f));
    engine::Tween* grow = ring->create_tween();
    grow->set_parallel(true);
    grow->tween_vec2([ring](Vec2 s) { ring->set_scale(s); }, Vec2(0.35f, 0.35f), Vec2(1.35f, 1.35f), 0.34)
        ->set_ease(engine::Ease::QuadOut);
    grow->tween_float([ring](double a) { ring->set_opacity(a); }, 1.0, 0.0, 0.34);
    grow->chain()->tween_callback([ring] { ring->queue_free(); });
  }
}

void VoxelonZintuAbility::apply_role_look() {
  ActorBody* body = get_body();
  if (!body) return;
  // The role can be applied before the body has looked up its nodes, and without them neither
  // scale nor position could be set.
  if (!body->presentation_root || !body->visual_root) body->resolve_nodes();
  if (body->presentation_root) {
    float s = mother_ ? 1.0f : static_cast<float>(follower_scale);
    body->presentation_root->set_scale(Vec2(s, s));
  }
  // Clears the offset left by a mother's bobbing, which no tick would undo once the fighter is a
  // follower.
  if (!mother_ && body->visual_root) body->visual_root->set_position(Vec2());
}

// Takes the tallest first frame over all animations, scaled as drawn, but no less than the body's
// diameter. A texture 200 high at scale 0.5 counts as 100 and gives 50. Animations without a frame
// or a loadable texture are passed over.
double VoxelonZintuAbility::image_half_height() const {
  const ActorDefinition* definition = get_definition();
  if (!definition) return HALF_HEIGHT_WITHOUT_FRAMES;
  if (!definition->sprite_frames) return HALF_HEIGHT_WITHOUT_FRAMES;
  double tallest = 2.0 * definition->body_radius;
  for (const StringName& animation : definition->sprite_frames->order) {
    std::string frame = definition->sprite_frames->first_frame(animation);
    if (frame.empty()) continue;
    if (auto texture = engine::load_texture(frame))
      tallest = std::max(tallest, texture->get_height() * definition->get_animation_scale(animation));
  }
  return tallest / 2.0;
}

// Builds the panel of the current role when it's missing, hides the other role's and updates place
// and content. It can be called at any time, as it returns early without a body or effects root.
void VoxelonZintuAbility::refresh_panels() {
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  // Centres the 126-unit panel below the picture: a half height of 50 puts its corner at (-63,
  // 58).
  const Vec2 place(static_cast<float>(-PANEL_WIDTH / 2.0), static_cast<float>(half_height_ + 8.0));
  const bool alive = body->is_alive();
  if (mother_) {
    if (!mother_panel_.get()) {
      auto* panel = body->vfx_root->make_child<engine::Node2D>("VoxelonZintuMotherPanel");
      panel->set_z_index(70);
      add_panel_label(panel, TEXT_MOTHER_PANEL, Vec2(static_cast<float>(PANEL_WIDTH), 21.0f), 15, PANEL_TEXT);
      auto* bar = panel->add(std::make_unique<ProductionBar>());
      bar->set_position(Vec2(8.0f, 22.0f));
      mother_panel_ = panel;
      mother_bar_ = bar;
    }
    if (engine::Node2D* other = follower_panel_.get()) other->set_visible(false);
    engine::Node2D* panel = mother_panel_.get();
    panel->set_position(place);
    panel->set_visible(alive);
    if (auto* bar = dynamic_cast<ProductionBar*>(mother_bar_.get()))
      bar->ratio = std::clamp(production_timer_ / std::max(produce_duration, 0.1), 0.0, 1.0);
  } else {
    if (!follower_panel_.get()) {
      auto* panel = body->vfx_root->make_child<engine::Node2D>("VoxelonZintuFollowerPanel");
      panel->set_z_index(66);
      follower_label_ = add_panel_label(panel, std::string(), Vec2(static_cast<float>(PANEL_WIDTH), 26.0f), 18,
                                        FOLLOWER_ACCENT);
      follower_panel_ = panel;
      // No real count is -1, so the text is written on the first pass even with zero videos.
      shown_count_ = -1;
    }
    if (engine::Node2D* other = mother_panel_.get()) other->set_visible(false);
    engine::Node2D* panel = follower_panel_.get();
    panel->set_position(place);
    panel->set_visible(alive);
    const int count = static_cast<int>(videos_.size());
    // This runs on every tick, so the text is set only when the count has changed.
    if (engine::Label2D* label = follower_label_.get(); label && count != shown_count_) {
      char text[32];
      std::snprintf(text, sizeof text, "视频 x%d", count);
      label->set_text(text);
      shown_count_ = count;
    }
  }
}

// Called on each tick of an acting mother and returns at once while the aura exists, so one
// removed after a battle comes back in the next.
void VoxelonZintuAbility::ensure_aura() {
  if (aura_.get()) return;
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  auto* aura = body->vfx_root->make_child<engine::Node2D>("VoxelonZintuAura");
  aura->set_z_index(40);
  const double radii[3] = {34.0, 49.0, 64.0};
  const float alphas[3] = {0.42f, 0.34f, 0.26f};
  for (int i = 0; i < 3; ++i) {
    Color c = ACCENT;
    c.a = alphas[i];
    engine::Line2D* ring = add_ring(aura, radii[i], 2.0, c, 0);
    // Turns the rings by 0, 0.7 and 1.4 radians so that their corners don't line up.
    ring->set_rotation(static_cast<float>(0.7 * i));
  }
  aura_ = aura;
}

void VoxelonZintuAbility::remove_aura() {
  // Takes the aura out of the tree right away, where queue_free would leave it until later.
  if (engine::Node2D* aura = aura_.get()) aura->detach_and_free();
  aura_ = nullptr;
}

void VoxelonZintuAbility::remove_panels() {
  if (engine::Node2D* p = mother_panel_.get()) p->detach_and_free();
  if (engine::Node2D* p = follower_panel_.get()) p->detach_and_free();
  mother_panel_ = nullptr;
  // The bar and the label are children of the panels and go with them. Clearing all four
  // references lets refresh_panels build a fresh set.
  mother_bar_ = nullptr;
  follower_panel_ = nullptr;
  follower_label_ = nullptr;
}

}  // namespace game
