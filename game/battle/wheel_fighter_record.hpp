#pragma once
// One roster entry of a wheel battle: who it is, and what it did. The stage
// builds one per entry and the result panel shows them. A blank record reads
// as a beaten fighter of side 0 with nothing done.
#include <memory>
#include <string>

#include "engine/render/canvas.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

struct WheelFighterRecord {
  int team_id = 0;
  std::string team_name;
  std::string actor_name;   // display name, else the id
  std::string battle_name;  // "<side>-<actor_name>", over the HP bar and in the result table
  ConstActorDefinitionPtr definition;
  std::shared_ptr<engine::Texture> texture;  // first frame of the default (else first) animation
  double damage_dealt = 0.0;
  int kills = 0;
  bool is_alive = false;
};

}  // namespace game
