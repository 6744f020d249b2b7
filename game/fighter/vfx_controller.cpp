#include "game/fighter/vfx_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/number_text.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/controllers/vfx_controller", VfxController);

namespace {
int utf8_length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
float rand_spread(double half) {
  return half > 0.0 ? static_cast<float>(engine::rng().randf_range(-half, half)) : 0.0f;
}

// A popup's whole course: it rises, fades after a delay and is freed when both
// are over, while its scale eases alongside (a damage number swells and
// settles in two legs that start together with the rest). A step moves only
// its clocks; the label is given the values they stand for when it is drawn
// and as it is freed (a melee keeps hundreds of popups alive, and each value
// is a function of its clock alone, so nothing between two draws is lost).
struct PopupCourse {
  // What a step reads and moves, kept apart from what the label is shown
  // from: a flock steps every clock each frame and shows the labels only when drawn.
  struct Clocks {
    engine::TweenClock rise, fade, legs[2];
    double fade_delay = 0.0;
    std::uint8_t leg_count = 0;
    std::int8_t scale_leg = -1;  // the leg that moved last: the scale the label shows
    bool rise_moved = false;
    bool fade_shown = false;  // past its delay: the label shows the fade
    bool rise_done = false;
    bool fade_done = false;
    bool leg_done[2] = {false, false};

    // Fresh clocks of the same course: they move alike under the same steps.
    bool same_course(const Clocks& o) const {
      return same_bits(rise.duration, o.rise.duration) && same_bits(fade.duration, o.fade.duration) &&
             same_bits(fade_delay, o.fade_delay) && leg_count == o.leg_count &&
             same_bits(legs[0].duration, o.legs[0].duration) && same_bits(legs[1].duration, o.legs[1].duration);
    }
  };
  struct Look {
    engine::Label2D* label = nullptr;
    engine::ObjectId label_id = 0;
    Vec2 rise_from, rise_to;
    double leg_from[2] = {0.0, 0.0}, leg_to[2] = {0.0, 0.0};
    engine::Ease rise_ease = engine::Ease::Linear;
    engine::Ease leg_ease[2] = {engine::Ease::Linear, engine::Ease::Linear};
  };
  Clocks clocks;
  Look look;

  PopupCourse(engine::Label2D* label, Vec2 from, Vec2 to, double rise, engine::Ease rise_ease, double fade_delay,
              double fade) {
    look.label = label;
    look.label_id = label->get_instance_id();
    look.rise_from = from;
    look.rise_to = to;
    look.rise_ease = rise_ease;
    clocks.rise.duration = rise;
    clocks.fade.duration = fade;
    clocks.fade_delay = fade_delay;
  }
  // Scale legs run one after the other; with one leg it runs beside the rise and fade.
  void add_scale_leg(double from, double to, double duration, engine::Ease ease) {
    const int i = clocks.leg_count++;
    clocks.legs[i].duration = duration;
    look.leg_from[i] = from;
    look.leg_to[i] = to;
    look.leg_ease[i] = ease;
  }

  // Advances by dt; true once the course is over (the flock keeps no spare time:
  // a popup's course is the last thing it does).
  static bool step(Clocks& c, double dt) {
    bool all_done = true;
    double rest = -1.0;
    if (!c.rise_done) {
      c.rise.advance(dt, 0.0, rest);  // undelayed: shown from the first step
      c.rise_moved = true;
      c.rise_done = rest >= 0.0;
      all_done = c.rise_done;
    }
    if (c.leg_count == 1 && !c.leg_done[0]) all_done = step_leg(c, 0, dt) && all_done;
    if (!c.fade_done) {
      if (c.fade.advance(dt, c.fade_delay, rest)) c.fade_shown = true;
      c.fade_done = rest >= 0.0;
      all_done = all_done && c.fade_done;
    }
    if (c.leg_count == 2) {
      // The legs' own course: the second starts in the step the first ends, with what it left over.
      if (!c.leg_done[0]) {
        double spare = 0.0;
        if (step_leg(c, 0, dt, &spare)) step_leg(c, 1, std::max(0.0, std::min(dt, spare)));
      } else if (!c.leg_done[1]) {
        step_leg(c, 1, dt);
      }
    }
    return all_done;
  }

  // Gives the label what a step writing every value each time would have left on it.
  static void show(const Clocks& c, const Look& l) {
    if (c.rise_moved) l.label->set_position(engine::tween_value(c.rise, l.rise_from, l.rise_to, l.rise_ease));
    if (c.scale_leg >= 0) {
      const int i = c.scale_leg;
      const double s = engine::tween_value(c.legs[i], l.leg_from[i], l.leg_to[i], l.leg_ease[i]);
      l.label->set_scale(Vec2(s, s));
    }
    if (c.fade_shown) l.label->set_opacity(engine::tween_value(c.fade, 1.0, 0.0, engine::Ease::Linear));
  }

 private:
  // Whether the leg is over; `spare` takes its unused time then.
  static bool step_leg(Clocks& c, int i, double dt, double* spare = nullptr) {
    double rest = -1.0;
    c.legs[i].advance(dt, 0.0, rest);  // undelayed: shown from the first step
    c.scale_leg = static_cast<std::int8_t>(i);
    c.leg_done[i] = rest >= 0.0;
    if (c.leg_done[i] && spare) *spare = rest;
    return c.leg_done[i];
  }
};

// Every state a course's clocks pass through, one step of the same length at a
// time, from fresh to over: popups on that course started while the steps keep
// that length stand where the table says, so a step only counts (most steps of
// a melee are the same length, and a fighter's popups mostly share a course).
struct CourseTable {
  PopupCourse::Clocks fresh;
  double dt = 0.0;
  std::vector<PopupCourse::Clocks> states;  // states[n]: after n steps; the last one is over
  // A course longer than this is stepped on its own clocks.
  static constexpr std::size_t MAX_STEPS = 1024;

  // The table of a fresh course under steps of dt, or null when it runs too long.
  static std::shared_ptr<const CourseTable> find(const PopupCourse::Clocks& fresh, double dt) {
    // Shared by every flock: every fighter's popups of a kind run the same course.
    static thread_local std::vector<std::shared_ptr<const CourseTable>> kept;
    static thread_local std::size_t next_slot = 0;
    constexpr std::size_t KEPT = 16;
    for (const auto& t : kept)
      if (same_bits(t->dt, dt) && t->fresh.same_course(fresh)) return t->states.empty() ? nullptr : t;
    auto t = std::make_shared<CourseTable>();
    t->fresh = fresh;
    t->dt = dt;
    PopupCourse::Clocks c = fresh;
    std::vector<PopupCourse::Clocks> states{c};
    while (states.size() <= MAX_STEPS) {
      const bool over = PopupCourse::step(c, dt);
      states.push_back(c);
      if (over) {
        t->states = std::move(states);
        break;
      }
    }
    // Kept also when too long, so the course is not run out again for every popup.
    if (kept.size() < KEPT)
      kept.push_back(t);
    else
      kept[next_slot++ % KEPT] = t;
    return t->states.empty() ? nullptr : t;
  }
};
}  // namespace

// Every popup of one fighter in one never-ending tweener, stepped in the order
// they came, each exactly as a tween of its own would step it: from the first
// game-clock advance after it was made, until its course is over (a label gone
// meanwhile is neither shown nor freed). The labels are brought up to date
// whenever the tree is drawn. While the steps keep one length, a popup started
// in them follows its course's table instead of moving clocks of its own; when
// the length changes, each takes the clocks the table gave it and steps them.
class VfxController::PopupFlock final : public engine::Tweener {
 public:
  explicit PopupFlock(engine::SceneTree* tree) : tree_(tree) {
    drawing_ = tree_->drawing.connect([this] { show(); });
  }
  ~PopupFlock() override { tree_->drawing.disconnect(drawing_); }
  PopupFlock(const PopupFlock&) = delete;
  PopupFlock& operator=(const PopupFlock&) = delete;

  void add(const PopupCourse& course) {
    // Made during or after this frame's walk over the tweens: a tween made then would first move in the next frame.
    const bool late = tree_->tweens_walked_this_frame(engine::TimeMode::Game);
    Pace p;
    p.held_in_frame = late ? tree_->get_frame_count() : NOT_HELD;
    dues_.push_back(OWN_CLOCKS);
    ++own_clocks_;
    paces_.push_back(p);
    clocks_.push_back(course.clocks);
    looks_.push_back(course.look);
  }

  double step(double dt) override {
    const std::uint64_t frame = tree_->get_frame_count();
    const std::uint64_t now = ++steps_;
    if (run_length_ == 0 || !same_bits(dt, run_dt_)) {
      leave_tables(now);
      run_dt_ = dt;
      run_length_ = 0;
    }
    ++run_length_;
    // Every popup on a table and none due: nothing to do this step.
    if (own_clocks_ == 0 && now < soonest_due_) return -1.0;
    const std::size_t n = dues_.size();
    std::uint64_t soonest = OWN_CLOCKS;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t due = dues_[i];
      if (due == OWN_CLOCKS) {
        step_own(i, dt, frame, now);
        if (dues_[i] != OWN_CLOCKS && dues_[i] != OVER) soonest = std::min(soonest, dues_[i]);  // took a table
      } else if (due == now) {
        end_on_table(i);
      } else if (due > now) {
        soonest = std::min(soonest, due);
      }
    }
    soonest_due_ = soonest;
    // Closed up only once most are over: some end every frame.
    if (over_ * 2 > n) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (dues_[i] == OVER) continue;
        if (kept != i) {
          dues_[kept] = dues_[i];
          paces_[kept] = paces_[i];
          clocks_[kept] = clocks_[i];
          looks_[kept] = looks_[i];
        }
        ++kept;
      }
      dues_.resize(kept);
      paces_.resize(kept);
      clocks_.resize(kept);
      looks_.resize(kept);
      over_ = 0;
    }
    return -1.0;
  }

  void show() const {
    for (std::size_t i = 0; i < dues_.size(); ++i)
      if (dues_[i] != OVER && engine::Object::exists(looks_[i].label_id)) PopupCourse::show(clocks_of(i), looks_[i]);
  }

 private:
  static constexpr std::uint64_t NOT_HELD = ~std::uint64_t{0};
  // What a step looks at first for each popup: the step it ends in when on a
  // table, or one of these (steps count from 1).
  static constexpr std::uint64_t OVER = 0;
  static constexpr std::uint64_t OWN_CLOCKS = ~std::uint64_t{0};
  struct Pace {
    std::uint64_t held_in_frame = NOT_HELD;
    std::uint64_t first_step = 0;  // on a table: the step it took its first in
    std::int32_t table = -1;       // its course's table in tables_, or none: it moves its own clocks
    bool started = false;
  };

  // One step of a popup that moves its own clocks (or has yet to start).
  void step_own(std::size_t i, double dt, std::uint64_t frame, std::uint64_t now) {
    Pace& p = paces_[i];
    if (p.held_in_frame == frame) return;
    p.held_in_frame = NOT_HELD;
    // A fresh course takes a table once a second step of the same length came:
    // then the length is likely to last (a window's frames vary, a melee's do not).
    if (!p.started) {
      p.started = true;
      if (run_length_ >= 2 && join_table(i, dt, now)) {
        --own_clocks_;
        if (dues_[i] == now) end_on_table(i);
        return;
      }
    }
    if (PopupCourse::step(clocks_[i], dt)) {
      --own_clocks_;
      end(i);
    }
  }
  // Where the popup's clocks stand after the steps taken so far.
  const PopupCourse::Clocks& clocks_of(std::size_t i) const {
    const Pace& p = paces_[i];
    if (p.table < 0) return clocks_[i];
    return tables_[static_cast<std::size_t>(p.table)]->states[steps_ - p.first_step + 1];
  }
  bool join_table(std::size_t i, double dt, std::uint64_t now) {
    const PopupCourse::Clocks& fresh = clocks_[i];
    std::size_t k = 0;
    for (; k < tables_.size(); ++k)
      if (tables_[k]->fresh.same_course(fresh)) break;
    if (k == tables_.size()) {
      std::shared_ptr<const CourseTable> t = CourseTable::find(fresh, dt);
      if (!t) return false;
      tables_.push_back(std::move(t));
    }
    paces_[i].table = static_cast<std::int32_t>(k);
    paces_[i].first_step = now;
    dues_[i] = now + tables_[k]->states.size() - 2;  // the step that leaves it over
    return true;
  }
  // The steps change length from step `now` on: every popup on a table takes the
  // clocks it stands at after the steps before and moves them itself from now.
  void leave_tables(std::uint64_t now) {
    if (tables_.empty()) return;
    for (std::size_t i = 0; i < paces_.size(); ++i) {
      Pace& p = paces_[i];
      if (p.table < 0) continue;
      clocks_[i] = tables_[static_cast<std::size_t>(p.table)]->states[now - p.first_step];
      p.table = -1;
      dues_[i] = OWN_CLOCKS;
      ++own_clocks_;
    }
    tables_.clear();
  }
  void end_on_table(std::size_t i) {
    Pace& p = paces_[i];
    clocks_[i] = tables_[static_cast<std::size_t>(p.table)]->states.back();
    p.table = -1;
    end(i);
  }
  // The label is shown its last values and freed as its course ends, if it is still there.
  void end(std::size_t i) {
    dues_[i] = OVER;
    ++over_;
    const PopupCourse::Look& l = looks_[i];
    if (engine::Object::exists(l.label_id)) {
      PopupCourse::show(clocks_[i], l);
      l.label->queue_free();
    }
  }
  engine::SceneTree* tree_;
  engine::ConnectionId drawing_ = 0;
  std::vector<std::uint64_t> dues_;          // in the order the popups came
  std::vector<Pace> paces_;                  // alongside
  std::vector<PopupCourse::Clocks> clocks_;  // alongside: its own clocks when on no table
  std::vector<PopupCourse::Look> looks_;     // alongside
  std::vector<std::shared_ptr<const CourseTable>> tables_;  // the courses of this run of steps
  std::uint64_t steps_ = 0;
  double run_dt_ = 0.0;
  std::uint64_t run_length_ = 0;  // steps of length run_dt_ in a row, this one included
  std::size_t own_clocks_ = 0;    // popups not over that move their own clocks or are yet to start
  std::uint64_t soonest_due_ = OWN_CLOCKS;  // the first step a popup on a table ends in
  std::size_t over_ = 0;
};

VfxController::PopupFlock* VfxController::flock_for(engine::Node* parent) {
  if (flock_ && flock_tween_ && flock_tween_->is_valid()) return flock_;
  flock_ = nullptr;
  engine::Tween* t = parent->create_tween();
  if (!t) return nullptr;  // no tree to animate in
  engine::SceneTree* tree = parent->get_tree() ? parent->get_tree() : engine::SceneTree::current();
  auto flock = std::make_unique<PopupFlock>(tree);
  flock_ = flock.get();
  t->tween_custom(std::move(flock));
  flock_tween_ = t;
  return flock_;
}

void VfxController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  ActorBody* body = get_body();
  if (!body) return;
  body->resolve_nodes();
  vfx_root_ = body->vfx_root ? static_cast<engine::Node*>(body->vfx_root) : static_cast<engine::Node*>(body);
}

Vec2 VfxController::text_popup_box(const std::string& text, int font_size, int outline_size) {
  double w = std::max(180.0, utf8_length(text) * font_size * 0.9);
  double h = std::max(44.0, font_size + 2.0 * outline_size + 18.0);
  return Vec2(w, h);
}

engine::Label2D* VfxController::make_label(engine::Node* parent, const std::string& text, int font_size, Color color,
                                           Color outline, int outline_size, Vec2 box, int z,
                                           bool center_vertically) {
  static const StringName popup_name("Popup");  // interned once, not per popup
  auto* label = parent->make_child<engine::Label2D>(popup_name);
  label->set_text(text);
  engine::TextStyle& st = label->style();
  st.font_size = font_size;
  st.color = color;
  st.outline_color = outline;
  st.outline_size = outline_size;
  st.h_align = engine::HAlign::Center;
  st.v_align = center_vertically ? engine::VAlign::Center : engine::VAlign::Top;
  label->set_size(box);
  label->set_z_index(z);
  label->set_z_as_relative(false);
  // Placed in world coordinates, independent of the fighter's later motion.
  label->set_top_level(true);
  return label;
}

engine::Label2D* VfxController::submit_request(const VfxRequestPtr& request) {
  if (!request) return nullptr;
  engine::Node* parent = vfx_root_.get();
  if (!parent) {
    warn_misuse_once("submit_request", "called before the controller's set-up");
    return nullptr;
  }
  if (parent->is_queued_for_deletion()) return nullptr;  // the fighter is going: nothing to show it on
  using Kind = VfxRequest::Kind;
  engine::Label2D* label = nullptr;
  if (request->kind == Kind::DAMAGE_POPUP || request->kind == Kind::HEAL_POPUP) {
    bool damage = request->kind == Kind::DAMAGE_POPUP;
    std::string text = number_text(static_cast<int>(std::ceil(request->amount)), damage ? "-" : "+");
    Color color = damage ? Color(1.0f, 0.85f, 0.0f) : Color(0.0f, 1.0f, 0.2f);
    label = make_label(parent, text, 52, color, Color::black(), 3, Vec2(80, 30), POPUP_Z, false);
    label->set_pivot_offset(Vec2(40, 15));
    Vec2 start = request->world_position + (damage ? Vec2(0, -20) : Vec2(0, -40)) +
                 Vec2(rand_spread(damage ? 30.0 : 20.0), 0.0f);
    label->set_global_position(start);
    PopupFlock* flock = flock_for(parent);
    if (!flock) return label;  // no tree to animate in: the popup stays as placed
    if (damage) {
      float dx = static_cast<float>(engine::rng().randf_range(-12.0, 12.0));
      PopupCourse course(label, start, start + Vec2(dx, -51.2f), 0.8, engine::Ease::QuadOut, 0.32, 0.48);
      course.add_scale_leg(1.0, 1.3, 0.05, engine::Ease::SineOut);
      course.add_scale_leg(1.3, 1.0, 0.05, engine::Ease::SineIn);
      flock->add(course);
    } else {
      label->set_scale(Vec2(1.3, 1.3));
      PopupCourse course(label, start, start + Vec2(0, -50), 0.8, engine::Ease::Linear, 0.3, 0.7);
      course.add_scale_leg(1.3, 1.0, 0.1, engine::Ease::Linear);
      flock->add(course);
    }
    return label;
  }

  // Text popup.
  double life = std::max(request->duration, 0.05);
  Vec2 box = text_popup_box(request->text, request->font_size, request->outline_size);
  label = make_label(parent, request->text, request->font_size, request->color, request->outline_color,
                     request->outline_size, box, TEXT_POPUP_Z, true);
  label->set_pivot_offset(box * 0.5f);
  label->set_scale(Vec2(1.25, 1.25));
  Vec2 start = request->world_position + request->start_offset +
               Vec2(rand_spread(request->spread.x), rand_spread(request->spread.y));
  label->set_global_position(start);
  PopupFlock* flock = flock_for(parent);
  if (!flock) return label;
  PopupCourse course(label, start, start + request->end_offset, life, engine::Ease::Linear, 0.45 * life, 0.55 * life);
  course.add_scale_leg(1.25, 1.0, std::min(0.2 * life, 0.15), engine::Ease::Linear);
  flock->add(course);
  return label;
}

}  // namespace game
