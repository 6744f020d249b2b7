/*
 * Draws a fighter's hit points as a cross-shaped gauge with two labels and keeps it upright above
 * the body. Binding through initialize() connects to the health signal, works out the height above
 * the fighter and pushes the first values by hand. From then on a health change updates the ratio
 * and the labels, while _process only moves the bar, and _draw turns the layers from
 * gauge_pieces() into rectangles. The health is held weakly, so body() may be null at any time and
 * its callers fall back to defaults or skip their work.
 */
#include "game/hud/hp_bar.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/canvas.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/number_text.hpp"
#include "game/hud/boxed_label.hpp"
#include "game/hud/ui_layout.hpp"

namespace game {

namespace {

constexpr engine::Color PLAYER_COLORS[] = {
    {0.4f, 0.75f, 1.0f},  {1.0f, 0.4f, 0.4f},   {0.4f, 0.95f, 0.45f}, {1.0f, 0.85f, 0.2f},  {0.85f, 0.58f, 1.0f},
    {1.0f, 0.58f, 0.3f},  {0.32f, 0.92f, 0.88f}, {1.0f, 0.42f, 0.72f}, {0.72f, 0.92f, 0.35f}, {0.72f, 0.72f, 0.78f},
};
constexpr int PLAYER_COLOR_COUNT = static_cast<int>(sizeof(PLAYER_COLORS) / sizeof(PLAYER_COLORS[0]));

constexpr float HALF_T = HpBar::CROSS_THICKNESS / 2.0f;
constexpr float HALF_W = HpBar::CROSS_WIDTH / 2.0f;
constexpr float HALF_H = HpBar::CROSS_HEIGHT / 2.0f;

// Both arms grown by `margin` on every side.
HpBar::Piece cross(float margin, engine::Color color) {
  return {engine::Rect2(-HALF_T - margin, -HALF_H - margin, HpBar::CROSS_THICKNESS + 2 * margin,
                        HpBar::CROSS_HEIGHT + 2 * margin),
          engine::Rect2(-HALF_W - margin, -HALF_T - margin, HpBar::CROSS_WIDTH + 2 * margin,
                        HpBar::CROSS_THICKNESS + 2 * margin),
          color};
}

engine::TextStyle label_style(int size, engine::Color color, int outline, float outline_alpha) {
  return centred_text(size, color, outline, engine::Color(0, 0, 0, outline_alpha));
}

}  // namespace

// Out-of-range indices take the nearest end of the table: -1 gives the first colour, 12 the last.
engine::Color HpBar::player_color(int player_index) {
  return PLAYER_COLORS[std::clamp(player_index, 0, PLAYER_COLOR_COUNT - 1)];
}

HpBar::HpBar() : engine::Node2D("HpBar") {
  set_z_index(Z_INDEX);
  set_z_as_relative(false);
  hp_label_ = make_child<BoxedLabel>("", engine::StringName("HpLabel"));
  hp_label_->set_text_style(label_style(HP_FONT_SIZE, COLOR_TEXT, HP_OUTLINE_SIZE, 0.9f));
  // The number's box is exactly the horizontal arm, 84 by 26 around the bar's origin, so it is
  // centred on the cross.
  hp_label_->set_rect(engine::Rect2(-HALF_W, -HALF_T, CROSS_WIDTH, CROSS_THICKNESS));
  player_label_ = make_child<BoxedLabel>("P1", engine::StringName("PlayerLabel"));
  // Team names are as long as the viewer typed them: the label cuts them to its box.
  engine::TextStyle player_style = label_style(PLAYER_FONT_SIZE, player_color(0), PLAYER_OUTLINE_SIZE, 0.95f);
  player_style.ellipsis = true;
  player_label_->set_text_style(player_style);
  // With the cross's top at -42 the box starts at -76 and ends at -48, six units clear of the
  // cross.
  player_label_->set_rect(engine::Rect2(-130.0f, -HALF_H - PLAYER_LABEL_GAP, 260.0f, 28.0f));
  for (engine::Label* l : {hp_label_, player_label_}) l->set_mouse_filter(engine::MouseFilter::Ignore);
}

// Goes through the weak health reference on each call instead of keeping a body pointer, so a
// health controller that is gone yields null here.
inline ActorBody* HpBar::body() const {
  HealthController* h = health_.get();
  return (h && h->context) ? h->context->body.get() : nullptr;
}

// True only when a BattleSetup exists; refresh_labels() and gauge_pieces() rely on that when they
// use the instance without a null check of their own.
bool HpBar::is_team_mode() const {
  BattleSetup* setup = BattleSetup::instance();
  return setup && (setup->is_multiplayer_mode() || setup->is_wheel_battle_mode());
}

int HpBar::team_id() const {
  ActorBody* b = body();
  return b ? b->team_id : 0;
}

void HpBar::initialize(HealthController* health) {
  if (!health) return;
  health_ = health;
  health->hp_changed.connect([this](double current, double max) { on_hp_changed(current, max); }, this);

  vertical_offset_ = DEFAULT_VERTICAL_OFFSET;
  const ActorDefinition* def = health->context ? health->context->definition.get() : nullptr;
  if (def) {
    // The body radius stands in for half the picture's height when there is no default animation,
    // no first frame or no loadable texture. With a half height of 50 the offset is -(50 + 42 +
    // 14) = -106, which puts the cross's lower edge at -64, 14 above the picture's top at -50.
    double half_height = def->body_radius;
    if (def->sprite_frames && def->sprite_frames->has_animation(def->default_animation)) {
      std::string frame = def->sprite_frames->first_frame(def->default_animation);
      if (!frame.empty()) {
        if (auto image = engine::load_texture(frame))
          half_height = image->get_height() * def->get_animation_scale(def->default_animation) / 2.0;
      }
    }
    // The cross's lower edge floats IMAGE_GAP above the top of the picture.
    vertical_offset_ = -(half_height + HALF_H + IMAGE_GAP);
  }
  // The signal reports only later changes, so the present values are fed in once by hand.
  on_hp_changed(health->current_hp, health->max_hp);
  follow_body();
}

void HpBar::on_hp_changed(double current, double max) {
  current_hp_ = current;
  max_hp_ = max;
  // A maximum of zero or less gives an empty gauge instead of a division by zero, and hit points
  // above the maximum still draw as a full one.
  ratio_ = max > 0.0 ? std::clamp(current / max, 0.0, 1.0) : 0.0;
  refresh_labels();
}

void HpBar::refresh_labels() {
  // Rounded up, so a fighter with 0.2 hit points left reads 1 and not 0.
  hp_label_->set_text(number_text(static_cast<long long>(std::ceil(current_hp_))));
  ActorBody* b = body();
  std::string text = "P1";
  engine::Color color = player_color(0);
  if (b) {
    BattleSetup* setup = BattleSetup::instance();
    // An override on the body wins, then the battle setup's label; without a setup the index
    // counts from one, so index 0 reads P1.
    if (!b->battle_label_override.empty()) {
      text = b->battle_label_override;
    } else if (setup) {
      text = setup->get_actor_battle_label(b->player_index, b->team_id);
    } else {
      text = engine::strfmt("P%d", b->player_index + 1);
    }
    color = is_team_mode() ? setup->get_team_color(b->team_id) : player_color(b->player_index);
  }
  player_label_->set_text(std::move(text));
  player_label_->set_font_color(color);
}

// Starts at the bar's parent, not the bar itself, and stops after the first top-level item or
// before the first node that is no canvas item. The parent product is complete even when the body
// is not met, but at is then left untouched.
bool HpBar::walk_to_body(const ActorBody* b, engine::Transform2D& parent, engine::Vec2& at) const {
  // The parents' product as parent_global_transform makes it and, from the body
  // up, the body's position as get_global_position maps it: the same steps on the
  // same transforms, read once. False when the walk stops short of the body.
  const engine::Node* n = get_parent();
  const engine::CanvasItem* ci = n ? n->canvas_item() : nullptr;
  if (is_top_level() || !ci) return false;
  const engine::Transform2D first = ci->local_transform();
  engine::detail::ChainTransform product(first);
  // Kept in locals until the end: written through the references, every step would go to memory.
  bool reached = ci == b;
  engine::Vec2 p = reached ? first.origin : engine::Vec2();
  if (!ci->is_top_level()) {
    for (n = n->get_parent(); n; n = n->get_parent()) {
      ci = n->canvas_item();
      if (!ci) break;
      const engine::Transform2D local = ci->local_transform();
      product.under(local);
      // From the body upwards its origin is carried through each further ancestor; the body's own
      // transform contributes only its origin, since that is already expressed in its parent's
      // space.
      if (reached) {
        p = engine::detail::ChainTransform::map(local, p);
      } else if (ci == b) {
        reached = true;
        p = local.origin;
      }
      if (ci->is_top_level()) break;
    }
  }
  parent = product.get();
  if (reached) at = p;
  return reached;
}

namespace {
// Compares bytes, not values: 0.0 and -0.0 count as different, which costs one needless update,
// while a NaN with unchanged bits counts as equal and does not force one every frame.
template <typename T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void HpBar::follow_body() {
  ActorBody* b = body();
  if (!b) return;
  // Upright above the body; one walk up the parents serves the rotation and the position.
  engine::Transform2D parent;
  engine::Vec2 at;
  if (!walk_to_body(b, parent, at)) {
    // Used when the bar is top-level or the body is not among the ancestors walked; both values
    // then come from the general getters.
    parent = parent_global_transform();
    at = b->get_global_position();
  }
  // Nothing it is made from changed, nor was it moved since: it already stands there.
  if (followed_ && same_bits(parent, followed_parent_) && same_bits(at, followed_at_) &&
      same_bits(vertical_offset_, followed_offset_) && same_bits(get_position(), followed_position_) &&
      same_bits(get_rotation(), followed_rotation_))
    return;
  // The offset is added in global space and the sum taken back into the parent's space, so the bar
  // stays straight above a turned body. The opposite rotation cancels the parent's.
  set_position_and_rotation(
      parent.affine_inverse().xform(at + engine::Vec2(0.0f, static_cast<float>(vertical_offset_))),
      -parent.get_rotation());
  followed_ = true;
  followed_parent_ = parent;
  followed_at_ = at;
  followed_offset_ = vertical_offset_;
  // Read back through the getters, not taken from the computed values, so the next comparison sees
  // exactly what the node stores and notices a move made by other code.
  followed_position_ = get_position();
  followed_rotation_ = get_rotation();
}

void HpBar::_process(double) { follow_body(); }

std::vector<HpBar::Piece> HpBar::gauge_pieces() const {
  std::vector<Piece> out;
  float margin = OUTLINE_WIDTH;
  engine::Color outline = COLOR_OUTLINE;
  if (is_team_mode()) {
    margin = TEAM_OUTLINE_WIDTH;
    outline = BattleSetup::instance()->get_team_color(team_id());
    // The shadow reaches 3.5 + 2 = 5.5 units beyond the cross, so a 2 unit rim shows around the
    // team colour.
    out.push_back(cross(margin + SHADOW_MARGIN, COLOR_SHADOW));
  }
  out.push_back(cross(margin, outline));
  out.push_back(cross(0.0f, COLOR_BG));

  float fill_height = static_cast<float>(CROSS_HEIGHT * ratio_);
  if (fill_height <= 0.0f) return out;
  // Exactly half is already low: the comparison is strict.
  engine::Color fill = ratio_ > LOW_HP_THRESHOLD ? COLOR_FILL : COLOR_LOW;
  // The fill keeps its lower edge at the cross's bottom and loses height from above. At ratio 0.5
  // it is 42 high and starts at 0.
  float top = HALF_H - fill_height;
  Piece p{engine::Rect2(-HALF_T, top, CROSS_THICKNESS, fill_height), engine::Rect2(), fill};
  // The horizontal arm fills only from the fill's surface down to its own lower edge at 13. At
  // ratio 0.5 that leaves a strip 13 high; at 0.25 the surface lies at 21, below the arm, and the
  // rectangle stays empty.
  float arm_top = std::max(top, -HALF_T);
  if (HALF_T - arm_top > 0.0f) p.horizontal = engine::Rect2(-HALF_W, arm_top, CROSS_WIDTH, HALF_T - arm_top);
  out.push_back(p);
  return out;
}

void HpBar::_draw(engine::Canvas& canvas) {
  // Every layer's rectangles in one stack, bottom first: one pass over the bar's pixels.
  std::vector<engine::Rect2> rects;
  // Runs parallel to rects: each rectangle pushed needs its colour pushed too, or the later layers
  // take the wrong ones.
  std::vector<engine::Color> colors;
  for (const Piece& p : gauge_pieces()) {
    // The vertical arm covers the middle of the horizontal one, so only the
    // side parts of that are drawn: translucent layers never overlap themselves.
    rects.push_back(p.vertical);
    colors.push_back(p.color);
    const engine::Rect2& h = p.horizontal;
    if (!h.has_area()) continue;
    // For the background the arm spans -42 to 42 and the upright -13 to 13, leaving two side parts
    // 29 wide.
    rects.push_back(engine::Rect2(h.position.x, h.position.y, p.vertical.position.x - h.position.x, h.size.y));
    colors.push_back(p.color);
    float right = p.vertical.end().x;
    rects.push_back(engine::Rect2(right, h.position.y, h.end().x - right, h.size.y));
    colors.push_back(p.color);
  }
  canvas.draw_rect_stack(rects, colors);
}

ARENA_REGISTER_SCENE(HpBar::SCENE, [] { return std::unique_ptr<engine::Node>(new HpBar()); });

}  // namespace game
