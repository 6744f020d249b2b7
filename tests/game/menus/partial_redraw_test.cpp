// Menu screens drawn the way a software window draws them: only the pixels
// that changed are redrawn onto the kept frame, and every frame must come out
// exactly as a full redraw of the same tree, drifting portraits and all.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/frame_signature.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/start_screen.hpp"
#include "game/startup/global_services.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

class PartialRedrawTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    // A returning viewer: no first-start dialogs over the screen.
    write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH,
                    "[agreement]\nuser_agreement_accepted=true\n\n[announcement]\nhide_start_announcement=true\n\n"
                    "[free_notice]\nhide_start_free_notice=true\n");
    engine::set_view_size({1280, 720});
    engine::rng().seed(11);
    SceneCache::clear_cache();
  }
  void TearDown() override {
    engine::rng().pin_seed(std::nullopt);
    SceneCache::clear_cache();
    UserDirTest::TearDown();
  }
};

TEST_F(PartialRedrawTest, EveryFrameEqualsAFullRedraw) {
  struct Case {
    const char* scene;
    int width, height;  // output pixels for the 1280x720 content
    std::uint64_t seed;  // where the portraits drift (screens reseed when shown)
  } cases[] = {
      {SceneCache::START_SCREEN, 1280, 720, 1},
      {SceneCache::START_SCREEN, 1280, 720, 2},
      // Content scaled to fractional pixels, with bars above and below.
      {SceneCache::START_SCREEN, 1000, 600, 3},
      {"scenes/ui/character_select", 1280, 720, 4},
      {"scenes/ui/multiplayer_setup", 1280, 720, 5},
      {"scenes/ui/settings_screen", 1280, 720, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " at " << c.width << "x" << c.height << ", seed " << c.seed);
    engine::rng().pin_seed(c.seed);
    engine::SceneTree tree;
    engine::HeadlessDriver driver(tree);
    create_global_services(tree);
    ASSERT_EQ(SceneCache::change_to(&tree, c.scene), SceneChangeCode::OK);
    auto kept = engine::RenderTarget::offscreen(c.width, c.height, 1);
    auto whole = engine::RenderTarget::offscreen(c.width, c.height, 1);
    kept->set_logical_size({1280, 720});
    whole->set_logical_size({1280, 720});
    engine::ChangedFrameDrawer partial, full;
    full.set_partial(false);
    std::shared_ptr<engine::Texture> last;
    int moving = 0;
    for (int frame = 0; frame < 120; ++frame) {
      driver.frame();
      partial.draw(tree, *kept);
      full.draw(tree, *whole);
      std::shared_ptr<engine::Texture> a = kept->read_pixels(), b = whole->read_pixels();
      ASSERT_EQ(a->data().size(), b->data().size());
      if (a->data() != b->data()) {
        size_t i = 0;
        while (a->data()[i] == b->data()[i]) ++i;
        const int px = static_cast<int>(i / 4);
        FAIL() << "frame " << frame << " differs first at (" << px % c.width << ", " << px / c.width << ")";
      }
      if (last && last->data() != a->data()) ++moving;
      last = a;
    }
    // The comparison means something only if the screen moved and was drawn in part.
    EXPECT_GT(moving, 60);
    EXPECT_LT(partial.drawn_share(), 0.9);
    EXPECT_GT(partial.frames_drawn(), 60);
    SceneCache::clear_cache();
  }
}

}  // namespace
