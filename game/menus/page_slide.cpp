/*
 * Animates page changes inside a paged area and frees the pages that leave. A change runs in
 * order: settle stops the running tween and returns the page at rest, the caller adds the new
 * page, then slide or refill moves both. A new page added before settle would be taken for the one
 * to keep. The two movers share run, which leaves its tween in the caller's SlideHandle, so the
 * next settle can stop it. Tween callbacks hold pages weakly and skip one that is already gone.
 */
#include "game/menus/page_slide.hpp"

#include <algorithm>
#include <utility>

namespace game {

// Dropping the reference at once makes is_running false without waiting for the tween object to go
// away.
void SlideHandle::kill() {
  if (engine::Tween* t = tween_.get()) t->kill();
  tween_.reset();
}

namespace page_slide {

namespace {

void set_x(const engine::Weak<engine::Control>& page, double x) {
  if (engine::Control* c = page.get()) c->set_position(engine::Vec2(static_cast<float>(x), c->get_position().y));
}

void set_alpha(const engine::Weak<engine::Control>& page, double a) {
  if (engine::Control* c = page.get()) c->set_opacity(a);
}

void free_page(const engine::Weak<engine::Control>& page) {
  if (engine::Control* c = page.get()) c->detach_and_free();
}

// Runs the tweeners that `add` puts in parallel, then frees `outgoing` and calls `on_done`.
void run(engine::Control* area, SlideHandle& handle, engine::Weak<engine::Control> outgoing,
         const std::function<void(engine::Tween*)>& add, std::function<void()> on_done) {
  engine::Tween* t = area->create_tween();
  if (!t) return;
  t->set_parallel(true);
  // Called before run returns, so the callers' lambdas may capture their locals by reference; what
  // they hand to the tween must be copied.
  add(t);
  // Puts the callback behind the parallel tweeners; alongside them it would free the outgoing page
  // at the start.
  t->chain();
  t->tween_callback([outgoing, done = std::move(on_done)] {
    free_page(outgoing);
    if (done) done();
  });
  handle.set(t);
}

}  // namespace

void release_pointer(engine::Control* page) {
  if (!page) return;
  page->set_mouse_filter(engine::MouseFilter::Ignore);
  // Descends through the whole subtree, since buttons deeper in the page have mouse filters of
  // their own.
  for (engine::Node* child : page->get_children())
    if (auto* c = dynamic_cast<engine::Control*>(child)) release_pointer(c);
}

engine::Control* settle(engine::Control* area, SlideHandle& handle) {
  handle.kill();
  if (!area) return nullptr;
  engine::Control* newest = nullptr;
  // Walks from the last child back, so the first live control found is the newest page, and
  // removing a child leaves the lower indices valid.
  for (int i = area->get_child_count() - 1; i >= 0; --i) {
    auto* c = dynamic_cast<engine::Control*>(area->get_child(i));
    if (!c || c->is_queued_for_deletion()) continue;
    if (!newest) {
      newest = c;
      continue;
    }
    c->detach_and_free();
  }
  if (newest) {
    newest->set_position(engine::Vec2(0.0f, newest->get_position().y));
    // A refill stopped midway leaves its incoming page half transparent, so opacity is restored
    // along with the offset.
    newest->set_opacity(1.0);
  }
  return newest;
}

void slide(engine::Control* area, SlideHandle& handle, engine::Control* outgoing, engine::Control* incoming,
           float shift, double seconds, std::function<void()> on_done) {
  if (!area || !incoming) return;
  // Nothing to animate: on_done runs before slide returns, and the handle is left as it was.
  if (!outgoing) {
    incoming->set_position(engine::Vec2(0.0f, incoming->get_position().y));
    if (on_done) on_done();
    return;
  }
  // With a shift of 412 the incoming page goes from 412 to 0 and the outgoing one from 0 to -412
  // on the same curve, so they stay 412 apart. A negative shift reverses the direction.
  incoming->set_position(engine::Vec2(shift, incoming->get_position().y));
  release_pointer(outgoing);
  engine::Weak<engine::Control> out(outgoing), in(incoming);
  run(area, handle, out,
      [&](engine::Tween* t) {
        t->tween_float([out](double x) { set_x(out, x); }, 0.0, -shift, seconds)->set_ease(engine::Ease::CubicOut);
        t->tween_float([in](double x) { set_x(in, x); }, shift, 0.0, seconds)->set_ease(engine::Ease::CubicOut);
      },
      std::move(on_done));
}

void refill(engine::Control* area, SlideHandle& handle, engine::Control* outgoing, engine::Control* incoming,
            float distance, double seconds, double fade_seconds, std::function<void()> on_done) {
  if (!area || !incoming) return;
  if (!outgoing) {
    incoming->set_position(engine::Vec2(0.0f, incoming->get_position().y));
    incoming->set_opacity(1.0);
    if (on_done) on_done();
    return;
  }
  incoming->set_position(engine::Vec2(distance, incoming->get_position().y));
  incoming->set_opacity(0.0);
  release_pointer(outgoing);
  engine::Weak<engine::Control> out(outgoing), in(incoming);
  run(area, handle, out,
      [&](engine::Tween* t) {
        auto cubic = engine::Ease::CubicOut;
        t->tween_float([out](double x) { set_x(out, x); }, 0.0, -distance, seconds)->set_ease(cubic);
        t->tween_float([out](double a) { set_alpha(out, a); }, 1.0, 0.0, fade_seconds)->set_ease(cubic);
        t->tween_float([in](double x) { set_x(in, x); }, distance, 0.0, seconds)->set_ease(cubic);
        t->tween_float([in](double a) { set_alpha(in, a); }, 0.0, 1.0, seconds)->set_ease(cubic);
      },
      std::move(on_done));
}

float area_width(const engine::Control* area, float fallback) {
  if (!area) return fallback;
  float w = area->get_size().x;
  return w > 0.0f ? w : fallback;
}

int page_count(int count, int per_page) {
  // Even an empty list has one page, which keeps the upper bound in clamp_page from falling below
  // 0.
  if (per_page <= 0 || count <= 0) return 1;
  // Rounds up: 10 entries at 9 per page give 18 / 9 = 2 pages, 9 entries give 17 / 9 = 1.
  return (count + per_page - 1) / per_page;
}

int clamp_page(int page, int count, int per_page) { return std::clamp(page, 0, page_count(count, per_page) - 1); }

}  // namespace page_slide

}  // namespace game
