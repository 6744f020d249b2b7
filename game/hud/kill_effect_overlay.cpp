/*
 * Plays the kill effect: an animated caption, a sound and, on request, slow motion. The hidden
 * caption and the sound player among the overlay's children serve as templates, so each call shows
 * its own copy and overlapping kills do not disturb each other. Slow motion is shared between
 * calls through a counter and ends with the last of them. Leaving the tree ends it at once and
 * raises an epoch number that makes effects still waiting stop without reporting.
 */
#include "game/hud/kill_effect_overlay.hpp"

#include <algorithm>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "game/core/game_speed.hpp"
#include "game/core/sound.hpp"
#include "game/hud/ui_layout.hpp"

namespace game {

KillCaption::KillCaption(engine::StringName name) : engine::Label("", name) {}

// Copies text, style, picture and placement only; the caller sets visibility, scale and opacity.
std::unique_ptr<KillCaption> KillCaption::copy(engine::StringName name) const {
  auto c = std::make_unique<KillCaption>(name);
  c->set_text(get_text());
  c->set_text_style(get_text_style());
  c->set_picture(picture_);
  copy_placement(*this, c.get());
  return c;
}

void KillCaption::_draw(engine::Canvas& canvas) {
  if (!picture_) {
    engine::Label::_draw(canvas);
    return;
  }
  // The picture fills the caption's box, its aspect kept, centred.
  engine::Vec2 box = get_size();
  engine::Vec2 pic = picture_->get_size();
  if (pic.x <= 0 || pic.y <= 0 || box.x <= 0 || box.y <= 0) return;
  // The smaller ratio wins, so the whole picture fits. A 200 by 200 picture in a 384 by 144 box
  // gets 0.72, is drawn 144 by 144 and has 120 free on either side.
  float k = std::min(box.x / pic.x, box.y / pic.y);
  engine::Vec2 size = pic * k;
  canvas.draw_texture_rect(*picture_, engine::Rect2((box - size) * 0.5f, size));
}

KillEffectOverlay::KillEffectOverlay(engine::StringName name) : engine::Control(name) {
  set_mouse_filter(engine::MouseFilter::Ignore);
}

void KillEffectOverlay::_enter_tree() {
  show();
  if (auto* tmpl = get_node_as<engine::CanvasItem>("KillLabel")) tmpl->hide();
}

void KillEffectOverlay::_exit_tree() {
  // Waiting effects compare this number when they resume. Without the change, one started before
  // the exit could lower the count of slow motions begun after a re-entry.
  ++epoch_;
  if (slow_motion_count_ > 0) {
    // However many effects were running, one release is enough, because they all hold under this
    // overlay's instance id.
    slow_motion_count_ = 0;
    end_slow_motion();
  }
}

void KillEffectOverlay::play_kill_effect(bool use_slow_motion) { start_task(run_effect(use_slow_motion)); }

// Two overlapping slow kills take the count to 2; the first to finish lowers it to 1 and changes
// nothing else, the second reaches 0 and restores the speed.
engine::Task KillEffectOverlay::run_effect(bool use_slow_motion) {
  const int epoch = epoch_;
  if (use_slow_motion) {
    ++slow_motion_count_;
    if (engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current())
      GameTimeScale(*tree).hold_slow_motion(get_instance_id());
  }
  show_caption();
  play_sound();
  // Measured in real time, so the slow motion started above does not lengthen its own duration.
  co_await engine::wait_seconds(EFFECT_REAL_SECONDS, engine::TimeMode::Real);
  if (epoch != epoch_) co_return;
  if (use_slow_motion && slow_motion_count_ > 0) {
    --slow_motion_count_;
    if (slow_motion_count_ == 0) end_slow_motion();
  }
  kill_effect_finished.emit();
}

void KillEffectOverlay::end_slow_motion() {
  // Falls back to the current tree when the overlay has none of its own, as run_effect does when
  // it takes the hold.
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (tree) GameTimeScale(*tree).release_slow_motion(get_instance_id());
  restore_game_speed(tree);
}

void KillEffectOverlay::show_caption() {
  auto* tmpl = get_node_as<KillCaption>("KillLabel");
  if (!tmpl) return;
  KillCaption* caption = add(tmpl->copy("KillLabelInstance"));
  caption->show();
  // Set before the tween exists, so the caption does not appear at full size ahead of the first
  // step.
  caption->set_scale({static_cast<float>(START_SCALE), static_cast<float>(START_SCALE)});
  caption->set_opacity(1.0);
  // On the game clock, halting while paused: slow motion stretches it.
  engine::Tween* t = caption->create_tween();
  t->set_time_mode(engine::TimeMode::Game);
  auto set_scale = [caption](double s) { caption->set_scale({static_cast<float>(s), static_cast<float>(s)}); };
  // The steps run one after another: pop past the final size, settle to 1, hold, fade, then free
  // the copy. The copy's life hangs on this tween, not on the wait in run_effect.
  t->tween_float(set_scale, START_SCALE, POP_SCALE, POP_SECONDS)->set_ease(engine::Ease::BackOut);
  t->tween_float(set_scale, POP_SCALE, 1.0, SETTLE_SECONDS);
  t->tween_interval(HOLD_SECONDS);
  t->tween_float([caption](double a) { caption->set_opacity(a); }, 1.0, 0.0, FADE_SECONDS);
  t->tween_callback([caption] { caption->queue_free(); });
}

void KillEffectOverlay::play_sound() {
  auto* tmpl = get_node_as<engine::AudioPlayer>("KillSound");
  engine::SceneTree* tree = get_tree();
  if (!tmpl || !tmpl->get_stream() || !tree) return;
  // On the tree's root, not here: overlapping kills each play in full, and a
  // sound outlives a scene change.
  OneShotOptions options;
  options.volume_db = tmpl->get_volume_db();
  options.bus = tmpl->get_bus();
  options.play_while_paused = true;
  play_one_shot_stream(tree->root(), tmpl->get_stream(), options, "KillSoundOneShot");
}

std::unique_ptr<KillEffectOverlay> make_kill_effect_overlay() {
  auto overlay = std::make_unique<KillEffectOverlay>();
  overlay->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  auto* caption = overlay->make_child<KillCaption>();
  // The picture is 512 x 192; shown at three quarters, upper middle of the screen.
  place_control(caption, {0.5f, 0.0f, 0.5f, 0.0f}, engine::Rect2(-192, 110, 384, 144));
  // Half of 384 by 144, so the pop scales the caption about its centre and not its corner.
  caption->set_pivot_offset({192, 72});
  caption->set_picture(engine::load_texture(KillEffectOverlay::CAPTION_PICTURE));
  // Drawn only when there is no picture, since KillCaption::_draw prefers the picture.
  caption->set_text("击杀！");
  caption->set_text_style(centred_text(72, engine::Color(1.0f, 0.84f, 0.2f), 8, INK, true));
  // play_sound() finds the player by this name and takes its stream, volume and bus from it; the
  // player itself is not started there.
  auto* sound = overlay->make_child<engine::AudioPlayer>(engine::StringName("KillSound"));
  sound->set_stream(engine::AudioStream::load(KillEffectOverlay::KILL_SOUND));
  return overlay;
}

}  // namespace game
