/*
 * Fills, animates and sounds the end-of-battle panel, and builds its node layout. A show request
 * goes through show_result_info, which stores it while the panel is not ready; otherwise it fills
 * in the text and portrait, shows the panel, sets the intro's start state, restarts the sound and
 * runs the tween. _ready replays a stored request or hides the panel. Children are looked up by
 * node name at each use, so the names given in make_result_panel must match those in the
 * accessors; a child that is not found is skipped.
 */
#include "game/hud/result_panel.hpp"

#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/game_speed.hpp"
#include "game/core/scene_cache.hpp"
#include "game/hud/boxed_label.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/hud/ui_layout.hpp"

namespace game {

namespace {

constexpr Anchors kCentre{0.5f, 0.5f, 0.5f, 0.5f};

void set_uniform_scale(engine::Control* c, double s) {
  if (c) c->set_scale({static_cast<float>(s), static_cast<float>(s)});
}

}  // namespace

ResultPanel::ResultPanel(engine::StringName name) : engine::Control(name) {
  set_mouse_filter(engine::MouseFilter::Ignore);
}

engine::CanvasItem* ResultPanel::background() const { return get_node_as<engine::CanvasItem>("Background"); }
engine::TextureRect* ResultPanel::portrait() const { return get_node_as<engine::TextureRect>("WinnerPortrait"); }
engine::Label* ResultPanel::winner_label() const { return get_node_as<engine::Label>("WinnerLabel"); }
engine::Button* ResultPanel::back_button() const { return get_node_as<engine::Button>("BtnBackToMenu"); }

std::string ResultPanel::fighter_name(const ActorBody* actor) {
  if (!actor || !actor->definition) return {};
  if (!actor->definition->display_name.empty()) return actor->definition->display_name;
  return actor->actor_id.str();
}

void ResultPanel::_ready() {
  ready_ = true;
  // make_result_panel adds the button before the panel can become ready, so it is there to be
  // connected.
  if (engine::Button* back = back_button()) back->pressed.connect([this] { go_back_to_menu(); }, this);
  if (MenuAudioController* audio = MenuAudioController::instance()) audio->register_scene_buttons(this);
  if (pending_) {
    // Moved out first, because show_result_info resets pending_ while still using its arguments by
    // reference; references into pending_ itself would dangle. The winner is held weakly, so a
    // fighter freed in the meantime arrives as null and the panel falls back on winner_info.
    PendingShow p = std::move(*pending_);
    pending_.reset();
    show_result_info(p.winner.get(), p.winner_info, p.text_override, p.no_survivors);
  } else {
    hide_panel();
  }
}

void ResultPanel::show_result_info(ActorBody* winner, const FighterInfo& winner_info,
                                   const std::string& text_override, bool no_survivors) {
  if (!ready_) {
    // Only the latest request is kept: a second one before _ready overwrites the first.
    pending_ = PendingShow{engine::Weak<ActorBody>(winner), winner_info, text_override, no_survivors};
    return;
  }
  pending_.reset();
  fill(winner, winner_info, text_override, no_survivors);
  show();
  // The start state is set in the same call as show(), so the panel does not flash at full size
  // and opacity before the tween's first step.
  reset_intro();
  if (auto* sound = get_node_as<engine::AudioPlayer>("ResultSound"); sound && sound->get_stream()) {
    sound->stop();
    sound->play();
  }
  run_intro();
}

void ResultPanel::fill(ActorBody* winner, const FighterInfo& info, const std::string& text_override,
                       bool no_survivors) {
  // A fighter on its way out no longer counts as the winner.
  if (winner && winner->is_queued_for_deletion()) winner = nullptr;

  // A live fighter's own texture comes first, then the recorded one; with neither, the portrait is
  // hidden instead of standing empty.
  if (engine::TextureRect* p = portrait()) {
    std::shared_ptr<engine::Texture> image = winner ? BattleController::get_actor_texture(winner) : nullptr;
    if (!image) image = info.texture;
    p->set_texture(image);
    p->set_visible(image != nullptr);
  }
  // The text is chosen in order: the override, the live winner, the recorded info, and last the
  // draw text. Player indices count from zero, so index 0 is announced as number 1; a record
  // without an index is announced as 1 too.
  std::string text;
  if (!text_override.empty()) {
    text = text_override;
  } else if (winner) {
    text = engine::strfmt(WINNER_FORMAT, winner->player_index + 1, fighter_name(winner).c_str());
  } else if (!info.empty()) {
    text = engine::strfmt(WINNER_FORMAT, info.player_index.value_or(0) + 1, info.display_name.c_str());
  } else {
    text = DRAW_TEXT;
  }
  if (engine::Label* label = winner_label()) label->set_text(text);
  show_no_survivors(no_survivors);
}

// Creates the line on the first call, even when no_survivors is false, and keeps it through a weak
// pointer, so later calls only change its text and visibility. It goes under the winner label's
// parent, because the anchors copied from that label are fractions of that parent.
void ResultPanel::show_no_survivors(bool no_survivors) {
  engine::Label* line = no_survivors_label_.get();
  if (!line) {
    engine::Label* text = winner_label();
    auto* parent = text ? text->get_parent() : nullptr;
    if (!parent) parent = this;
    line = parent->make_child<BoxedLabel>("", engine::StringName("NoSurvivorsLabel"));
    line->set_text_style(centred_text(28, engine::Color(1.0f, 0.25f, 0.25f), 8, engine::Color::black()));
    if (text) {
      // Both vertical anchors are the winner label's top anchor, so the line has a fixed height
      // and a fixed distance from that label's top edge. In the layout of make_result_panel the
      // label's top offset is -40, so the line runs from -40 + 135 = 95 to 95 + 40 = 135: under
      // the label, which ends at 90, and above the button, which starts at 170.
      Anchors a{text->get_anchor(engine::SIDE_LEFT), text->get_anchor(engine::SIDE_TOP),
                text->get_anchor(engine::SIDE_RIGHT), text->get_anchor(engine::SIDE_TOP)};
      float left = text->get_offset(engine::SIDE_LEFT), top = text->get_offset(engine::SIDE_TOP);
      float right = text->get_offset(engine::SIDE_RIGHT);
      place_control(line, a, engine::Rect2(left, top + NO_SURVIVORS_DROP, right - left, NO_SURVIVORS_HEIGHT));
    } else {
      // With no winner label to follow, side anchors of 0 and 1 with zero offsets make the line
      // span the parent's full width.
      place_control(line, {0.0f, 0.5f, 1.0f, 0.5f}, engine::Rect2(0, NO_SURVIVORS_DROP, 0, NO_SURVIVORS_HEIGHT));
    }
    no_survivors_label_ = line;
  }
  line->set_text(no_survivors ? NO_SURVIVORS_TEXT : "");
  line->set_visible(no_survivors);
}

void ResultPanel::hide_panel() {
  hide();
  if (!ready_) return;
  pending_.reset();
  // The tween is killed before the start state is restored, or its next step would overwrite those
  // values.
  if (engine::Tween* t = intro_.get()) t->kill();
  intro_.reset();
  reset_intro();
}

void ResultPanel::reset_intro() {
  if (engine::CanvasItem* bg = background()) bg->set_opacity(0.0);
  // The casts give both pointers one type, which the braced list needs; a null stays null and is
  // skipped below.
  for (engine::Control* c : {static_cast<engine::Control*>(portrait()), static_cast<engine::Control*>(winner_label())}) {
    if (!c) continue;
    set_uniform_scale(c, START_SCALE);
    c->set_opacity(0.0);
    // Scaling happens about the pivot, so it is taken from the current size: a 220 by 220 portrait
    // gets (110, 110) and grows from its centre.
    c->set_pivot_offset(c->get_size() * 0.5f);
  }
  if (engine::Button* b = back_button()) b->set_opacity(0.0);
}

// The background fade and the two pops run side by side. The button's fade comes after chain(), so
// it starts once the 0.6 s pops are done and ends at about 0.9 s. The starting values repeat those
// of reset_intro, so nothing jumps at the first step.
void ResultPanel::run_intro() {
  if (engine::Tween* old = intro_.get()) old->kill();
  engine::Tween* t = create_tween();
  if (!t) return;
  intro_ = t;
  t->set_time_mode(engine::TimeMode::Game);
  t->set_parallel(true);
  if (engine::CanvasItem* bg = background())
    t->tween_float([bg](double a) { bg->set_opacity(a); }, 0.0, 1.0, BACKGROUND_FADE_SECONDS);
  for (engine::Control* c : {static_cast<engine::Control*>(portrait()), static_cast<engine::Control*>(winner_label())}) {
    if (!c) continue;
    t->tween_float([c](double s) { set_uniform_scale(c, s); }, START_SCALE, 1.0, POP_SECONDS)
        ->set_ease(engine::Ease::SineOut);
    t->tween_float([c](double a) { c->set_opacity(a); }, 0.0, 1.0, POP_SECONDS)->set_ease(engine::Ease::SineOut);
  }
  t->chain();
  if (engine::Button* b = back_button())
    t->tween_float([b](double a) { b->set_opacity(a); }, 0.0, 1.0, BUTTON_FADE_SECONDS);
}

void ResultPanel::go_back_to_menu() {
  engine::SceneTree* tree = get_tree();
  restore_game_speed(tree);
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(tree, SceneCache::START_SCREEN);
}

std::unique_ptr<ResultPanel> make_result_panel() {
  auto panel = std::make_unique<ResultPanel>();
  panel->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);

  auto* bg = panel->make_child<engine::ColorRect>(engine::Color(0.02f, 0.02f, 0.07f, 0.74f),
                                                  engine::StringName("Background"));
  bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);

  auto* portrait = panel->make_child<engine::TextureRect>(nullptr, engine::StringName("WinnerPortrait"));
  portrait->set_expand(true);
  portrait->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
  portrait->set_mouse_filter(engine::MouseFilter::Ignore);
  // Offsets count from the panel's centre: the portrait covers -260 to -40 vertically and ends
  // exactly where the winner label begins.
  place_control(portrait, kCentre, engine::Rect2(-110, -260, 220, 220));

  auto* text = panel->make_child<engine::Label>("", engine::StringName("WinnerLabel"));
  engine::TextStyle style = centred_text(40, engine::Color(1.0f, 0.86f, 0.3f), 6, INK, true);
  // The outline is part of each line's height; pull the two lines together.
  style.line_spacing = -14.0f;
  text->set_text_style(style);
  place_control(text, kCentre, engine::Rect2(-420, -40, 840, 130));

  auto* back = panel->make_child<engine::Button>(ResultPanel::BACK_TEXT, engine::StringName("BtnBackToMenu"));
  engine::ButtonStyle button = engine::ButtonStyle::flat(engine::Color(0.95f, 0.45f, 0.15f), engine::Color::white(),
                                                         engine::Color(1, 1, 1, 0.5f), 12.0f);
  button.font_size = 26;
  back->set_style(button);
  place_control(back, kCentre, engine::Rect2(-130, 170, 260, 64));

  auto* sound = panel->make_child<engine::AudioPlayer>(engine::StringName("ResultSound"));
  sound->set_stream(engine::AudioStream::load(ResultPanel::RESULT_SOUND));
  return panel;
}

}  // namespace game
