#include "game/fighter/fighter_preparation.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_stream.hpp"
#include "engine/render/canvas.hpp"
#include "game/battle/actor_factory.hpp"
#include "support/stage_fixture.hpp"

using namespace game;
using namespace game::testing;

namespace {

// Forgets every decoded image, so a test sees what decodes; put back empty after.
struct EmptyImageCache {
  EmptyImageCache() { engine::clear_texture_cache(); }
  ~EmptyImageCache() { engine::clear_texture_cache(); }
};

}  // namespace

// The preparation's lists are what a fighter decodes when it is made: after
// it, making any shipped fighter decodes no image and no sound.
TEST(FighterPreparation, PreparedFightersAreMadeWithoutDecoding) {
  StageFixture f;
  EmptyImageCache images;
  for (const ConstActorDefinitionPtr& def : ActorCatalog::get_actor_definitions()) {
    ASSERT_TRUE(def);
    engine::clear_texture_cache();
    const std::uint64_t images_before = engine::decoded_image_count();
    FighterPreparation prepared({def, def});
    prepared.wait();
    EXPECT_TRUE(prepared.is_ready());
    const std::uint64_t images_ahead = engine::decoded_image_count() - images_before;
    EXPECT_GT(images_ahead, 0u) << def->id.str();
    const std::uint64_t sounds = engine::AudioStream::decode_count();
    auto body = ActorFactory::create_actor(def, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(body);
    EXPECT_EQ(engine::decoded_image_count() - images_before, images_ahead) << def->id.str() << " decoded more";
    EXPECT_EQ(engine::AudioStream::decode_count(), sounds) << def->id.str();
  }
}
