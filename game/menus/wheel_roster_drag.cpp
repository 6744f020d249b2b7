/*
 * Builds the records a drag carries and turns pointer events on cards and slots into work for the
 * setup screen. A drag begins in `_get_drag_data`, which sets the floating preview and returns a
 * map tagged under `KEY_TYPE`. The slot under the pointer accepts either tag in `_can_drop_data`,
 * and `_drop_data` forwards the map with its own team and slot. Rosters are not changed here;
 * slots ask the screen for the team lock and reach it through a weak reference, checked before
 * each use.
 */
#include "game/menus/wheel_roster_drag.hpp"

#include "game/menus/menu_style.hpp"
#include "game/menus/wheel_battle_setup.hpp"

namespace game {

namespace wheel_drag {

engine::Value actor_entry_payload(const std::string& actor_path) {
  return engine::Value(engine::ValueMap{{KEY_TYPE, engine::Value(TYPE_ACTOR_ENTRY)},
                                        {KEY_ACTOR_PATH, engine::Value(actor_path)}});
}

// Carries the source slot as well as the path, so a drop can tell a fighter being moved from one
// newly added.
engine::Value roster_slot_payload(int team_index, int slot_index, const std::string& actor_path) {
  return engine::Value(engine::ValueMap{{KEY_TYPE, engine::Value(TYPE_ROSTER_SLOT)},
                                        {KEY_TEAM_INDEX, engine::Value(static_cast<std::int64_t>(team_index))},
                                        {KEY_SLOT_INDEX, engine::Value(static_cast<std::int64_t>(slot_index))},
                                        {KEY_ACTOR_PATH, engine::Value(actor_path)}});
}

}  // namespace wheel_drag

CharCardDragHandler::CharCardDragHandler(std::string path, std::shared_ptr<engine::Texture> avatar,
                                         WheelBattleSetup* setup)
    : engine::Panel("CharCard"), actor_path(std::move(path)), avatar_texture(std::move(avatar)), setup_ref(setup) {}

engine::Value CharCardDragHandler::_get_drag_data(engine::Vec2) {
  // An empty value means there is nothing to drag, so no preview is made either.
  if (actor_path.empty()) return engine::Value();
  set_drag_preview(RosterSlotDragHandler::make_drag_preview(avatar_texture));
  return wheel_drag::actor_entry_payload(actor_path);
}

RosterSlotDragHandler::RosterSlotDragHandler(int team, int slot, std::string path, WheelBattleSetup* setup)
    : engine::Panel("RosterSlot"), team_index(team), slot_index(slot), actor_path(std::move(path)), setup_ref(setup) {}

std::unique_ptr<engine::Control> RosterSlotDragHandler::make_drag_preview(const std::shared_ptr<engine::Texture>& avatar) {
  constexpr float side = wheel_drag::PREVIEW_SIDE;
  auto preview = std::make_unique<engine::Panel>("DragPreview");
  engine::StyleBox box = menu_style::panel_box(engine::Color::rgba8(0x1e, 0x29, 0x3b, 0xe6),
                                               engine::Color::rgba8(0x38, 0xbd, 0xf8), 2.0f, 8.0f);
  box.shadow_size = 10.0f;
  box.shadow_color = engine::Color(0.0f, 0.0f, 0.0f, 0.4f);
  box.shadow_offset = engine::Vec2(0.0f, 3.0f);
  preview->set_style(box);
  // Half the side is taken off both ways to put the middle at the origin: with a side of 84 the
  // corner lies at (-42, -42).
  preview->set_rect(engine::Rect2(-side / 2, -side / 2, side, side));
  preview->set_opacity(0.9);
  // The preview floats under the pointer; if it took mouse events it would cover the slot meant to
  // receive the drop.
  preview->set_mouse_filter(engine::MouseFilter::Ignore);
  if (avatar) {
    auto* picture = preview->make_child<engine::TextureRect>(avatar, "Avatar");
    picture->set_expand(true);
    picture->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    picture->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 4.0f);
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
  }
  return preview;
}

engine::Value RosterSlotDragHandler::_get_drag_data(engine::Vec2) {
  WheelBattleSetup* setup = setup_ref.get();
  // An empty slot, a slot whose screen is gone and a locked team all refuse the drag before a
  // preview exists.
  if (actor_path.empty() || !setup || setup->is_team_locked(team_index)) return engine::Value();
  const ActorCatalogEntry* entry = setup->_find_actor_entry(actor_path);
  // A path missing from the catalog still drags, with an empty box as its preview.
  set_drag_preview(make_drag_preview(entry ? WheelBattleSetup::_get_actor_avatar(entry->definition.get()) : nullptr));
  return wheel_drag::roster_slot_payload(team_index, slot_index, actor_path);
}

bool RosterSlotDragHandler::_can_drop_data(engine::Vec2, const engine::Value& data) const {
  WheelBattleSetup* setup = setup_ref.get();
  // The lock is asked again here, because a roll can start after the drag began.
  if (!setup || setup->is_team_locked(team_index) || !data.is_map()) return false;
  std::string type = data.as_map().get(wheel_drag::KEY_TYPE).as_string();
  return type == wheel_drag::TYPE_ACTOR_ENTRY || type == wheel_drag::TYPE_ROSTER_SLOT;
}

void RosterSlotDragHandler::_drop_data(engine::Vec2, const engine::Value& data) {
  if (WheelBattleSetup* setup = setup_ref.get()) setup->handle_drop(data, team_index, slot_index);
}

void RosterSlotDragHandler::_gui_input(engine::InputEvent& event) {
  if (event.type != engine::InputType::MouseButton || !event.pressed) return;
  // Wheel turns arrive as button presses too; they are left unaccepted and not reported as presses
  // on the slot.
  if (event.button == engine::MouseButton::WheelUp || event.button == engine::MouseButton::WheelDown) return;
  // Accepted first: a removal rebuilds the slots and takes this one out of the tree.
  accept_event();
  // Every other button is reported, left included; the listener decides which ones remove a
  // fighter.
  pointer_pressed.emit(event.button, event.double_click);
}

}  // namespace game
