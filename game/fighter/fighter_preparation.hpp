#pragma once
// Decodes what the fighters about to fight will decode when they are made
// (ActorBody::sound_paths_of, image_paths_of, and its kit's files), ahead and off the main thread:
// images side by side on the engine's image threads, sounds one after another
// on the sound worker (its decoders take turns), both in the fighters' order
// so the first fighter made waits least. Making the fighters then finds them
// decoded, or waits for a decode under way; nothing is decoded twice and
// nothing plays differently. What is prepared stays decoded while this lives.
#include <future>
#include <memory>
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

}  // namespace game
