#pragma once
// The two controls that carry the wheel battle setup's drag and drop: the
// fighter card of the character grid (a drag source only; a click does
// nothing) and the roster slot (a drag source when filled, a drop target,
// and the place a right press or a double tap removes a fighter). Both hand
// over a keyed record naming what they showed when the drag began; the
// screen's `handle_drop` judges it against the rosters at the drop.
#include <memory>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class WheelBattleSetup;

namespace wheel_drag {

inline constexpr const char* KEY_TYPE = "type";
inline constexpr const char* KEY_ACTOR_PATH = "actor_path";
inline constexpr const char* KEY_TEAM_INDEX = "team_index";
inline constexpr const char* KEY_SLOT_INDEX = "slot_index";
inline constexpr const char* TYPE_ACTOR_ENTRY = "actor_entry";
inline constexpr const char* TYPE_ROSTER_SLOT = "roster_slot";

inline constexpr float PREVIEW_SIDE = 84.0f;

engine::Value actor_entry_payload(const std::string& actor_path);
engine::Value roster_slot_payload(int team_index, int slot_index, const std::string& actor_path);

}  // namespace wheel_drag

class CharCardDragHandler : public engine::Panel {
 public:
  CharCardDragHandler(std::string actor_path, std::shared_ptr<engine::Texture> avatar, WheelBattleSetup* setup);

  engine::Value _get_drag_data(engine::Vec2 position) override;

  std::string actor_path;
  std::shared_ptr<engine::Texture> avatar_texture;
  engine::Weak<WheelBattleSetup> setup_ref;
};

class RosterSlotDragHandler : public engine::Panel {
 public:
  RosterSlotDragHandler(int team, int slot, std::string path, WheelBattleSetup* setup);

  // The floating 84 x 84 picture of a drag, centred on the pointer.
  static std::unique_ptr<engine::Control> make_drag_preview(const std::shared_ptr<engine::Texture>& avatar);

  engine::Value _get_drag_data(engine::Vec2 position) override;
  bool _can_drop_data(engine::Vec2 position, const engine::Value& data) const override;
  void _drop_data(engine::Vec2 position, const engine::Value& data) override;
  void _gui_input(engine::InputEvent& event) override;

  // Every pointer press on the slot: the button and whether it was a double click.
  engine::Signal<engine::MouseButton, bool> pointer_pressed;

  int team_index = 0;
  int slot_index = 0;
  std::string actor_path;
  engine::Weak<WheelBattleSetup> setup_ref;
};

}  // namespace game
