#pragma once
// The screen the game opens on and the hub every other screen returns to:
// the title, the version, four menu buttons and a pulsing sponsor button over
// the drifting-portrait background, with the menu music.
//
// The first-start gate runs at the end of the screen's first frame: the user
// agreement must be accepted before any menu button leaves the screen; after
// it the early-access announcement and the free-play notice are each shown at
// most once per run (marks on the root window, which lives for the whole
// process) unless the viewer switched them off in `start_screen.cfg`. Every
// question reads that file afresh. The sponsor dialog is never gated.
//
// The layout (`make_start_screen`, registered as the scene
// "scenes/ui/start_screen") supplies the backdrop, the title and the four
// buttons by name; the screen builds everything else when it becomes ready.
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/drifting_actor_layer.hpp"

namespace game {

class StartScreen : public engine::Control {
 public:
  static constexpr const char* SCENE_PATH = "scenes/ui/start_screen";
  static constexpr const char* TITLE_TEXT = "碰碰乱斗-抢先体验版";
  static constexpr const char* VERSION_TEXT = "V1.11";
  static constexpr const char* CHARACTER_SELECT_SCENE = "scenes/ui/character_select";
  static constexpr const char* MULTIPLAYER_SETUP_SCENE = "scenes/ui/multiplayer_setup";
  static constexpr const char* WHEEL_BATTLE_SETUP_SCENE = "scenes/ui/wheel_battle_setup";
  static constexpr const char* SETTINGS_SCENE = "scenes/ui/settings_screen";
  static constexpr engine::Color BACKGROUND_COLOR = engine::Color::rgba8(0x0b, 0x63, 0xb6);

  static constexpr const char* ANNOUNCEMENT_CONFIG_PATH = "start_screen.cfg";
  static constexpr const char* AGREEMENT_CONFIG_SECTION = "agreement";
  static constexpr const char* AGREEMENT_ACCEPTED_KEY = "user_agreement_accepted";
  static constexpr const char* ANNOUNCEMENT_CONFIG_SECTION = "announcement";
  static constexpr const char* ANNOUNCEMENT_HIDE_KEY = "hide_start_announcement";
  static constexpr const char* FREE_NOTICE_CONFIG_SECTION = "free_notice";
  static constexpr const char* FREE_NOTICE_HIDE_KEY = "hide_start_free_notice";
  static constexpr const char* AGREEMENT_COPY_PATH = "data/ui/user_agreement.bbcode";
  static constexpr const char* AGREEMENT_FALLBACK_TEXT = "无法读取《用户协议与免责声明》，请检查游戏文件完整性。";
  static constexpr const char* ALIPAY_QR_PATH = "assets/ui/sponsorship/alipay_qr.jpg";
  static constexpr const char* WECHAT_QR_PATH = "assets/ui/sponsorship/wechat_qr.jpg";

  // Per-run marks on the root window.
  static constexpr const char* ANNOUNCEMENT_SHOWN_MARK = "start_announcement_shown";
  static constexpr const char* FREE_NOTICE_SHOWN_MARK = "start_free_notice_shown";
  // Set when the acceptance could not be saved: it then holds for the rest of
  // the run, and the next start of the game asks (and tries to save) again.
  static constexpr const char* AGREEMENT_UNSAVED_MARK = "start_agreement_accepted_unsaved";

  static constexpr const char* SPONSOR_TEXT = "\u2764\ufe0f 赞助作者";
  static constexpr const char* TOGGLE_SHOW_TEXT = "展开《用户协议与免责声明》";
  static constexpr const char* TOGGLE_HIDE_TEXT = "收起《用户协议与免责声明》";
  static constexpr double SPONSOR_PULSE_SPEED = 3.5;
  static constexpr double SPONSOR_PULSE_AMPLITUDE = 0.05;

  static constexpr int VERSION_Z = 10;
  static constexpr int AGREEMENT_Z = 120;
  static constexpr int NOTICE_Z = 100;
  static constexpr int SPONSOR_Z = 150;

  StartScreen();

  void _ready() override;
  void _process(double delta) override;

  // --- the gate ---
  void _show_start_gate();
  void _show_start_announcement_once();
  void _show_free_notice_once();
  // A menu press: true (after asking to change screen) when the agreement
  // holds, else the agreement dialog opens and the screen stays.
  bool _can_leave_start_screen();
  void _on_start_button_pressed();
  void _on_multiplayer_button_pressed();
  void _on_wheel_battle_button_pressed();
  void _on_settings_button_pressed();
  void _on_sponsor_button_pressed();

  // --- dialogs ---
  void _show_user_agreement();
  void _show_start_announcement();
  void _show_free_notice();
  void _show_sponsor_modal();
  void _close_sponsor_modal();
  void _on_agreement_confirmed();
  void _on_announcement_confirmed();
  void _on_free_notice_confirmed();

  // --- answers file ---
  bool _is_user_agreement_accepted() const;
  bool _is_start_announcement_hidden() const;
  bool _is_free_notice_hidden() const;
  void _set_user_agreement_accepted();
  void _set_start_announcement_hidden();
  void _set_free_notice_hidden();
  static std::string _load_user_agreement_text();

  // --- what tests and tools look at ---
  engine::Button* start_button() const { return start_button_.get(); }
  engine::Button* multiplayer_button() const { return multiplayer_button_.get(); }
  engine::Button* wheel_battle_button() const { return wheel_battle_button_.get(); }
  engine::Button* settings_button() const { return settings_button_.get(); }
  engine::Button* sponsor_button() const { return sponsor_button_.get(); }
  engine::Label* version_label() const { return version_label_.get(); }
  engine::Label* title_label() const { return title_.get(); }
  const DriftingActorLayer& drift() const { return drift_; }
  engine::Control* agreement_overlay() const { return agreement_overlay_.get(); }
  engine::Control* announcement_overlay() const { return announcement_.overlay.get(); }
  engine::Control* free_notice_overlay() const { return free_notice_.overlay.get(); }
  engine::Control* sponsor_overlay() const { return sponsor_overlay_.get(); }
  engine::CheckBox* agreement_check() const { return agreement_check_.get(); }
  engine::Button* agreement_confirm() const { return agreement_confirm_.get(); }
  engine::Button* agreement_toggle() const { return agreement_toggle_.get(); }
  engine::RichTextLabel* agreement_full_text() const { return agreement_full_text_.get(); }
  engine::CheckBox* announcement_check() const { return announcement_.check.get(); }
  engine::Button* announcement_confirm() const { return announcement_.confirm.get(); }
  engine::CheckBox* free_notice_check() const { return free_notice_.check.get(); }
  engine::Button* free_notice_confirm() const { return free_notice_.confirm.get(); }

 private:
  // An open notice of the gate and the controls read when it is confirmed.
  struct Notice {
    engine::Weak<engine::Control> overlay;
    engine::Weak<engine::CheckBox> check;
    engine::Weak<engine::Button> confirm;
  };
  struct NoticeForm;
  void open_notice(Notice& notice, const NoticeForm& form, void (StartScreen::*on_confirm)());
  // Closes it; true when its don't-show-again box was ticked.
  bool close_notice(Notice& notice);

  void setup_visuals();
  void setup_version_label();
  void setup_sponsor_button();
  void connect_buttons();
  void leave_to(const char* scene);
  void tick_sponsor_pulse(double delta);
  void toggle_agreement_text();
  void set_agreement_expanded(bool expanded);
  void close_overlay(engine::Weak<engine::Control>& overlay);

  DriftingActorLayer drift_;
  engine::Weak<engine::ColorRect> background_;
  engine::Weak<engine::Label> title_;
  engine::Weak<engine::Button> start_button_;
  engine::Weak<engine::Button> multiplayer_button_;
  engine::Weak<engine::Button> wheel_battle_button_;
  engine::Weak<engine::Button> settings_button_;
  engine::Weak<engine::Label> version_label_;
  engine::Weak<engine::Button> sponsor_button_;
  double sponsor_pulse_t_ = 0.0;

  engine::Weak<engine::Control> agreement_overlay_;
  engine::Weak<engine::PanelContainer> agreement_panel_;
  engine::Weak<engine::CheckBox> agreement_check_;
  engine::Weak<engine::Button> agreement_confirm_;
  engine::Weak<engine::Button> agreement_toggle_;
  engine::Weak<engine::RichTextLabel> agreement_full_text_;
  Notice announcement_;
  Notice free_notice_;
  engine::Weak<engine::Control> sponsor_overlay_;
};

// The scene layout: the screen with its backdrop, title and four menu rows.
std::unique_ptr<StartScreen> make_start_screen();

}  // namespace game
