#pragma once
// Shared pieces of the kit tests: a hit log on target dummies and fighters
// built from the real data files with only the abilities a test wants.
#include <string>
#include <vector>

#include "support/battle_fixture.hpp"
#include "engine/core/registry.hpp"

namespace game::testing {

struct LoggedHit {
  double amount = 0.0;
  std::string tag;
  std::string source;
  double game_time = 0.0;  // the moment of the hit (inside a physics step, the step's end)
  double real_time = 0.0;
};

// Records every hit its fighter takes.
class TargetHitLogAbility : public BaseAbility {
 public:
  TargetHitLogAbility() : BaseAbility("KitHitLogAbility") {}
  std::vector<LoggedHit> hits;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override {
    engine::SceneTree* tree = get_tree();
    hits.push_back({amount, tags.empty() ? std::string() : tags.front().str(),
                    source ? source->actor_id.str() : std::string(), tree ? tree->current_game_time() : 0.0,
                    tree ? tree->get_real_time() : 0.0});
  }
  std::vector<LoggedHit> with_tag(const std::string& tag) const {
    std::vector<LoggedHit> out;
    for (const auto& h : hits)
      if (h.tag == tag) out.push_back(h);
    return out;
  }
  double total() const {
    double t = 0.0;
    for (const auto& h : hits) t += h.amount;
    return t;
  }
};

inline constexpr const char* HIT_LOG = "tests/kit_hit_log_ability";

inline TargetHitLogAbility* hit_log(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<TargetHitLogAbility>("KitHitLogAbility");
}

// A still target with the hit log (and whatever else is asked).
inline ActorDefinitionPtr dummy_definition(const std::string& id, double hp, std::vector<std::string> extra = {}) {
  std::vector<std::string> abilities = {HIT_LOG};
  abilities.insert(abilities.end(), extra.begin(), extra.end());
  return make_definition(id, abilities, hp, 300.0);
}

// The fighter's real data record (frames, sizes, sounds) with only `abilities` installed.
inline ActorDefinitionPtr fighter_definition(const std::string& id, std::vector<std::string> abilities) {
  ActorDefinitionPtr loaded = load_actor_definition_file("data/actors/" + id);
  if (!loaded) return nullptr;
  auto def = std::make_shared<ActorDefinition>(*loaded);
  def->ability_scripts = std::move(abilities);
  return def;
}

}  // namespace game::testing
