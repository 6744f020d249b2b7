// Interface costs on a settings-like screen: a scroll area of rows, each a
// label, a slider, a number input and a button (six controls a row).
#include <benchmark/benchmark.h>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;

namespace {

// Declaration order matters: the driver is built from the tree, so the tree must come first. The
// labels are plain pointers to nodes the tree holds, usable only while this object lives.
struct Screen {
  SceneTree tree;
  HeadlessDriver driver{tree};
  std::vector<Label*> labels;
  // Needs at least one row, since the relayout benchmark reads the first and last label.
  explicit Screen(int rows) {
    set_view_size({1280, 720});
    auto* layer = tree.root()->make_child<CanvasLayer>();
    auto* root = layer->make_child<Control>();
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* scroll = root->make_child<ScrollContainer>();
    scroll->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 20);
    auto* list = scroll->make_child<VBoxContainer>();
    for (int i = 0; i < rows; ++i) {
      auto* row = list->make_child<HBoxContainer>();
      labels.push_back(row->make_child<Label>("按钮点击音效 " + std::to_string(i)));
      auto* s = row->make_child<HSlider>();
      s->set_h_size_flags(SIZE_EXPAND_FILL);
      row->make_child<SpinBox>()->set_suffix("%");
      row->make_child<Button>("播放");
    }
    // One frame runs here, ahead of the timed loops, so first-frame work stays out of the figures.
    driver.frame();
  }
};

void BM_RelayoutAfterTextChange(benchmark::State& state) {
  Screen s(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    // The parity of n swaps two texts, so no pass sets the text the label already has.
    s.labels[0]->set_text(n++ % 2 ? "主菜单BGM" : "角色选择音效");
    // No frame runs inside the loop; only the text change and this read are timed.
    benchmark::DoNotOptimize(s.labels.back()->get_size());
  }
  state.SetLabel(std::to_string(state.range(0) * 6) + " controls");
}
BENCHMARK(BM_RelayoutAfterTextChange)->Arg(20)->Arg(100);

void BM_PointerMotionRouting(benchmark::State& state) {
  Screen s(static_cast<int>(state.range(0)));
  Gui& gui = Gui::of(s.tree);
  float x = 0.0f;
  for (auto _ : state) {
    InputEvent e = InputEvent::mouse_motion(Vec2(100.0f + x, 300.0f), {});
    // x climbs by 7 from 0 to 903, then restarts, so the pointer sweeps from 100 to 1003 at a
    // fixed height, inside the 1280-wide view.
    x = x > 900.0f ? 0.0f : x + 7.0f;
    benchmark::DoNotOptimize(gui.input(e));
  }
  state.SetLabel(std::to_string(state.range(0) * 6) + " controls");
}
BENCHMARK(BM_PointerMotionRouting)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
