// The registry keeps its lists between calls; every change that can alter them
// must show in the very next answer, in registration order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/battle_fixture.hpp"

namespace game {
namespace {

using testing::BattleFixture;
using testing::make_definition;

// Turns the pointers into id texts, so a comparison checks order as well as membership and a
// failure prints names. It reads through each pointer, so a destroyed fighter left in a list would
// be touched here.
std::vector<std::string> ids(const std::vector<ActorBody*>& actors) {
  std::vector<std::string> out;
  for (ActorBody* a : actors) out.push_back(a->actor_id.str());
  return out;
}

// One row of the table. The two expected lists differ just for plain death: a dead body leaves the
// living at once but stays registered until it is freed or unregistered.
struct Change {
  const char* name;
  std::function<void(BattleFixture&, ActorBody* b)> apply;
  std::vector<std::string> alive_after;
  std::vector<std::string> present_after;
};

TEST(ActorRegistryTest, ListsFollowEveryChangeBetweenCalls) {
  const std::vector<Change> changes = {
      {"death", [](BattleFixture&, ActorBody* b) { BattleFixture::health(b)->apply_damage(1e6, nullptr); },
       {"a", "c"}, {"a", "b", "c"}},
      {"queue_free", [](BattleFixture&, ActorBody* b) { b->queue_free(); }, {"a", "c"}, {"a", "c"}},
      {"detach_and_free", [](BattleFixture&, ActorBody* b) { b->detach_and_free(); }, {"a", "c"}, {"a", "c"}},
      {"destroyed with its parent",
       [](BattleFixture& f, ActorBody* b) {
         // remove_child hands back ownership and reset() destroys the node on the spot, so b
         // dangles afterwards. The checks after apply therefore read the lists alone.
         f.actor_root->remove_child(b).reset();  // gone without a free request
       },
       {"a", "c"}, {"a", "c"}},
      {"unregister", [](BattleFixture& f, ActorBody* b) { f.registry->unregister_actor(b); }, {"a", "c"}, {"a", "c"}},
      {"late join keeps order",
       [](BattleFixture& f, ActorBody*) { f.spawn(make_definition("d"), {600, 300}, 3); },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"death then set up again",
       [](BattleFixture&, ActorBody* b) {
         BattleFixture::health(b)->apply_damage(1e6, nullptr);
         // Setting up the dead fighter again must bring it back between a and c, its registration
         // place, not at the end.
         BattleFixture::health(b)->setup(b->context);
       },
       {"a", "b", "c"}, {"a", "b", "c"}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    BattleFixture f;
    f.spawn(make_definition("a"), {400, 300}, 0);
    ActorBody* b = f.spawn(make_definition("b"), {450, 300}, 1);
    f.spawn(make_definition("c"), {500, 300}, 2);
    // Reading both lists before the change makes the registry build them. Without this, the reads
    // after the change would be the first ones and could not show a stale list.
    ASSERT_EQ(ids(f.registry->get_alive_actors()), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(f.registry->alive_actors_view().size(), 3u);
    change.apply(f, b);
    EXPECT_EQ(ids(f.registry->get_alive_actors()), change.alive_after);
    EXPECT_EQ(ids(f.registry->alive_actors_view()), change.alive_after);
    EXPECT_EQ(ids(f.registry->get_actors()), change.present_after);
  }
}

// A search keeps a copy of the living with the list's number and trusts it
// without a compare: the number must move with every change of the living and
// with nothing else (removals elsewhere happen every step), and no two lists,
// of one registry or two, may share one.
TEST(ActorRegistryTest, ListNumberMovesWithTheLivingAndNothingElse) {
  // Each row says whether the number must differ after its change. The rows that expect no move
  // are things that leave the same fighters alive in the same order.
  const struct Case {
    const char* name;
    std::function<void(BattleFixture&, ActorBody* b)> apply;
    bool moves;
  } cases[] = {
      {"another node freed", [](BattleFixture& f, ActorBody*) {
         // The spark hangs under the same parent as the fighters and is really freed by the flush,
         // so a removal takes place next to them without touching the living.
         f.actor_root->make_child<engine::Node2D>("Spark")->queue_free();
         f.tree.flush_deferred();
       }, false},
      {"a fighter moved", [](BattleFixture&, ActorBody* b) { b->move_now({700, 500}); }, false},
      {"death then set up again",
       [](BattleFixture&, ActorBody* b) {
         BattleFixture::health(b)->apply_damage(1e6, nullptr);
         // No list is read between the death and the new setup. At the next read the living are a
         // and b again, as before, so the number has to stay.
         BattleFixture::health(b)->setup(b->context);
       }, false},
      {"death", [](BattleFixture&, ActorBody* b) { BattleFixture::health(b)->apply_damage(1e6, nullptr); }, true},
      {"queue_free", [](BattleFixture&, ActorBody* b) { b->queue_free(); }, true},
      {"destroyed with its parent", [](BattleFixture& f, ActorBody* b) { f.actor_root->remove_child(b).reset(); }, true},
      {"late join", [](BattleFixture& f, ActorBody*) { f.spawn(make_definition("d"), {600, 300}, 3); }, true},
  };
  // Collects numbers across the rows. Each row builds a new fixture with its own registry, so
  // numbering that restarted per registry would repeat here and fail.
  std::vector<std::uint64_t> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    f.spawn(make_definition("a"), {400, 300}, 0);
    ActorBody* b = f.spawn(make_definition("b"), {450, 300}, 1);
    // The view is asked for first so that the number read next belongs to an up-to-date list; the
    // same pairing follows the change.
    f.registry->alive_actors_view();
    const std::uint64_t before = f.registry->alive_version();
    EXPECT_NE(before, 0u);
    for (std::uint64_t other : seen) EXPECT_NE(before, other) << "a number another registry's list had";
    c.apply(f, b);
    f.registry->alive_actors_view();
    EXPECT_EQ(f.registry->alive_version() != before, c.moves);
    seen.push_back(before);
    seen.push_back(f.registry->alive_version());
  }
}

// The handler runs inside apply_damage, while the death is still being announced, and reads the
// view there. A registry that dropped the fighter after the hooks would give a and b instead of a
// alone.
TEST(ActorRegistryTest, DeathHooksAlreadySeeTheDyingFighterGone) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {400, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {450, 300}, 1);
  // Builds the list with both fighters in it, so the handler meets a list that has to be renewed.
  ASSERT_EQ(f.registry->get_alive_actors().size(), 2u);
  std::vector<std::string> seen;
  BattleFixture::health(b)->died.connect([&](ActorBody*) { seen = ids(f.registry->alive_actors_view()); }, a);
  BattleFixture::health(b)->apply_damage(1e6, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace game
