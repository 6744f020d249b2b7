// The start screen's four dialogs: the user agreement, the early-access
// announcement, the free-play notice and the sponsor dialog. Each is a dark
// veil over the whole screen that takes every pointer event, with a centred
// panel, added as the screen's last child and freed when it closes.
#include <memory>

#include "engine/core/resources.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/menu_style.hpp"
#include "game/menus/start_screen.hpp"
#include "game/menus/start_texts.hpp"

namespace game {

namespace {

// The alpha of 0xf5 is 245 of 255, about 96 percent, so a trace of the veil shows through the
// panel.
constexpr engine::Color kPanelFill = engine::Color::rgba8(0x0d, 0x1b, 0x3a, 0xf5);
constexpr engine::Color kPanelBorder = engine::Color::rgba8(0x4e, 0x8c, 0xe8);
constexpr engine::Color kBodyText = engine::Color::rgba8(0xe6, 0xee, 0xfa);
constexpr engine::Color kAlipayBlue = engine::Color::rgba8(0x1f, 0x8b, 0xff);
constexpr engine::Color kWechatGreen = engine::Color::rgba8(0x2d, 0xc1, 0x00);
constexpr float kAgreementWidth = 860.0f;
constexpr float kAgreementExpandedHeight = 640.0f;
constexpr engine::Vec2 kNoticeSize{780, 560};
constexpr engine::Vec2 kQrBox{170, 210};

// Filled by position in _show_sponsor_modal, so the order of the four font sizes matters: swapping
// two would still compile and would exchange text sizes unnoticed.
struct SponsorSizes {
  engine::Vec2 panel;
  int title, intro, reminder, thanks;
};

// Plain pointers for use while a dialog is being built. The widgets belong to the screen's tree,
// and what must be reached later is copied into the screen's weak handles.
struct DialogFrame {
  engine::Veil* overlay = nullptr;
  engine::PanelContainer* panel = nullptr;
  engine::VBoxContainer* column = nullptr;
};

engine::StyleBox panel_box(engine::Color border) {
  engine::StyleBox s = engine::theme::flat_box(kPanelFill, border, 2.0f, 14.0f, 24.0f);
  s.shadow_size = 18.0f;
  s.shadow_color = engine::Color(0, 0, 0, 0.45f);
  s.shadow_offset = engine::Vec2(0, 4);
  return s;
}

// Nests veil, centring container, panel and column, and returns the column for the caller to fill
// from top to bottom. A zero in panel_min leaves that dimension to the contents, as the agreement
// does with its height.
DialogFrame make_frame(engine::Control* screen, const char* name, int z, engine::Vec2 panel_min,
                       engine::Color border = kPanelBorder) {
  DialogFrame f;
  f.overlay = screen->make_child<engine::Veil>(engine::Color(0.0f, 0.02f, 0.08f, 0.68f), name);
  f.overlay->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  f.overlay->set_z_index(z);
  auto* centre = f.overlay->make_child<engine::CenterContainer>("Center");
  centre->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  // The centring container covers the whole veil. Ignoring the pointer lets a press beside the
  // panel fall through to the veil, which swallows it.
  centre->set_mouse_filter(engine::MouseFilter::Ignore);
  f.panel = centre->make_child<engine::PanelContainer>("Panel");
  f.panel->set_style(panel_box(border));
  f.panel->set_custom_minimum_size(panel_min);
  f.column = f.panel->make_child<engine::VBoxContainer>("Column");
  f.column->set_separation(14.0f);
  return f;
}

engine::Label* heading(engine::Control* parent, const char* text, int font_size = 28) {
  auto* l = parent->make_child<engine::Label>(text, "Heading");
  l->set_font_size(font_size);
  l->set_font_color(menu_style::TEXT_GOLD);
  l->set_outline(3, engine::Color::rgba8(0x05, 0x10, 0x26));
  l->set_align(engine::HAlign::Center);
  return l;
}

// Leaves the height undecided: the caller picks set_fit_content for text that should be shown
// whole, or set_scroll_active for text that must live within a given space.
engine::RichTextLabel* rich(engine::Control* parent, const std::string& markup, const char* name, int font_size) {
  auto* r = parent->make_child<engine::RichTextLabel>(markup, name);
  r->set_font_size(font_size);
  r->set_default_color(kBodyText);
  r->set_line_spacing(6.0f);
  return r;
}

// A body that takes the panel's free height and scrolls when the text is longer.
engine::RichTextLabel* scrolling_body(engine::Control* parent, const std::string& markup, int font_size = 18) {
  auto* r = rich(parent, markup, "Body", font_size);
  r->set_scroll_active(true);
  r->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  return r;
}

engine::CheckBox* check_box(engine::Control* parent, const char* text) {
  auto* c = parent->make_child<engine::CheckBox>(text, "Check");
  c->style().font_size = 18;
  // One colour for all three states, so the text does not change when the pointer passes over it
  // or the box is ticked.
  c->style().font_normal = c->style().font_hover = c->style().font_pressed = kBodyText;
  c->set_focus_mode(engine::FocusMode::None);
  // Taking the row's spare width pushes the confirm button, added after it, to the far end.
  c->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  c->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  return c;
}

engine::Button* confirm_button(engine::Control* parent, const char* text, engine::Color fill = menu_style::BLUE) {
  auto* b = parent->make_child<engine::Button>(text, "Confirm");
  menu_style::apply_flat(b, fill, engine::Color::white(), 20);
  b->set_custom_minimum_size(engine::Vec2(170, 50));
  return b;
}

engine::HBoxContainer* answer_row(engine::Control* parent) {
  auto* row = parent->make_child<engine::HBoxContainer>("Answers");
  row->set_separation(16.0f);
  return row;
}

}  // namespace

// Freeing the overlay takes its whole subtree along, so handles to widgets inside it are dead
// afterwards. Resetting the handle lets the guards in the opening methods see the dialog as
// closed; a call with nothing open does no harm.
void StartScreen::close_overlay(engine::Weak<engine::Control>& overlay) {
  if (engine::Control* o = overlay.get()) o->detach_and_free();
  overlay.reset();
}

// --- agreement ---

std::string StartScreen::_load_user_agreement_text() {
  std::optional<std::string> text = engine::read_text_resource(AGREEMENT_COPY_PATH);
  // A file holding nothing but blanks and line breaks counts as missing, so the player never faces
  // an empty agreement. Other text is returned untrimmed.
  if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) return AGREEMENT_FALLBACK_TEXT;
  return *text;
}

void StartScreen::_show_user_agreement() {
  // A second request keeps the open dialog, with its tick and expanded state, instead of stacking
  // another on top.
  if (agreement_overlay_.get()) return;
  DialogFrame f = make_frame(this, "UserAgreementOverlay", AGREEMENT_Z, engine::Vec2(kAgreementWidth, 0));
  heading(f.column, "游玩前请先确认协议");
  auto* summary = rich(f.column, start_texts::AGREEMENT_SUMMARY, "Summary", 18);
  summary->set_fit_content(true);

  auto* toggle = f.column->make_child<engine::Button>(TOGGLE_SHOW_TEXT, "Toggle");
  menu_style::apply_flat(toggle, menu_style::DARK_BLUE, menu_style::TEXT_GOLD, 18);
  toggle->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  toggle->set_custom_minimum_size(engine::Vec2(320, 44));
  toggle->pressed.connect([this] { toggle_agreement_text(); }, this);

  // The full text sits in a darker field, so it reads as an area of its own that scrolls.
  auto* box = f.column->make_child<engine::PanelContainer>("FullTextBox");
  box->set_style(engine::theme::flat_box(engine::Color(0.02f, 0.05f, 0.12f, 0.9f), engine::Color(1, 1, 1, 0.12f),
                                         1.0f, 8.0f, 12.0f));
  box->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  // Starts hidden to match the toggle's initial TOGGLE_SHOW_TEXT caption; set_agreement_expanded
  // changes both together from then on.
  box->hide();
  auto* full = rich(box, _load_user_agreement_text(), "FullText", 16);
  full->set_scroll_active(true);

  auto* row = answer_row(f.column);
  auto* check = check_box(row, "我已阅读并同意《用户协议与免责声明》");
  auto* confirm = confirm_button(row, "同意并继续", menu_style::GREEN);
  // Disabled to match the unticked box. The toggled handler below enables it on a tick and
  // disables it again when the tick is removed.
  confirm->set_disabled(true);
  // The handler holds a weak handle rather than a raw pointer, so a toggle arriving after the
  // button is freed finds null and does nothing.
  engine::Weak<engine::Button> weak_confirm(confirm);
  check->toggled.connect(
      [weak_confirm](bool on) {
        if (engine::Button* b = weak_confirm.get()) b->set_disabled(!on);
      },
      this);
  confirm->pressed.connect([this] { _on_agreement_confirmed(); }, this);

  agreement_overlay_ = f.overlay;
  agreement_panel_ = f.panel;
  agreement_toggle_ = toggle;
  agreement_full_text_ = full;
  agreement_check_ = check;
  agreement_confirm_ = confirm;
}

void StartScreen::toggle_agreement_text() {
  engine::RichTextLabel* full = agreement_full_text_.get();
  // The widget tree itself is the state, with no separate flag to keep in step. The label is never
  // hidden on its own, only its box is, so the test must be visibility in the tree and not the
  // label's own setting.
  if (full) set_agreement_expanded(!full->is_visible_in_tree());
}

void StartScreen::set_agreement_expanded(bool expanded) {
  // Relies on the label being a direct child of FullTextBox. With another container between them,
  // this would hide that container and leave the dark box standing.
  if (engine::RichTextLabel* full = agreement_full_text_.get())
    if (auto* box = dynamic_cast<engine::Control*>(full->get_parent())) box->set_visible(expanded);
  if (engine::Button* toggle = agreement_toggle_.get()) toggle->set_text(expanded ? TOGGLE_HIDE_TEXT : TOGGLE_SHOW_TEXT);
  // Shown, the full text takes the panel's free height; hidden, the panel shrinks to its summary.
  if (engine::PanelContainer* panel = agreement_panel_.get())
    panel->set_custom_minimum_size(engine::Vec2(kAgreementWidth, expanded ? kAgreementExpandedHeight : 0.0f));
}

void StartScreen::_on_agreement_confirmed() {
  engine::CheckBox* check = agreement_check_.get();
  // Acceptance is checked against the box itself and not just the button's disabled state, so a
  // call made by another route cannot record consent without a tick.
  if (!check || !check->is_pressed()) return;
  _set_user_agreement_accepted();
  // Acceptance is recorded first, then the dialog goes, and the announcement opens last so that
  // the two never overlap. The remaining handles need no freeing of their own, since their widgets
  // went with the overlay.
  close_overlay(agreement_overlay_);
  agreement_panel_.reset();
  agreement_toggle_.reset();
  agreement_full_text_.reset();
  agreement_check_.reset();
  agreement_confirm_.reset();
  _show_start_announcement_once();
}

// --- announcement and free-play notice ---

struct StartScreen::NoticeForm {
  // Both notices fill this form by position. Heading, body, check and confirm are neighbouring
  // strings of one type, so the compiler would not catch two of them exchanged.
  const char* node_name;
  engine::Color border;
  const char* heading;
  const char* body;
  const char* check;
  const char* confirm;
};

// Builds either notice from its form and stores the handles in the given Notice. The confirm
// handler passed in must call close_notice on that same Notice, because nothing here closes the
// dialog.
void StartScreen::open_notice(Notice& notice, const NoticeForm& form, void (StartScreen::*on_confirm)()) {
  DialogFrame f = make_frame(this, form.node_name, NOTICE_Z, kNoticeSize, form.border);
  heading(f.column, form.heading);
  scrolling_body(f.column, form.body);
  auto* row = answer_row(f.column);
  notice.check = check_box(row, form.check);
  auto* confirm = confirm_button(row, form.confirm);
  // The member pointer is captured by value. The form and the notice reference are not captured,
  // so the temporary form may end with this call.
  confirm->pressed.connect([this, on_confirm] { (this->*on_confirm)(); }, this);
  notice.confirm = confirm;
  notice.overlay = f.overlay;
}

bool StartScreen::close_notice(Notice& notice) {
  engine::CheckBox* check = notice.check.get();
  // Read before close_overlay, which frees the check box. A missing box counts as unticked, so a
  // notice is not suppressed without a visible choice.
  bool ticked = check && check->is_pressed();
  close_overlay(notice.overlay);
  notice.check.reset();
  notice.confirm.reset();
  return ticked;
}

void StartScreen::_show_start_announcement() {
  open_notice(announcement_,
              {"AnnouncementOverlay", kPanelBorder, "《碰碰乱斗》抢先体验公告", start_texts::ANNOUNCEMENT_TEXT,
               "下次不再显示", "开始体验"},
              &StartScreen::_on_announcement_confirmed);
}

void StartScreen::_on_announcement_confirmed() {
  // The tick decides only whether the announcement is hidden in future; the free-play notice is
  // requested either way, as the next step after agreement and announcement.
  if (close_notice(announcement_)) _set_start_announcement_hidden();
  _show_free_notice_once();
}

void StartScreen::_show_free_notice() {
  open_notice(free_notice_,
              {"FreeNoticeOverlay", menu_style::RED, "免费游玩与防骗特别声明", start_texts::FREE_NOTICE_TEXT,
               "下次不再提醒", "我知道了"},
              &StartScreen::_on_free_notice_confirmed);
}

void StartScreen::_on_free_notice_confirmed() {
  // Last in the start sequence, so nothing is opened after it.
  if (close_notice(free_notice_)) _set_free_notice_hidden();
}

// --- sponsor ---

void StartScreen::_show_sponsor_modal() {
  // The overlay handle doubles as the open flag, so repeated presses on the sponsor button cannot
  // pile up dialogs.
  if (sponsor_overlay_.get()) return;
  bool phone = SceneCache::is_mobile_platform();
  // Phones get a smaller panel and smaller text; images, card labels and buttons keep their sizes.
  SponsorSizes size = phone ? SponsorSizes{{720, 570}, 22, 14, 13, 15} : SponsorSizes{{820, 600}, 26, 16, 15, 18};

  DialogFrame f = make_frame(this, "SponsorModalOverlay", SPONSOR_Z, size.panel, menu_style::TEXT_GOLD);
  f.column->set_separation(phone ? 6.0f : 8.0f);
  // This is a copy of the frame's style, so the changed margin takes effect only once set_style
  // hands it back. Border, fill and shadow stay as make_frame set them.
  engine::StyleBox box = f.panel->get_style();
  box.content_margin = 20.0f;
  f.panel->set_style(box);

  auto* header = f.column->make_child<engine::HBoxContainer>("Header");
  auto* title = header->make_child<engine::Label>(SPONSOR_TEXT, "Title");
  title->set_font_size(size.title);
  title->set_font_color(menu_style::TEXT_GOLD);
  // The title absorbs the header's spare width, which places the close button at the right edge.
  title->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  title->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  auto* close_x = header->make_child<engine::Button>(" ✕ ", "CloseX");
  menu_style::apply_flat(close_x, menu_style::GREY, engine::Color::white(), 18);
  close_x->set_custom_minimum_size(engine::Vec2(40, 36));
  close_x->pressed.connect([this] { _close_sponsor_modal(); }, this);

  rich(f.column, start_texts::SPONSOR_INTRO, "Intro", size.intro)->set_fit_content(true);

  auto* qr_row = f.column->make_child<engine::HBoxContainer>("QrRow");
  qr_row->set_alignment(engine::BoxAlignment::Center);
  qr_row->set_separation(48.0f);
  struct Card {
    const char* name;
    const char* label;
    engine::Color color;
    const char* image;
  } cards[] = {{"AlipayCard", "推荐使用 支付宝", kAlipayBlue, ALIPAY_QR_PATH},
               {"WechatCard", "推荐使用 微信支付", kWechatGreen, WECHAT_QR_PATH}};
  // Table order is the order in the row, so the first entry stands on the left. Both cards share
  // one layout and differ in name, text, colour and image.
  for (const Card& c : cards) {
    auto* card = qr_row->make_child<engine::VBoxContainer>(c.name);
    card->set_separation(6.0f);
    auto* label = card->make_child<engine::Label>(c.label, "Label");
    label->set_font_size(18);
    label->set_font_color(c.color);
    label->set_align(engine::HAlign::Center);
    auto* image = card->make_child<engine::TextureRect>(engine::load_texture(c.image), "Image");
    // The picture is scaled into kQrBox without distortion, which a scannable code needs. A square
    // 600 by 600 image would be limited by the width to 170 by 170, leaving 20 above and 20 below
    // in the 210 high box.
    image->set_expand(true);
    image->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    image->set_custom_minimum_size(kQrBox);
    image->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  }

  auto* reminder = f.column->make_child<engine::PanelContainer>("Reminder");
  // At 8 percent opacity the gold is a faint tint over the panel, while the border carries the
  // full colour.
  engine::StyleBox gold = engine::theme::flat_box(engine::Color(1.0f, 0.84f, 0.42f, 0.08f), menu_style::TEXT_GOLD,
                                                  1.5f, 10.0f, phone ? 10.0f : 12.0f);
  reminder->set_style(gold);
  rich(reminder, start_texts::SPONSOR_REMINDER, "Text", size.reminder)->set_fit_content(true);

  auto* thanks = f.column->make_child<engine::Label>(start_texts::SPONSOR_THANKS, "Thanks");
  thanks->set_font_size(size.thanks);
  thanks->set_font_color(menu_style::TEXT_GOLD);
  thanks->set_align(engine::HAlign::Center);

  auto* close_row = f.column->make_child<engine::HBoxContainer>("CloseRow");
  close_row->set_alignment(engine::BoxAlignment::Center);
  auto* close = close_row->make_child<engine::Button>("关 闭", "Close");
  menu_style::apply_flat(close, menu_style::DARK_BLUE, engine::Color::white(), 18);
  close->set_custom_minimum_size(engine::Vec2(150, 44));
  // Shares its handler with the cross in the header, so both ways out leave the same state.
  close->pressed.connect([this] { _close_sponsor_modal(); }, this);

  // The one handle kept for this dialog: its widgets are not changed after building, and closing
  // needs just the root.
  sponsor_overlay_ = f.overlay;
}

void StartScreen::_close_sponsor_modal() { close_overlay(sponsor_overlay_); }

}  // namespace game
