#include "game/fighter/vfx_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/controllers/vfx_controller", VfxController);

namespace {
int utf8_length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
float rand_spread(double half) {
  return half > 0.0 ? static_cast<float>(engine::rng().randf_range(-half, half)) : 0.0f;
}
}  // namespace

void VfxController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  ActorBody* body = get_body();
  if (!body) return;
  body->resolve_nodes();
  vfx_root_ = body->vfx_root ? static_cast<engine::Node*>(body->vfx_root) : static_cast<engine::Node*>(body);
}

Vec2 VfxController::text_popup_box(const std::string& text, int font_size, int outline_size) {
  double w = std::max(180.0, utf8_length(text) * font_size * 0.9);
  double h = std::max(44.0, font_size + 2.0 * outline_size + 18.0);
  return Vec2(w, h);
}

engine::Label2D* VfxController::make_label(engine::Node* parent, const std::string& text, int font_size, Color color,
                                           Color outline, int outline_size, Vec2 box, int z,
                                           bool center_vertically) {
  auto* label = parent->make_child<engine::Label2D>(StringName("Popup"));
  label->set_text(text);
  engine::TextStyle& st = label->style();
  st.font_size = font_size;
  st.color = color;
  st.outline_color = outline;
  st.outline_size = outline_size;
  st.h_align = engine::HAlign::Center;
  st.v_align = center_vertically ? engine::VAlign::Center : engine::VAlign::Top;
  label->set_size(box);
  label->set_z_index(z);
  label->set_z_as_relative(false);
  // Placed in world coordinates, independent of the fighter's later motion.
  label->set_top_level(true);
  return label;
}

engine::Label2D* VfxController::submit_request(const VfxRequestPtr& request) {
  if (!request) return nullptr;
  engine::Node* parent = vfx_root_.get();
  if (!parent || parent->is_queued_for_deletion()) return nullptr;
  using Kind = VfxRequest::Kind;
  engine::Label2D* label = nullptr;
  auto setter_pos = [&](engine::Label2D* l) {
    engine::Weak<engine::Label2D> w(l);
    return [w](Vec2 p) {
      if (auto* x = w.get()) x->set_position(p);
    };
  };
  auto setter_scale = [](engine::Label2D* l) {
    engine::Weak<engine::Label2D> w(l);
    return [w](double s) {
      if (auto* x = w.get()) x->set_scale(Vec2(s, s));
    };
  };
  auto setter_alpha = [](engine::Label2D* l) {
    engine::Weak<engine::Label2D> w(l);
    return [w](double a) {
      if (auto* x = w.get()) x->set_opacity(a);
    };
  };
  auto freer = [](engine::Label2D* l) {
    engine::Weak<engine::Label2D> w(l);
    return [w] {
      if (auto* x = w.get()) x->queue_free();
    };
  };

  if (request->kind == Kind::DAMAGE_POPUP || request->kind == Kind::HEAL_POPUP) {
    bool damage = request->kind == Kind::DAMAGE_POPUP;
    std::string text = engine::strfmt(damage ? "-%d" : "+%d", static_cast<int>(std::ceil(request->amount)));
    Color color = damage ? Color(1.0f, 0.85f, 0.0f) : Color(0.0f, 1.0f, 0.2f);
    label = make_label(parent, text, 52, color, Color::black(), 3, Vec2(80, 30), POPUP_Z, false);
    label->set_pivot_offset(Vec2(40, 15));
    Vec2 start = request->world_position + (damage ? Vec2(0, -20) : Vec2(0, -40)) +
                 Vec2(rand_spread(damage ? 30.0 : 20.0), 0.0f);
    label->set_global_position(start);
    engine::Tween* t = label->create_tween();
    if (!t) return label;  // no tree to animate in: the popup stays as placed
    t->set_parallel(true);
    if (damage) {
      float dx = static_cast<float>(engine::rng().randf_range(-12.0, 12.0));
      t->tween_vec2(setter_pos(label), start, start + Vec2(dx, -51.2f), 0.8)->set_ease(engine::Ease::QuadOut);
      if (engine::Tween* pop = label->create_tween()) {
        pop->tween_float(setter_scale(label), 1.0, 1.3, 0.05)->set_ease(engine::Ease::SineOut);
        pop->tween_float(setter_scale(label), 1.3, 1.0, 0.05)->set_ease(engine::Ease::SineIn);
      }
      t->tween_float(setter_alpha(label), 1.0, 0.0, 0.48)->set_delay(0.32);
      t->chain()->tween_callback(freer(label));
    } else {
      label->set_scale(Vec2(1.3, 1.3));
      t->tween_vec2(setter_pos(label), start, start + Vec2(0, -50), 0.8);
      t->tween_float(setter_scale(label), 1.3, 1.0, 0.1);
      t->tween_float(setter_alpha(label), 1.0, 0.0, 0.7)->set_delay(0.3);
      t->chain()->tween_callback(freer(label));
    }
    return label;
  }

  // Text popup.
  double life = std::max(request->duration, 0.05);
  Vec2 box = text_popup_box(request->text, request->font_size, request->outline_size);
  label = make_label(parent, request->text, request->font_size, request->color, request->outline_color,
                     request->outline_size, box, TEXT_POPUP_Z, true);
  label->set_pivot_offset(box * 0.5f);
  label->set_scale(Vec2(1.25, 1.25));
  Vec2 start = request->world_position + request->start_offset +
               Vec2(rand_spread(request->spread.x), rand_spread(request->spread.y));
  label->set_global_position(start);
  engine::Tween* t = label->create_tween();
  if (!t) return label;
  t->set_parallel(true);
  t->tween_vec2(setter_pos(label), start, start + request->end_offset, life);
  t->tween_float(setter_scale(label), 1.25, 1.0, std::min(0.2 * life, 0.15));
  t->tween_float(setter_alpha(label), 1.0, 0.0, 0.55 * life)->set_delay(0.45 * life);
  t->chain()->tween_callback(freer(label));
  return label;
}

}  // namespace game
