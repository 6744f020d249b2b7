#pragma once
// Short-lived floating texts: yellow damage numbers, green heal numbers and
// free text popups. Each popup animates and removes itself.
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace engine {
class Label2D;
class Tween;
}

namespace game {

class VfxController : public ActorController {
 public:
  static constexpr int POPUP_Z = 1000;
  static constexpr int TEXT_POPUP_Z = 1200;

  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"VfxController"};

  VfxController() : ActorController(NODE_NAME) {}

  void setup(const ActorContextPtr& p_context) override;
  // The popup label shown, or nullptr (no effects layer); it animates and removes itself, whatever the battle does.
  engine::Label2D* submit_request(const VfxRequestPtr& request);

  static Vec2 text_popup_box(const std::string& text, int font_size, int outline_size);

 private:
  engine::Label2D* make_label(engine::Node* parent, const std::string& text, int font_size, Color color,
                              Color outline, int outline_size, Vec2 box, int z, bool center_vertically);
  class PopupFlock;
  // The fighter's popups all move in one tweener, bound to the node they are
  // shown on, instead of a tween each (a melee keeps hundreds alive).
  PopupFlock* flock_for(engine::Node* parent);

  engine::Weak<engine::Node> vfx_root_;
  engine::Weak<engine::Tween> flock_tween_;
  PopupFlock* flock_ = nullptr;  // owned by flock_tween_ while that is valid
};

}  // namespace game
