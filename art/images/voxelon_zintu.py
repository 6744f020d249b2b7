"""voxelon_zintu: the video reposter. Dominant colour: cyan screen in a pale grey casing.

No rig: a walking little television. Its marks are the boxy CRT head with a
yellow play triangle on the screen, the two antennae, and the cardboard parcel
of videos on its back; short legs below. The six videos are our own tiny
cartoon thumbnails, each a flat scene under a play button.
"""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, document, ellipse, group, line, path, poly, rect, star, f)
from rig import GROUND, impact

ID = "voxelon_zintu"
CASING = "#dfe3ea"
CASING_DARK = "#aeb5c2"
SCREEN = "#1fd6f0"
PLAY = "#ffe14a"
PARCEL = "#c98a4b"
TAPE = "#f2d49a"
LEG = "#3a3350"


def tv(bob=0.0, step=0, face="happy", glow=1.0):
    b = bob
    lift = [(0, 0), (4, 0), (0, 0), (0, 4)][step % 4]
    legs = [line([(66, 112 - b), (64, GROUND - 6 - lift[0])], LEG, 8),
            line([(94, 112 - b), (96, GROUND - 6 - lift[1])], LEG, 8),
            ellipse(62, GROUND - 4 - lift[0], 9, 5, LEG, OUTLINE, 3),
            ellipse(98, GROUND - 4 - lift[1], 9, 5, LEG, OUTLINE, 3)]
    parcel = [rect(100, 58 - b, 38, 40, PARCEL, rx=3, sw=4),
              line([(100, 76 - b), (138, 76 - b)], TAPE, 5),
              line([(119, 58 - b), (119, 98 - b)], TAPE, 5)]
    head = [
        line([(64, 40 - b), (52, 16 - b)], OUTLINE, 3.5), circle(52, 15 - b, 4.5, PLAY, OUTLINE, 3),
        line([(92, 40 - b), (104, 18 - b)], OUTLINE, 3.5), circle(104, 17 - b, 4.5, PLAY, OUTLINE, 3),
        rect(28, 38 - b, 96, 78, CASING, rx=14),
        rect(38, 48 - b, 64, 52, SCREEN if glow >= 1.0 else "#5c6f80", rx=10, sw=4),
        circle(112, 60 - b, 4.5, CASING_DARK, OUTLINE, 2.5),
        circle(112, 76 - b, 4.5, CASING_DARK, OUTLINE, 2.5),
        path(f"M46,{f(56 - b)} L60,{f(56 - b)}", "none", SHINE, 3),
    ]
    if face == "happy":
        head += [poly([(62, 62 - b), (62, 86 - b), (82, 74 - b)], PLAY, OUTLINE, 3.5)]
    else:  # dazed: crossed eyes on a dead screen
        for cx in (56, 84):
            head += [line([(cx - 5, 66 - b), (cx + 5, 76 - b)], OUTLINE, 3.5),
                     line([(cx + 5, 66 - b), (cx - 5, 76 - b)], OUTLINE, 3.5)]
    shadow = ellipse(80, GROUND + 2, 46, 6, "#1b153033", None, 0)
    return [shadow] + legs + parcel + head


def frame(items, rot=0.0):
    return document(160, 160, [group(items, f"rotate({f(rot)} 80 {f(GROUND)})")])


def thumbnail(kind):
    """One video: a 128 px card with a little scene and a play button."""
    bg = ["#8fd3ff", "#ffd08a", "#b9f27a", "#ffb3d1", "#c7b8ff", "#9ff0e0"][kind]
    items = [rect(4, 4, 120, 120, bg, rx=16, sw=6)]
    if kind == 0:  # a sun over hills
        items += [circle(88, 40, 16, PLAY, OUTLINE, 4), path("M8,104 Q40,70 72,100 Q96,80 120,104 L120,120 L8,120 Z",
                                                             "#4fbf5a", OUTLINE, 4)]
    elif kind == 1:  # a fish
        items += [ellipse(60, 64, 30, 18, "#ff8a3d", OUTLINE, 4), poly([(88, 64), (108, 48), (108, 80)], "#ff8a3d"),
                  circle(46, 60, 4, OUTLINE, None, 0)]
    elif kind == 2:  # a flower
        for k in range(5):
            a = math.radians(k * 72)
            items.append(circle(64 + 16 * math.cos(a), 58 + 16 * math.sin(a), 11, WHITE, OUTLINE, 3.5))
        items += [circle(64, 58, 10, PLAY, OUTLINE, 3.5), line([(64, 80), (64, 114)], "#3f9f3a", 6)]
    elif kind == 3:  # a heart
        items += [path("M64,104 L28,64 Q16,40 40,34 Q56,32 64,50 Q72,32 88,34 Q112,40 100,64 Z", "#ff4f7a")]
    elif kind == 4:  # a star
        items += [poly(star(64, 62, 36, 15), PLAY, OUTLINE, 4)]
    else:  # a raindrop under a cloud
        items += [ellipse(64, 44, 34, 16, WHITE, OUTLINE, 4), path("M64,70 Q80,94 64,104 Q48,94 64,70 Z", "#3f8fff")]
    items += [circle(100, 100, 16, "#1b1530cc", None, 0), poly([(95, 92), (95, 108), (108, 100)], WHITE, None, 0)]
    return document(128, 128, items)


def animations():
    anims = {}
    anims["idle"] = {"frames": [frame(tv(bob=[0, 2, 3, 2][i], step=i)) for i in range(4)], "speed": 8.0,
                     "loop": True}
    death = []
    for i in range(5):
        items = tv(bob=0, step=0, face="dazed", glow=0.0)
        fx = impact(40, 60, 14) if i == 0 else []
        if i >= 2:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                fx.append(poly(star(76 + 18 * math.cos(a), 26 + 6 * math.sin(a), 7, 3), PLAY, OUTLINE, 2))
        death.append(document(160, 160, [group(items, f"rotate({f([0, 10, 24, 40, 40][i])} 124 {f(GROUND)})")] + fx))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def images():
    return {f"assets/actors/{ID}/videos/video_{k + 1}": thumbnail(k) for k in range(6)}
