#pragma once
// The tiger's wound: layers that each hurt their carrier twice a second for
// four seconds, under a "流血 x%d" label that counts them all. Every layer
// remembers the tiger that opened it: its ticks are dealt in that tiger's
// name and feed that tiger's execution pool, so a second tiger's layers on
// the same victim are its own and a dead tiger's layers run out harmlessly.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/base_status.hpp"

namespace game {

class TigerBleedStatus : public BaseStatus {
 public:
  static constexpr const char* NODE_NAME = "TigerBleedStatus";
  static constexpr const char* SCRIPT = "scripts/status/tiger_bleed_status";
  static constexpr double BLEED_DURATION = 4.0;
  static constexpr double BLEED_TICK_INTERVAL = 0.5;
  static constexpr double BLEED_TICK_DAMAGE = 10.0;

  struct Layer {
    engine::Weak<ActorBody> source;
    double remaining = BLEED_DURATION;
    double tick_timer = BLEED_TICK_INTERVAL;
  };

  TigerBleedStatus() : BaseStatus(NODE_NAME) {}

  // The tiger that opened the first wound (later layers keep their own source).
  engine::Weak<ActorBody> source_body;

  void initialize_bleed(ActorBody* source);
  // A new layer from `source` (the first wound's tiger when none is given).
  void add_layer(ActorBody* source = nullptr);

  void on_physics_tick(double delta) override;
  void teardown() override;
  void on_actor_died() override { remove_self(); }

  int layer_count() const { return static_cast<int>(layers_.size()); }
  const std::vector<Layer>& layers() const { return layers_; }
  engine::Label* get_label() const { return label_.get(); }

 private:
  void remove_self();
  void update_label();
  void tick(const Layer& layer);

  std::vector<Layer> layers_;
  // The layers a tick keeps, gathered here and swapped in: every tick of every bleed makes the list again.
  std::vector<Layer> kept_;
  // What the label was last given, so a tick with the same count builds no text.
  std::size_t shown_layers_ = ~std::size_t{0};
  std::string shown_text_;
  bool initialized_ = false;
  bool removing_ = false;
  engine::Weak<engine::Label> label_;
};

}  // namespace game
