/*
 * Supplies built-in wording as compile-time string constants; neighbouring literals are joined
 * with nothing between them, so a text has a line break just where \n is written.
 */
#pragma once
// The long texts of the start screen's dialogs, in the rich-text markup of
// RichTextLabel. The full user agreement is a data file
// (data/ui/user_agreement.bbcode); everything else is built in.
namespace game::start_texts {

// The title is set off by color and bold alone; it carries no link tag.
inline constexpr const char* AGREEMENT_SUMMARY =
    "《碰碰乱斗》包含网络文化元素、AI 辅助创作内容与社区创意内容，其中部分为轻松诙谐的二次创作，"
    "仅供娱乐，与现实中的人物和事件无关。\n"
    "开始游玩前，请先阅读并同意[color=#ffd76a][b]《用户协议与免责声明》[/b][/color]。";

// Tags opened in one literal are closed in the same literal, so a line can be moved or dropped
// without breaking the markup.
inline constexpr const char* ANNOUNCEMENT_TEXT =
    "欢迎来到《碰碰乱斗》！\n"
    "这是一款源自网络文化的角色对战模拟游戏：一群脑洞清奇的角色被关进同一片场地，"
    "自己冲撞、自己放技能，打到只剩最后一方为止。\n"
    "本游戏由作者 [color=#ffd76a][b]碰碰乱斗制作组[/b][/color]（全平台同名账号 "
    "[color=#ffd76a][b]@碰碰乱斗制作组[/b][/color]）一人独立制作。\n"
    "当前为抢先体验版本，角色平衡、技能效果和游戏内容都还没有完善，遇到奇怪的表现还请多多包涵。\n"
    "在「设置」里可以调整每个角色的生命、速度和技能数值，定制属于你自己的对战规则。\n"
    "之后会持续优化体验，并陆续加入更多角色和新的玩法模式。\n"
    "感谢每一位愿意尝试这款小游戏的玩家，你们的反馈是它变好的最大动力。\n"
    "想第一时间了解更新动态，欢迎关注作者的频道：\n"
    "[center][color=#ffd76a][b]碰碰乱斗制作组 · @碰碰乱斗制作组[/b][/color][/center]\n"
    "祝你玩得开心，乱斗愉快！";

// The red paragraph is one span over two literals: its center, color and b tags open in the first
// and close in the second, so the two must stay together.
inline constexpr const char* FREE_NOTICE_TEXT =
    "[color=#ff9a56][b]【特别提醒】请花十秒钟读完下面的内容。[/b][/color]\n\n"
    "《碰碰乱斗》由作者一人独立制作，[color=#ffd76a][b]在所有平台均完全免费游玩[/b][/color]，"
    "不收取任何下载费、激活费或会员费。\n\n"
    "[center][color=#ff5555][b]如果你是在网店、付费网站或私人卖家那里花钱得到本游戏的，"
    "请立即向卖家要求全额退款，谨防上当受骗！[/b][/color][/center]\n\n"
    "[center][color=#ffd76a][b]作者的账号 @碰碰乱斗制作组 是发布游戏与更新消息的唯一官方渠道。[/b][/color][/center]\n\n"
    "感谢你的理解与支持，祝你游戏愉快！";

inline constexpr const char* SPONSOR_INTRO =
    "你好，我是 [color=#ffd76a][b]碰碰乱斗制作组[/b][/color]！独立开发全凭一腔热爱，收入几乎为零。"
    "如果《碰碰乱斗》给你带来过快乐，你的每一份赞助都是对我莫大的鼓励，也是我坚持更新下去的动力！";

inline constexpr const char* SPONSOR_REMINDER =
    "赞助后请保留付款截图，并在作者的频道私信我：[color=#ffd76a][b]付款方式（支付宝/微信）-金额-时间[/b][/color]\n"
    "例如「微信-20元-1月1日20:00」。官方账号：[color=#ffd76a][b]@碰碰乱斗制作组[/b][/color]\n"
    "[i]每一份赞助我都会认真记录，之后还打算为大家准备粉丝专属内容。[/i]";

inline constexpr const char* SPONSOR_THANKS = "🎉 非常感谢您的支持！“老板大气，老板身体健康！” 🎉";

}  // namespace game::start_texts
