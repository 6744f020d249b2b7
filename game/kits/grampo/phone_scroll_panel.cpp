/*
 * Shows a two-line panel below a figure and, independently, plays a short burst of rings and
 * sparks. The panel decides nothing itself: show copies a view into its position, labels and
 * border colour, and _draw paints the box from that stored colour. The burst keeps no handle to
 * its nodes; each one carries a tween that fades it and then frees it.
 */
#include "game/kits/grampo/phone_scroll_panel.hpp"

#include <cmath>
#include <vector>

#include "engine/core/platform.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/line2d.hpp"

namespace game {

namespace {

const engine::Color PANEL_FILL(0.06f, 0.07f, 0.1f, 0.82f);
// Two lines of 23 fill the panel height of 46 exactly, so changing one means changing the other.
constexpr float LINE_HEIGHT = 23.0f;

engine::Label2D* add_label(engine::Node2D* parent, const char* name, int font_size, float top) {
  auto* label = parent->make_child<engine::Label2D>(name);
  engine::TextStyle& style = label->style();
  style.font_size = font_size;
  style.outline_size = 4;
  style.outline_color = engine::Color::black();
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  // Text wider than the fixed panel width is cut with an ellipsis instead of running over the
  // border.
  style.ellipsis = true;
  label->set_position(engine::Vec2(0.0f, top));
  label->set_size(engine::Vec2(PhoneScrollPanel::WIDTH, LINE_HEIGHT));
  return label;
}

engine::Color toward_white(engine::Color c, double amount) {
  return c.lerp(engine::Color::white(), static_cast<float>(amount));
}

float uniform(double a, double b) { return static_cast<float>(engine::rng().randf_range(a, b)); }

}  // namespace

PhoneScrollPanel::PhoneScrollPanel(engine::StringName name) : engine::Node2D(name) {
  set_z_index(Z_INDEX);
  set_visible(false);
  title_ = add_label(this, "Title", 18, 0.0f);
  roll_ = add_label(this, "RollLine", 19, LINE_HEIGHT);
}

void PhoneScrollPanel::show(const View& view) {
  // The box is drawn from its top left corner, so half the width is taken off to centre it: a half
  // height of 60 gives (-95, 68).
  set_position(engine::Vec2(-WIDTH / 2.0f, static_cast<float>(view.half_height) + BELOW_IMAGE));
  set_visible(view.visible);
  border_ = view.accent;
  if (engine::Label2D* title = title_.get()) {
    title->set_text(view.title);
    title->style().color = view.title_color;
  }
  if (engine::Label2D* roll = roll_.get()) {
    roll->set_visible(view.scrolling);
    roll->set_text(view.roll_text);
    // The roll line glows with the pulse, going from 18 percent toward white at 0 to 32 percent at
    // 1.
    roll->style().color = toward_white(view.accent, 0.18 + 0.14 * view.pulse);
  }
}

void PhoneScrollPanel::_draw(engine::Canvas& canvas) {
  engine::Rect2 box(engine::Vec2(), engine::Vec2(WIDTH, HEIGHT));
  canvas.draw_rect(box, PANEL_FILL);
  canvas.draw_rect(box, border_, false, 2.0f);
}

namespace phone_scroll_fx {

void spawn_pick_burst(engine::Node2D* vfx_root, engine::Color color) {
  for (int i = 0; i < 3; ++i) {
    std::vector<engine::Vec2> points;
    // Radii of 46, 61 and 76; each further ring is also thinner, fainter, later and grows more.
    // The first goes from about 13 to 62 units, the last from about 21 to 136.
    const float radius = 46.0f + 15.0f * i;
    for (int k = 0; k < 24; ++k)
      points.push_back(engine::Vec2::from_angle(static_cast<float>(engine::TAU * k / 24.0)) * radius);
    auto* ring = vfx_root->make_child<engine::Line2D>("PhonePickRing");
    ring->set_points(std::move(points));
    ring->set_closed(true);
    ring->set_width(3.0 - 0.5 * i);
    engine::Color c = color;
    c.a = 0.72f - 0.14f * i;
    ring->set_default_color(c);
    ring->set_z_index(58 + i);
    ring->set_scale(engine::Vec2(0.28f, 0.28f));
    const float grown = 1.35f + 0.22f * i;
    engine::Tween* t = ring->create_tween();
    t->set_parallel(true);
    t->tween_vec2([ring](engine::Vec2 v) { ring->set_scale(v); }, engine::Vec2(0.28f, 0.28f),
                  engine::Vec2(grown, grown), 0.42)
        ->set_ease(engine::Ease::QuadOut)
        ->set_delay(0.06 * i);
    t->tween_float([ring](double v) { ring->set_opacity(v); }, 1.0, 0.0, 0.42)->set_delay(0.06 * i);
    // chain() waits for both parallel tweens, so a ring is freed only after its delay and fade are
    // over, 0.54 seconds for the last.
    t->chain()->tween_callback([ring] { ring->queue_free(); });
  }
  for (int i = 0; i < 12; ++i) {
    auto* spark = vfx_root->make_child<engine::Polygon2D>("PhonePickSpark");
    spark->set_polygon({{-3.5f, -3.5f}, {3.5f, -3.5f}, {3.5f, 3.5f}, {-3.5f, 3.5f}});
    spark->set_color(color);
    spark->set_rotation(uniform(-0.8, 0.8));
    spark->set_z_index(72);
    // Sparks sit 30 degrees apart and stray at most about 9 either way, so neighbours never swap
    // places and the burst stays round.
    const engine::Vec2 to = engine::Vec2::from_angle(static_cast<float>(engine::TAU * i / 12.0) + uniform(-0.16, 0.16)) *
                            uniform(42.0, 92.0);
    engine::Tween* t = spark->create_tween();
    t->set_parallel(true);
    t->tween_vec2([spark](engine::Vec2 v) { spark->set_position(v); }, engine::Vec2(), to, uniform(0.26, 0.48))
        ->set_ease(engine::Ease::CubicOut);
    // The fade is fixed at 0.34 while the travel takes 0.26 to 0.48, so a slow spark vanishes
    // before it arrives and is freed once both are done.
    t->tween_float([spark](double v) { spark->set_opacity(v); }, 1.0, 0.0, 0.34);
    t->chain()->tween_callback([spark] { spark->queue_free(); });
  }
}

}  // namespace phone_scroll_fx

}  // namespace game
