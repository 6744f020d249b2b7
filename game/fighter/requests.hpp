/*
 * Declares one struct per kind of request, with defaulted public fields and static factories that
 * return a shared_ptr, so a caller can build a request in one call and still adjust it before
 * submitting. Popups show the whole path: VfxController::submit_request branches on `kind`, copies
 * the values into a label and its animation, and keeps no hold on the request. Field defaults and
 * the factories' default arguments are set separately and differ in places, so changing one does
 * not change the other.
 */
#pragma once
// Request objects: abilities, statuses and the core state their intents as
// small shared values and hand each to the controller that owns the concern.
// Controllers keep the very object only where stated (timed movement requests,
// active hitboxes), so a change after submission then takes effect.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Vec2;
using Tags = std::vector<StringName>;
using Source = engine::Weak<engine::Node>;

class ActorBody;

struct ActionRequest {
  Source source;
  StringName action;
  double duration = 0.0;
  int priority = 0;
  std::vector<StringName> blocks;  // empty blocks every action

  // Leaving out `blocks` passes an empty list, which stands for every action; a start that should
  // block less has to name what it blocks.
  static std::shared_ptr<ActionRequest> start(const engine::Node* source, StringName action, double duration,
                                              int priority = 0, std::vector<StringName> blocks = {});
};

struct AnimationRequest {
  Source source;
  StringName animation;
  int priority = 0;
  double lock_time = 0.0;
  bool flip_h = false;

  static std::shared_ptr<AnimationRequest> play(const engine::Node* source, StringName animation, int priority = 0,
                                                double lock_time = 0.0, bool flip_h = false);
};

struct AudioRequest {
  Source source;
  StringName key;
  std::string stream;  // a sound path played directly; wins over the library look-up
  int priority = 0;
  StringName cooldown_key;
  double cooldown = 0.0;
  double volume_db = 0.0;

  static std::shared_ptr<AudioRequest> from_key(const engine::Node* source, StringName key, int priority = 0,
                                                StringName cooldown_key = {}, double cooldown = 0.0,
                                                double volume_db = 0.0);
  // `key` comes last and is optional here, since the stream is played without the library look-up.
  // The argument order therefore differs from from_key after the second parameter.
  static std::shared_ptr<AudioRequest> from_stream(const engine::Node* source, const std::string& stream,
                                                   int priority = 0, StringName cooldown_key = {},
                                                   double cooldown = 0.0, double volume_db = 0.0,
                                                   StringName key = {});
};

struct DamageRequest {
  engine::Weak<ActorBody> source_actor;
  engine::Weak<ActorBody> target_actor;
  double amount = 0.0;
  Vec2 hit_point;
  Tags tags;

  static std::shared_ptr<DamageRequest> create(const ActorBody* source, const ActorBody* target, double amount,
                                               Vec2 hit_point, Tags tags = {});
};

struct HealRequest {
  engine::Weak<ActorBody> source_actor;
  engine::Weak<ActorBody> target_actor;  // none: any receiver
  double amount = 0.0;
  Tags tags;

  static std::shared_ptr<HealRequest> create(const ActorBody* source, const ActorBody* target, double amount,
                                             Tags tags = {});
};

// The area a hitbox tests: a circle, or a convex polygon / rectangle for kits that need one.
struct HitboxShape {
  enum class Kind { Circle, Rectangle, Polygon };
  // The defaults describe a circle of radius 1; switching only this to Polygon leaves `points`
  // without a single corner.
  Kind kind = Kind::Circle;
  double radius = 1.0;
  Vec2 size;
  std::vector<Vec2> points;
};

struct HitboxRequest {
  Source source;
  std::shared_ptr<HitboxShape> shape;  // none = refused
  Vec2 offset;
  double rotation = 0.0;
  double duration = 0.1;
  double delay = 0.0;
  double damage = 0.0;
  int max_results = 16;
  bool hit_once_per_target = true;
  Tags tags;

  // Leaving out `duration` passes 0.08 here, while a request filled in by hand starts at 0.1.
  static std::shared_ptr<HitboxRequest> damage_circle(const engine::Node* source, double radius, Vec2 offset,
                                                      double damage, double duration = 0.08, Tags tags = {},
                                                      double delay = 0.0);
};

struct MovementRequest {
  enum class Mode { SET_VELOCITY, KEEP_SPEED, STOP, TELEPORT };
  Source source;
  Mode mode = Mode::KEEP_SPEED;
  Vec2 velocity;
  Vec2 target_position;
  double speed = 0.0;
  int priority = 0;
  StringName tag;
  double duration = 0.0;
  // Separate from `duration`, which is what is_timed() reads: a request with nothing left here
  // still reports itself as timed.
  double remaining_duration = 0.0;
  bool initial_velocity_applied = false;
  // A flag of its own, so that recovering to a speed of 0.0 can be told from not recovering at
  // all.
  bool recover_speed = false;
  double recover_to_speed = 0.0;

  bool is_timed() const { return duration > 0.0; }

  static std::shared_ptr<MovementRequest> set_velocity(const engine::Node* source, Vec2 velocity, int priority = 0,
                                                       StringName tag = {});
  static std::shared_ptr<MovementRequest> set_velocity_for_duration(const engine::Node* source, Vec2 velocity,
                                                                    double duration, int priority = 0,
                                                                    StringName tag = {});
  // The target speed comes before the duration and both are doubles, so swapped arguments still
  // compile.
  static std::shared_ptr<MovementRequest> set_velocity_recovering_speed(const engine::Node* source, Vec2 velocity,
                                                                        double recover_to_speed, double duration,
                                                                        int priority = 0, StringName tag = {});
  static std::shared_ptr<MovementRequest> keep_speed(const engine::Node* source, double speed, Vec2 direction_hint,
                                                     int priority = 0, StringName tag = {});
  // Defaults to priority 1000, as teleport does, where the velocity and speed factories default to
  // 0.
  static std::shared_ptr<MovementRequest> stop(const engine::Node* source, int priority = 1000, StringName tag = {});
  static std::shared_ptr<MovementRequest> teleport(const engine::Node* source, Vec2 target_position,
                                                   int priority = 1000, StringName tag = {});
};

struct VfxRequest {
  enum class Kind { DAMAGE_POPUP, HEAL_POPUP, TEXT_POPUP };
  Source source;
  Kind kind = Kind::DAMAGE_POPUP;
  // Rounded up to a whole number for damage and heal popups: 12.1 is shown as 13. Text popups
  // ignore it.
  double amount = 0.0;
  Vec2 world_position;
  std::string text;
  Color color = Color::white();
  Color outline_color = Color::black();
  // Also sizes a text popup's box: the width is characters * font_size * 0.9, at least 180. Ten
  // characters at 32 give 288, while five give 144 and so get 180.
  int font_size = 32;
  int outline_size = 4;
  Vec2 start_offset;
  Vec2 end_offset{0.0f, -60.0f};
  // Half-ranges of a random shift of the start, one per axis: x = 10 moves it by -10 to 10. Zero
  // or a negative value gives no shift.
  Vec2 spread;
  // Seconds a text popup lives, raised to at least 0.05. With 0.8 it moves for 0.8, starts fading
  // at 0.36 and fades over 0.44, so both end together.
  double duration = 0.8;

  // Damage and heal popups take only the amount and position from the request; their colours, font
  // size, offsets and 0.8 second rise are fixed in submit_request.
  static std::shared_ptr<VfxRequest> damage_popup(const engine::Node* source, double amount, Vec2 world_position);
  static std::shared_ptr<VfxRequest> heal_popup(const engine::Node* source, double amount, Vec2 world_position);
  static std::shared_ptr<VfxRequest> text_popup(const engine::Node* source, const std::string& text,
                                                Vec2 world_position, Color color, int font_size = 30,
                                                double duration = 0.8, Vec2 start_offset = {},
                                                Vec2 end_offset = Vec2(0.0f, -60.0f), Vec2 spread = {},
                                                Color outline_color = Color::black(), int outline_size = 4);
};

using ActionRequestPtr = std::shared_ptr<ActionRequest>;
using AnimationRequestPtr = std::shared_ptr<AnimationRequest>;
using AudioRequestPtr = std::shared_ptr<AudioRequest>;
using DamageRequestPtr = std::shared_ptr<DamageRequest>;
using HealRequestPtr = std::shared_ptr<HealRequest>;
using HitboxRequestPtr = std::shared_ptr<HitboxRequest>;
using MovementRequestPtr = std::shared_ptr<MovementRequest>;
using VfxRequestPtr = std::shared_ptr<VfxRequest>;

}  // namespace game
