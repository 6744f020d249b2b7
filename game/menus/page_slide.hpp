#pragma once
// Horizontal page slides of the menus' paged grids. A paged area is a plain
// control whose children are page grids: at rest it holds one, at offset 0;
// during a slide it holds two, the outgoing page leaving to one side while
// the incoming one arrives from the other, on an ease-out cubic curve. A new
// slide on the same area first stops the running one: the page that was
// coming in snaps to rest and every other page of the area is freed at once,
// so the pages never pile up however fast the viewer pages.
//
// The caller keeps one SlideHandle per area and passes it to every call.
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/control.hpp"

namespace game {

class SlideHandle {
 public:
  bool is_running() const { return tween_.get() != nullptr; }
  engine::Tween* tween() const { return tween_.get(); }
  void set(engine::Tween* tween) { tween_ = tween; }
  // Kills the running animation where it stands; its end callback never runs.
  void kill();

 private:
  engine::Weak<engine::Tween> tween_;
};

namespace page_slide {

inline constexpr double PAGE_SLIDE_SECONDS = 0.22;
inline constexpr float PAGE_GAP = 12.0f;

// Stops the area's running slide: the page added last is set back to rest
// (offset 0, full opacity) and every other child of the area is freed at
// once. Returns that page (null for an empty area): the outgoing page of
// whatever comes next.
engine::Control* settle(engine::Control* area, SlideHandle& handle);

// A page on its way out takes no more pointer input: its buttons stand for
// entries that may have moved (a deleted team's neighbours move up). The
// slides below do this to their outgoing page.
void release_pointer(engine::Control* page);

// Puts `incoming` (already a child of `area`) at `shift` and slides it to
// rest while `outgoing` moves to -`shift`, both over `seconds`; the outgoing
// page is freed when the slide ends, then `on_done` runs (if given). Without
// an outgoing page the incoming one is placed at rest at once.
void slide(engine::Control* area, SlideHandle& handle, engine::Control* outgoing, engine::Control* incoming,
           float shift, double seconds, std::function<void()> on_done = {});

// The same page built anew in place: the outgoing page moves to -`distance`
// over `seconds` and fades out over `fade_seconds`; the incoming one comes
// from +`distance`, transparent, and moves to rest and fades in over `seconds`.
void refill(engine::Control* area, SlideHandle& handle, engine::Control* outgoing, engine::Control* incoming,
            float distance, double seconds, double fade_seconds, std::function<void()> on_done = {});

// The area's width for the shift of a slide, `fallback` while it has none yet.
float area_width(const engine::Control* area, float fallback);

// Pages needed for `count` entries of `per_page` (at least 1), and a page clamped into them.
int page_count(int count, int per_page);
int clamp_page(int page, int count, int per_page);

}  // namespace page_slide

}  // namespace game
