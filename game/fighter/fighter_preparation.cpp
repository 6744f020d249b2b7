/*
 * Starts decodes in the constructor and keeps their shared futures, which is_ready polls and wait
 * blocks on. Sounds are requested path by path while the fighters are walked; image paths are
 * gathered and go out together at the end. ChosenFighters keeps one such object per record path.
 */
#include "game/fighter/fighter_preparation.hpp"

#include <chrono>
#include <set>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/kit_files.hpp"

namespace game {

FighterPreparation::FighterPreparation(const std::vector<ConstActorDefinitionPtr>& fighters) {
  std::set<const ActorDefinition*> seen;
  std::set<std::string> sounds_asked;
  std::vector<std::string> images;
  std::set<std::string> images_asked;
  for (const ConstActorDefinitionPtr& def : fighters) {
    // Records are told apart by address, so two separately loaded copies of one record both pass
    // here; the path sets below still keep each file from being asked for twice.
    if (!def || !seen.insert(def.get()).second) continue;
    // Sounds first: they are asked for one by one, the images in one batch after.
    const KitFiles kit = kit_files_of(*def);
    std::vector<std::string> sounds = ActorBody::sound_paths_of(*def);
    sounds.insert(sounds.end(), kit.sounds.begin(), kit.sounds.end());
    for (const std::string& path : sounds)
      if (sounds_asked.insert(path).second) sounds_.push_back(engine::AudioStream::load_async(path));
    std::vector<std::string> own_images = ActorBody::image_paths_of(*def);
    own_images.insert(own_images.end(), kit.images.begin(), kit.images.end());
    for (std::string& path : own_images)
      if (images_asked.insert(path).second) images.push_back(std::move(path));
  }
  images_ = engine::load_textures_async(images);
}

bool FighterPreparation::is_ready() const {
  // A zero timeout only polls, so a screen can ask every frame without stalling.
  auto done = [](const auto& future) { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  for (const auto& f : sounds_)
    if (!done(f)) return false;
  for (const auto& f : images_)
    if (!done(f)) return false;
  return true;
}

void FighterPreparation::wait() const {
  for (const auto& f : sounds_) f.wait();
  for (const auto& f : images_) f.wait();
}

void ChosenFighters::prepare(const std::string& actor_path) {
  if (prepared_.contains(actor_path)) return;
  // A failed load stores nothing, so picking the same path again asks the catalog again.
  if (ConstActorDefinitionPtr def = ActorCatalog::load_actor_definition(actor_path))
    prepared_.emplace(actor_path, std::make_unique<FighterPreparation>(std::vector<ConstActorDefinitionPtr>{def}));
}

}  // namespace game
