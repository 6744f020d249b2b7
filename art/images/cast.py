"""The fighters the art pipeline draws, in contact-sheet order, with their screen names."""

import importlib

DISPLAY_NAMES = {"brolo": "篮球肘王", "gorvak": "重炮戈瓦克", "big_dog": "憨憨大狗", "woofrel": "激光小汪",
                 "agent": "墨镜特工", "sparring_partner": "陪练",
                 "purrkin": "怒气猫猫", "spinzo": "乒乓大师", "kelvo": "追光小凯", "noxley": "命簿书记",
                 "kravo": "狂飙卡车", "tiger": "猛虎",
                 "pelko": "牛奶箱小哥", "grampo": "刷视频老汉", "dorrin_quorv": "水帽多林",
                 "mintra": "招财大亨", "voxelon_zintu": "搬运视频哥",
                 "orvan": "琴音军师"}
# The card dealer.
DISPLAY_NAMES["dealer_guy"] = "扑克荷官"
# The French gambler.
DISPLAY_NAMES["french_gambler"] = "法国赌徒"
# The tomato thrower.
DISPLAY_NAMES["rovik"] = "番茄投手"
# The hoodlum and his scooter.
DISPLAY_NAMES["hoodlum"] = "鬼火少年"
DISPLAY_NAMES["hoodlum_scooter"] = "鬼火摩托"
# The evolving gunner.
DISPLAY_NAMES["starveil"] = "进化枪手"
# The total station.
DISPLAY_NAMES["total_station"] = "全站仪"


def fighters():
    """The drawing module of each fighter (art/images/<id>.py)."""
    return [importlib.import_module(name) for name in DISPLAY_NAMES]
