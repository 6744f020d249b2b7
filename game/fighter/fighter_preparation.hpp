#pragma once
// Decodes what the fighters about to fight will decode when they are made
// (ActorBody::sound_paths_of, image_paths_of, and its kit's files), ahead and off the main thread:
// images and sounds side by side on the engine's decode threads (the few
// sounds SDL_mixer decodes take turns on its worker), in the fighters' order
// so the first fighter made waits least. Making the fighters then finds them
// decoded, or waits for a decode under way; nothing is decoded twice and
// nothing plays differently. What is prepared stays decoded while this lives.
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/fighter/actor_definition.hpp"

namespace engine {
class AudioStream;
class Texture;
}  // namespace engine

namespace game {

class FighterPreparation {
 public:
  // Each record once, however often it is listed; null records are skipped.
  explicit FighterPreparation(const std::vector<ConstActorDefinitionPtr>& fighters);

  // True once every file asked for is decoded (or failed).
  bool is_ready() const;
  // Waits until it is.
  void wait() const;

 private:
  std::vector<std::shared_future<std::shared_ptr<engine::AudioStream>>> sounds_;
  std::vector<std::shared_future<std::shared_ptr<engine::Texture>>> images_;
};

// The fighters a setup screen has had picked, each kind prepared once (by its
// record path) as soon as it is picked, and kept decoded while the screen
// lives, so the battle it starts finds them ready.
class ChosenFighters {
 public:
  // Starts preparing the kind at `actor_path` unless it already is; an
  // unknown path prepares nothing.
  void prepare(const std::string& actor_path);

 private:
  std::map<std::string, std::unique_ptr<FighterPreparation>> prepared_;
};

}  // namespace game
