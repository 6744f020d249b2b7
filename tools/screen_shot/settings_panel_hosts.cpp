// Bare hosts for the settings panels, so each can be photographed on its own:
//   screen_shot --scene tools/settings_panels/general --out /tmp/general.png
// ("map" and "sound" likewise; the sound panel shows the default fighter).
#include <memory>

#include "engine/audio/audio_player.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/menus/settings_general_panel.hpp"
#include "game/menus/settings_map_panel.hpp"
#include "game/menus/settings_sound_panel.hpp"
#include "game/menus/menu_parts.hpp"

namespace {

constexpr engine::Color kBackground = engine::Color::rgba8(0x0b, 0x63, 0xb6);

// A full-screen backdrop with a framed body; the panel goes in the body.
std::unique_ptr<engine::Control> host(engine::Control*& body) {
  auto root = std::make_unique<engine::Control>("SettingsPanelHost");
  root->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  game::menu_parts::backdrop(root.get(), kBackground);
  auto* margin = root->make_child<engine::MarginContainer>("Margin");
  margin->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  margin->set_margin_all(40.0f);
  auto* frame = margin->make_child<engine::PanelContainer>("Frame");
  frame->set_style(engine::theme::panel_style());
  auto* column = frame->make_child<engine::VBoxContainer>("Body");
  body = column;
  return root;
}

std::unique_ptr<engine::Node> general_host() {
  engine::Control* body = nullptr;
  auto root = host(body);
  body->make_child<game::SettingsGeneralPanel>();
  return root;
}

std::unique_ptr<engine::Node> map_host() {
  engine::Control* body = nullptr;
  auto root = host(body);
  body->make_child<game::SettingsMapPanel>();
  return root;
}

std::unique_ptr<engine::Node> sound_host() {
  engine::Control* body = nullptr;
  auto root = host(body);
  auto* player = root->make_child<engine::AudioPlayer>("PreviewPlayer");
  auto* panel = body->make_child<game::SettingsSoundPanel>();
  panel->setup_preview_player(player);
  panel->display_actor(game::ActorCatalog::load_actor_definition(game::ActorCatalog::DEFAULT_ACTOR_PATH));
  return root;
}

}  // namespace

ARENA_REGISTER_SCENE("tools/settings_panels/general", general_host);
ARENA_REGISTER_SCENE("tools/settings_panels/map", map_host);
ARENA_REGISTER_SCENE("tools/settings_panels/sound", sound_host);
