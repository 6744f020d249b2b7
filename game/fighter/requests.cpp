/*
 * Builds the request objects that a fighter's controllers take, each through a static factory that
 * fills in the fields and raises some out-of-range values to a floor. The factories get their
 * object from make_request, whose allocator reuses freed blocks kept in a list per thread. A
 * variant, such as a teleport or a heal popup, calls a plainer factory and then changes what
 * differs, so a field added to the plainer one reaches it too.
 */
#include "game/fighter/requests.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "game/fighter/actor_body.hpp"

namespace game {

namespace {
// A melee makes and drops requests by the hundred thousand (every fighter's
// movement, every step): their blocks go back to a list of this thread's and
// are handed out again, instead of a round trip through the heap each.
thread_local bool recycled_blocks_gone = false;  // set once the thread's lists are freed

// Each T has its own list on each thread. allocate_shared rebinds this allocator to the library's
// internal type that holds the object beside its reference counts, so the blocks of one list are
// all of one size and any of them fits the next single allocation. A block freed on another thread
// simply joins that thread's list, as it is plain operator new memory.
template <typename T>
struct RecycledAllocator {
  using value_type = T;
  RecycledAllocator() = default;
  // allocate_shared needs this conversion to rebind the allocator to its internal type; there is
  // no state to carry over.
  template <typename U>
  RecycledAllocator(const RecycledAllocator<U>&) {}

  T* allocate(std::size_t n) {
    // Only single blocks are recycled, as the list records no sizes. Once the thread's list is
    // destroyed it must not be touched, so the flag sends later calls to the heap.
    if (n == 1 && !recycled_blocks_gone) {
      std::vector<void*>& list = free_blocks().list;
      if (!list.empty()) {
        // The block handed back last goes out first, as it is the likeliest to be in the cache
        // still.
        void* p = list.back();
        list.pop_back();
        return static_cast<T*>(p);
      }
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1 && !recycled_blocks_gone) {
      std::vector<void*>& list = free_blocks().list;
      // A full list lets further blocks go to the heap, which bounds what a burst of requests
      // leaves behind for each type and thread.
      if (list.size() < MAX_KEPT) {
        list.push_back(p);
        return;
      }
    }
    ::operator delete(p);
  }
  // Equal allocators must be able to free each other's blocks; these can, since every block comes
  // from operator new.
  template <typename U>
  bool operator==(const RecycledAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::size_t MAX_KEPT = 4096;
  struct FreeBlocks {
    std::vector<void*> list;
    // Runs when the thread ends. The flag is a plain bool without a destructor, so requests
    // dropped still later in the thread's shutdown can read it and free their blocks directly.
    ~FreeBlocks() {
      for (void* p : list) ::operator delete(p);
      recycled_blocks_gone = true;
    }
  };
  static FreeBlocks& free_blocks() {
    thread_local FreeBlocks blocks;
    return blocks;
  }
};

// The object and its counts share one block, so the block returns to the list only when the last
// weak_ptr is gone as well. Fields that a factory leaves alone keep the defaults of T, even in a
// reused block, because the object is constructed anew.
template <typename T>
std::shared_ptr<T> make_request() {
  return std::allocate_shared<T>(RecycledAllocator<T>());
}
}  // namespace

std::shared_ptr<ActionRequest> ActionRequest::start(const engine::Node* source, StringName action, double duration,
                                                    int priority, std::vector<StringName> blocks) {
  auto r = make_request<ActionRequest>();
  r->source = source;
  r->action = action;
  // A negative duration is stored as 0.
  r->duration = std::max(duration, 0.0);
  r->priority = priority;
  r->blocks = std::move(blocks);
  return r;
}

std::shared_ptr<AnimationRequest> AnimationRequest::play(const engine::Node* source, StringName animation,
                                                         int priority, double lock_time, bool flip_h) {
  auto r = make_request<AnimationRequest>();
  r->source = source;
  r->animation = animation;
  r->priority = priority;
  r->lock_time = lock_time;
  r->flip_h = flip_h;
  return r;
}

std::shared_ptr<AudioRequest> AudioRequest::from_key(const engine::Node* source, StringName key, int priority,
                                                     StringName cooldown_key, double cooldown, double volume_db) {
  auto r = make_request<AudioRequest>();
  r->source = source;
  r->key = key;
  r->priority = priority;
  r->cooldown_key = cooldown_key;
  r->cooldown = cooldown;
  r->volume_db = volume_db;
  return r;
}

std::shared_ptr<AudioRequest> AudioRequest::from_stream(const engine::Node* source, const std::string& stream,
                                                        int priority, StringName cooldown_key, double cooldown,
                                                        double volume_db, StringName key) {
  // The stream is added to a keyed request, so priority, cooldown and volume are filled in one
  // place for both kinds.
  auto r = from_key(source, key, priority, cooldown_key, cooldown, volume_db);
  r->stream = stream;
  return r;
}

std::shared_ptr<DamageRequest> DamageRequest::create(const ActorBody* source, const ActorBody* target, double amount,
                                                     Vec2 hit_point, Tags tags) {
  auto r = make_request<DamageRequest>();
  r->source_actor = source;
  r->target_actor = target;
  // Stored as given, negative values included; only the hitbox factory puts a floor under its
  // damage.
  r->amount = amount;
  r->hit_point = hit_point;
  r->tags = std::move(tags);
  return r;
}

std::shared_ptr<HealRequest> HealRequest::create(const ActorBody* source, const ActorBody* target, double amount,
                                                 Tags tags) {
  auto r = make_request<HealRequest>();
  r->source_actor = source;
  r->target_actor = target;
  r->amount = amount;
  r->tags = std::move(tags);
  return r;
}

std::shared_ptr<HitboxRequest> HitboxRequest::damage_circle(const engine::Node* source, double radius, Vec2 offset,
                                                            double damage, double duration, Tags tags, double delay) {
  auto r = make_request<HitboxRequest>();
  r->source = source;
  // Each request gets a shape of its own, so changing one leaves the others as they were.
  r->shape = std::make_shared<HitboxShape>();
  r->shape->kind = HitboxShape::Kind::Circle;
  // The floors keep a hitbox from having no size or no lifetime: a radius of 0.2 becomes 1, and a
  // duration of 0 becomes 0.001.
  r->shape->radius = std::max(radius, 1.0);
  r->offset = offset;
  r->damage = std::max(damage, 0.0);
  r->duration = std::max(duration, 0.001);
  r->delay = std::max(delay, 0.0);
  r->tags = std::move(tags);  // taken by value: the caller's list stays its own
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::set_velocity(const engine::Node* source, Vec2 velocity, int priority,
                                                               StringName tag) {
  auto r = make_request<MovementRequest>();
  r->source = source;
  r->mode = Mode::SET_VELOCITY;
  r->velocity = velocity;
  // A timed request sets its velocity once and afterwards holds only this speed along the body's
  // own heading: (3, 4) gives 5.
  r->speed = velocity.length();
  r->priority = priority;
  r->tag = tag;
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::set_velocity_for_duration(const engine::Node* source, Vec2 velocity,
                                                                            double duration, int priority,
                                                                            StringName tag) {
  auto r = set_velocity(source, velocity, priority, tag);
  r->duration = std::max(duration, 0.0);
  // The clock starts full, so the first submit_request takes the request as it is instead of
  // winding it up.
  r->remaining_duration = r->duration;
  r->initial_velocity_applied = false;
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::set_velocity_recovering_speed(const engine::Node* source,
                                                                                Vec2 velocity, double recover_to_speed,
                                                                                double duration, int priority,
                                                                                StringName tag) {
  auto r = set_velocity_for_duration(source, velocity, duration, priority, tag);
  // The speed then moves from the length of the velocity to recover_to_speed over the duration, in
  // MovementController::request_speed.
  r->recover_speed = true;
  // A negative speed would turn the body round, as the controller multiplies a unit direction by
  // it.
  r->recover_to_speed = std::max(recover_to_speed, 0.0);
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::keep_speed(const engine::Node* source, double speed,
                                                             Vec2 direction_hint, int priority, StringName tag) {
  auto r = make_request<MovementRequest>();
  r->source = source;
  r->mode = Mode::KEEP_SPEED;
  r->speed = speed;
  // The hint matters only while the body is at rest. A hint of (0, 2) at speed 300 is stored as
  // (0, 300); a zero hint stays zero, and the controller then heads right.
  r->velocity = direction_hint.length_squared() > 0.0f ? direction_hint.normalized() * speed : Vec2();
  r->priority = priority;
  r->tag = tag;
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::stop(const engine::Node* source, int priority, StringName tag) {
  auto r = make_request<MovementRequest>();
  r->source = source;
  r->mode = Mode::STOP;
  r->priority = priority;
  r->tag = tag;
  return r;
}

std::shared_ptr<MovementRequest> MovementRequest::teleport(const engine::Node* source, Vec2 target_position,
                                                           int priority, StringName tag) {
  // Source, priority and tag are filled as for a stop, and the controller zeroes the velocity in
  // both modes; only the mode and the target differ.
  auto r = stop(source, priority, tag);
  r->mode = Mode::TELEPORT;
  r->target_position = target_position;
  return r;
}

std::shared_ptr<VfxRequest> VfxRequest::damage_popup(const engine::Node* source, double amount, Vec2 world_position) {
  auto r = make_request<VfxRequest>();
  r->source = source;
  r->kind = Kind::DAMAGE_POPUP;
  r->amount = amount;
  r->world_position = world_position;
  return r;
}

std::shared_ptr<VfxRequest> VfxRequest::heal_popup(const engine::Node* source, double amount, Vec2 world_position) {
  // Only the kind tells the two popups apart; the amount is passed on with its sign unchanged.
  auto r = damage_popup(source, amount, world_position);
  r->kind = Kind::HEAL_POPUP;
  return r;
}

std::shared_ptr<VfxRequest> VfxRequest::text_popup(const engine::Node* source, const std::string& text,
                                                   Vec2 world_position, Color color, int font_size, double duration,
                                                   Vec2 start_offset, Vec2 end_offset, Vec2 spread,
                                                   Color outline_color, int outline_size) {
  // The values are stored unchecked, so a zero duration or font size reaches the VfxController as
  // it is.
  auto r = make_request<VfxRequest>();
  r->source = source;
  r->kind = Kind::TEXT_POPUP;
  r->text = text;
  r->world_position = world_position;
  r->color = color;
  r->font_size = font_size;
  r->duration = duration;
  r->start_offset = start_offset;
  r->end_offset = end_offset;
  r->spread = spread;
  r->outline_color = outline_color;
  r->outline_size = outline_size;
  return r;
}

}  // namespace game
