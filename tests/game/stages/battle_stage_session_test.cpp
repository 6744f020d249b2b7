// A long session of melees, as a player who plays one after another: after the
// first, a melee of the same fighters decodes nothing, and the names, nodes and
// heap it leaves behind stay where the first one left them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>
#include "support/sanitizer.hpp"
#ifdef ARENA_UNDER_ASAN
// The sanitizer's own allocator (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/audio_stream.hpp"
#include "engine/core/string_name.hpp"
#include "engine/render/canvas.hpp"
#include "game/core/scene_cache.hpp"
#include "support/stage_fixture.hpp"

namespace game {
namespace {

// Bytes the allocator has handed out and not had back.
std::size_t heap_in_use() {
#ifdef ARENA_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

struct AfterMelee {
  std::size_t names = 0;
  std::size_t heap = 0;
  std::uint64_t sound_decodes = 0;
  std::uint64_t image_decodes = 0;
};

TEST(BattleStageSession, MeleesAfterTheFirstDecodeNothingAndLeaveNamesAndHeapWhereTheFirstDid) {
  testing::StageFixture f;
  // The running man lays afterimages with ever new names; the video reposter
  // splits off followers and tosses videos, fighters and pickups made mid-battle.
  engine::ValueList teams;
  const char* rosters[4][3] = {{"running_man", "voxelon_zintu", "brolo"},
                               {"running_man", "voxelon_zintu", "tiger"},
                               {"voxelon_zintu", "running_man", "agent"},
                               {"voxelon_zintu", "running_man", "hoodlum"}};
  for (const auto& roster : rosters) {
    engine::ValueList paths;
    for (const char* id : roster) paths.emplace_back(std::string("data/actors/") + id);
    teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
  }
  ASSERT_EQ(SceneCache::change_to(&f.tree, SceneCache::START_SCREEN), SceneChangeCode::OK);
  f.driver.run_real_seconds(1.0);

  std::vector<AfterMelee> after;
  for (int melee = 0; melee < 4; ++melee) {
    f.setup->configure_multiplayer(teams);
    ASSERT_EQ(SceneCache::change_to(&f.tree, BattleStage::SCENE), SceneChangeCode::OK);
    f.tree.flush_deferred();
    f.stage = dynamic_cast<BattleStage*>(f.tree.get_current_scene());
    ASSERT_TRUE(f.stage);
    f.driver.run_real_seconds(25.0);
    // The melee did what the test is about: dashes laid afterimages, mothers split.
    ASSERT_TRUE(f.tree.get_current_scene()->get_child_by_name("BlinkdriveAfterimageLayer"));
    ASSERT_EQ(SceneCache::change_to(&f.tree, SceneCache::START_SCREEN), SceneChangeCode::OK);
    f.driver.run_real_seconds(6.0);  // past the second prune of the caches
    after.push_back({engine::StringName::interned_count(), heap_in_use(), engine::AudioStream::decode_count(),
                     engine::decoded_image_count()});
  }
  for (std::size_t m = 1; m < after.size(); ++m) {
    SCOPED_TRACE(::testing::Message() << "melee " << m + 1);
    EXPECT_EQ(after[m].sound_decodes, after[0].sound_decodes);
    EXPECT_EQ(after[m].image_decodes, after[0].image_decodes);
    EXPECT_LE(after[m].names, after[0].names) << "names left by the first melee " << after[0].names;
    // A few kilobytes of slack for what grows and shrinks with the moment (a
    // container's spare room); a battle's worth of leftovers is far more.
    EXPECT_LE(after[m].heap, after[0].heap + 64 * 1024) << "first " << after[0].heap << ", now " << after[m].heap;
  }
}

}  // namespace
}  // namespace game
