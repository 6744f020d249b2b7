/*
 * Submits sound requests to a spawned fighter's AudioController and checks which of them get a
 * player and which file that player sounds. A request names either a key, looked up in the
 * audio_library of the fighter's definition, or a path of its own; a null player means nothing was
 * played. Cooldown slots, volume settings and the definition last from one request to the next, so
 * the order of requests matters within a test.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/render_target.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "game/settings/audio_settings.hpp"
#include "support/battle_fixture.hpp"
#include "support/damage_hook_ability.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

// A request is refused while its cooldown slot runs, when its key is not in the library, or when
// it would be too quiet. Slots are separate: "other" plays while "hit" is still running, and an
// empty slot name with no cooldown does not block the next play. A setting of 0.01 is 20 *
// log10(0.01) = -40 dB and still plays, an offset of -75 dB does not, and a setting of 0 stays
// silent even with +20 dB.
TEST(AudioController, CooldownSlotsVolumesAndMuting) {
  BattleFixture f;
  auto def = make_definition("brolo");
  def->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
  def->audio_library[StringName("drink")] = "assets/actors/brolo/sfx/drink";
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  auto* audio = a->controller<AudioController>();
  AudioSettings settings;  // no file in a fresh user folder: no overrides
  struct Case {
    const char* key;
    StringName cooldown_key;
    double cooldown;
    double offset_db;
    double setting;  // linear, 1 = default
    bool plays;
  } cases[] = {
      {"elbow", "hit", 0.5, 0, 1.0, true},   {"elbow", "hit", 0.5, 0, 1.0, false},  // slot running
      {"drink", "other", 0.5, 0, 1.0, true}, {"drink", "", 0.0, 0, 1.0, true},
      {"drink", "", 0.0, 20, 0.0, false},    {"drink", "", 0.0, 0, 0.01, true},     // 1 % is -40 dB
      {"drink", "", 0.0, -75, 1.0, false},   {"missing", "miss", 1.0, 0, 1.0, false},
  };
  for (const auto& c : cases) {
    // Set again for each row, so that 1.0 undoes the 0.01 of an earlier "drink" row and the -75 dB
    // row tests its offset alone.
    settings.set_effect_volume("brolo", c.key, c.setting, false);
    auto* player = audio->submit_request(AudioRequest::from_key(nullptr, c.key, 0, c.cooldown_key, c.cooldown, c.offset_db));
    EXPECT_EQ(player != nullptr, c.plays) << c.key << " " << c.cooldown_key.str() << " " << c.offset_db;
  }
  EXPECT_FALSE(audio->is_cooling_down("miss")) << "a refused request starts no slot";
  // The "hit" slot lasts 0.5 s. At 60 frames a second that is 30 frames, and one more takes it
  // past its end.
  f.driver.frame(31);
  EXPECT_FALSE(audio->is_cooling_down("hit"));
}

// Every play of a key or a path sounds that key's or path's own file, however
// often and in whatever order the fighter's sounds are asked for.
TEST(AudioController, EachRequestPlaysItsOwnFileEveryTime) {
  BattleFixture f;
  auto def = make_definition("brolo");
  def->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
  def->audio_library[StringName("drink")] = "assets/actors/brolo/sfx/drink";
  // This key is in the library but its file does not exist. It is asked for twice because a second
  // try after a failure must also give no player.
  def->audio_library[StringName("gone")] = "assets/actors/brolo/sfx/no_such_sound";
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  auto* audio = a->controller<AudioController>();
  const std::string step = "assets/audio/footsteps/step2";
  struct Case {
    const char* key;     // from the library, or
    const char* stream;  // a path of its own
    const char* want;    // the file's resource path, nullptr when nothing plays
  } cases[] = {
      {"elbow", "", "assets/actors/brolo/sfx/elbow"}, {"drink", "", "assets/actors/brolo/sfx/drink"},
      {"elbow", "", "assets/actors/brolo/sfx/elbow"}, {"", "assets/audio/footsteps/step2", "assets/audio/footsteps/step2"},
      {"drink", "", "assets/actors/brolo/sfx/drink"}, {"", "assets/audio/footsteps/step1", "assets/audio/footsteps/step1"},
      {"gone", "", nullptr},                          {"gone", "", nullptr},
      {"", "assets/audio/footsteps/step2", "assets/audio/footsteps/step2"},
  };
  for (const Case& c : cases) {
    // A row with a path ignores the key; an empty path means the key is used.
    auto request = c.stream[0] ? AudioRequest::from_stream(nullptr, c.stream) : AudioRequest::from_key(nullptr, c.key);
    engine::AudioPlayer* player = audio->submit_request(request);
    const std::string label = std::string(c.key) + c.stream;
    if (!c.want) {
      EXPECT_EQ(player, nullptr) << label;
      continue;
    }
    ASSERT_NE(player, nullptr) << label;
    // Streams are compared, not path texts, so this relies on load giving equal streams for equal
    // paths.
    EXPECT_EQ(player->get_stream(), engine::AudioStream::load(c.want)) << label;
  }
}

TEST(AudioController, AFreedFightersSoundStops) {
  BattleFixture f;
  auto def = make_definition("brolo");
  def->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  engine::AudioPlayer* player =
      a->controller<AudioController>()->submit_request(AudioRequest::from_key(nullptr, "elbow"));
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->is_playing());
  // The weak reference does not keep the player alive. After the frame below only this one may be
  // read, since the plain pointer may then point to a freed player.
  engine::Weak<engine::AudioPlayer> weak(player);
  a->queue_free();
  f.driver.frame();
  EXPECT_FALSE(weak) << "the player went with its fighter";
}

// A key sounds the file of the definition the fighter has now, even after a
// play of it under another one: swapped in place, or with a new set-up.
TEST(AudioController, AKeyFollowsTheFightersCurrentDefinition) {
  // The second definition sends "elbow" to the file that "drink" had and has no "drink" at all, so
  // both a changed and a removed key are tested.
  struct Case {
    const char* label;
    bool new_setup;  // false: the context's definition is replaced where it lies
  } cases[] = {{"swapped in place", false}, {"set up again", true}};
  for (const Case& c : cases) {
    BattleFixture f;
    auto first = make_definition("brolo");
    first->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
    first->audio_library[StringName("drink")] = "assets/actors/brolo/sfx/drink";
    auto second = make_definition("brolo");
    second->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/drink";
    ActorBody* a = f.spawn(first, {300, 300}, 0);
    auto* audio = a->controller<AudioController>();
    auto play = [&](const char* key) {
      engine::AudioPlayer* player = audio->submit_request(AudioRequest::from_key(nullptr, key));
      return player ? player->get_stream() : nullptr;
    };
    // Both keys are played under the first definition beforehand, so a file remembered from then
    // would show up in the checks after the change.
    ASSERT_EQ(play("elbow"), engine::AudioStream::load("assets/actors/brolo/sfx/elbow")) << c.label;
    ASSERT_NE(play("drink"), nullptr) << c.label;
    if (c.new_setup) {
      // A copy keeps the rest of the context and leaves the old object with its first definition,
      // so the change can reach the controller only through setup.
      auto context = std::make_shared<ActorContext>(*audio->context);
      context->definition = second;
      audio->setup(context);
    } else {
      // Here the controller gets no call at all, so it has to notice the new definition at the
      // next request.
      audio->context->definition = second;
    }
    EXPECT_EQ(play("elbow"), engine::AudioStream::load("assets/actors/brolo/sfx/drink")) << c.label;
    EXPECT_EQ(play("drink"), nullptr) << c.label << ": a key the new library lacks";
  }
}
