"""total_station: a surveyor's total station on a tripod that never fights itself,
and the civil-engineering seniors it summons, shovel in hand. Dominant colour:
lime (#9ad62a), the widest gap left on the wheel between the yellows and the
greens; the three-legged silhouette with its scope tells it apart at a glance."""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star, document, f)
from rig import humanoid, torso_shape

ID = "total_station"
LIME = "#9ad62a"
LIME_DARK = "#6a9c16"
STEEL = "#b9c0cc"
STEEL_DARK = "#7d8594"
SCREEN = "#17324a"
LASER = "#ff3b3b"
HAT = "#ff9f1a"          # the seniors' hard hats
HAT_DARK = "#c8740a"
JACKET = "#3b4a6b"
SKIN = "#f0c49a"
WOOD = "#a8743a"


def tripod(cx, top, spread=1.0, rot=0.0):
    """Three aluminium legs from the head plate down to the ground, with yellow feet."""
    out = []
    feet = [(cx - 40 * spread, 146), (cx + 38 * spread, 146), (cx + 4, 150)]
    for i, (fx, fy) in enumerate(feet):
        colour = STEEL_DARK if i == 2 else STEEL
        out.append(line([(cx, top), (fx, fy)], OUTLINE, 12))
        out.append(line([(cx, top), (fx, fy)], colour, 6))
        out.append(circle(fx, fy - 2, 4.5, LIME, OUTLINE, 3))
    out.append(rect(cx - 20, top - 6, 40, 10, STEEL_DARK, rx=3, sw=4))
    return [group(out, f"rotate({f(rot)} {f(cx)} 146)")] if rot else out


def head(cx, cy, expr="normal", blink=False, laser=0.0):
    """The instrument: a lime body with a screen face and a scope on a yoke."""
    out = [rect(cx - 30, cy - 4, 60, 44, LIME, rx=8),
           rect(cx - 30, cy + 28, 60, 12, LIME_DARK, rx=4, sw=0),
           rect(cx - 22, cy + 2, 40, 24, SCREEN, rx=4, sw=3.5)]
    # yoke and telescope
    out.append(rect(cx - 26, cy - 26, 10, 26, LIME_DARK, rx=3, sw=3.5))
    out.append(rect(cx + 16, cy - 26, 10, 26, LIME_DARK, rx=3, sw=3.5))
    out.append(rect(cx - 18, cy - 34, 52, 18, "#2b2d3c", rx=7, sw=4))
    out.append(rect(cx + 30, cy - 36, 10, 22, STEEL, rx=3, sw=3.5))
    out.append(circle(cx - 6, cy - 25, 3, SHINE, None, 0))
    if laser:
        out.append(line([(cx + 40, cy - 25), (cx + 40 + 40 * laser, cy - 25)], LASER + "aa", 3))
        out.append(circle(cx + 42 + 40 * laser, cy - 25, 3.5, LASER, OUTLINE, 1.5))
    # the face on the screen
    ex = [cx - 10, cx + 6]
    ey = cy + 12
    for x in ex:
        if expr == "dead":
            out.append(line([(x - 4, ey - 4), (x + 4, ey + 4)], WHITE, 3))
            out.append(line([(x - 4, ey + 4), (x + 4, ey - 4)], WHITE, 3))
        elif blink:
            out.append(line([(x - 4, ey), (x + 4, ey)], "#7dfcff", 3))
        else:
            out.append(ellipse(x, ey, 4, 5.5, "#7dfcff", None, 0))
            out.append(circle(x + 1.2, ey - 1.8, 1.4, WHITE, None, 0))
    if expr == "dead":
        out.append(ellipse(cx - 2, cy + 21, 4, 2.5, "#7dfcff", None, 0))
    else:
        out.append(path(f"M{f(cx - 8)},{f(cy + 19)} Q{f(cx - 2)},{f(cy + 24)} {f(cx + 4)},{f(cy + 19)}",
                        "none", "#7dfcff", 2.5))
    # a bubble level on its side: the mark of a surveyor's tool
    out.append(rect(cx - 26, cy + 31, 20, 6, "#e8f4ff", rx=3, sw=2))
    out.append(circle(cx - 16, cy + 34, 2, LIME_DARK, None, 0))
    return out


def station_frame(dy=0.0, blink=False, laser=0.0, expr="normal", rot=0.0, spread=1.0, head_dx=0.0, dx=0.0):
    items = [ellipse(80, 148, 46, 6, "#1b153033", None, 0)]
    body = tripod(80, 86 + dy, spread) + head(78 + head_dx, 46 + dy, expr, blink, laser)
    items.append(group(body, f"translate({f(dx)} 0) rotate({f(rot)} 80 146)") if rot else group(body))
    return document(160, 160, items)


def shovel(x, y, ang, scale=1.0):
    """The senior's shovel: a wooden shaft with a steel blade, hand at (x, y), pointing along ang."""
    g = [line([(-14, 0), (40, 0)], OUTLINE, 9), line([(-14, 0), (40, 0)], WOOD, 5),
         rect(-20, -5, 8, 10, "#3b2f2f", rx=2, sw=2.5),
         path("M38,-11 L58,-9 Q66,0 58,9 L38,11 Z", STEEL),
         line([(44, -5), (54, -4)], SHINE, 2.5)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)}) scale({f(scale)})")]


def senior_torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    jacket = torso_shape(hx, top, bot, w, 5, 12, JACKET)
    vest = path(f"M{f(hx - w / 2 + 4)},{f(top + 3)} L{f(hx + w / 2 - 4)},{f(top + 3)} "
                f"L{f(hx + w / 2)},{f(bot)} L{f(hx - w / 2)},{f(bot)} Z", LIME)
    stripes = [line([(hx - w / 2 + 1, top + 13), (hx + w / 2 - 1, top + 13)], "#f4f4f4", 3.5),
               line([(hx - w / 2, top + 21), (hx + w / 2, top + 21)], "#f4f4f4", 3.5)]
    pants = rect(hx - w / 2, bot - 4, w, 10, "#2b2d3c", rx=3)
    return [pants, jacket, vest] + stripes


def senior_head_front(hx, hy, r, p):
    # the hard hat: a dome with a brim and a ridge
    return [path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.3)} Q{f(hx - r * 0.9)},{f(hy - r * 1.25)} {f(hx + r * 0.05)},{f(hy - r * 1.25)} "
                 f"Q{f(hx + r * 0.95)},{f(hy - r * 1.2)} {f(hx + r * 0.98)},{f(hy - r * 0.35)} Z", HAT),
            path(f"M{f(hx - r * 1.1)},{f(hy - r * 0.32)} L{f(hx + r * 1.35)},{f(hy - r * 0.38)} "
                 f"L{f(hx + r * 1.3)},{f(hy - r * 0.2)} L{f(hx - r * 1.1)},{f(hy - r * 0.16)} Z", HAT_DARK),
            line([(hx - r * 0.05, hy - r * 1.2), (hx + r * 0.05, hy - r * 0.45)], HAT_DARK, 4),
            circle(hx - r * 0.45, hy - r * 0.85, r * 0.12, SHINE, None, 0)]


SENIOR = {"skin": SKIN, "legs": "#2b2d3c", "shoes": "#5a3a22", "shoe_stripe": HAT, "torso": senior_torso,
          "head_front": senior_head_front, "arm_colour": JACKET, "torso_w": 42.0}


def senior(pose):
    """A senior at three times the fighter canvas (the kit draws it at 0.17)."""
    return document(480, 480, [group(humanoid(SENIOR, pose), "scale(3)")])


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(station_frame(dy=[0, -1, -2, -1][i], blink=(i == 3), laser=[0.0, 0.3, 0.6, 0.3][i]))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}
    # it topples over backwards and lies on the ground, screen dark
    death = [station_frame(expr="dead", rot=0, head_dx=4),
             station_frame(expr="dead", rot=-18, spread=0.9, dx=8),
             station_frame(expr="dead", rot=-45, spread=0.8, dx=22),
             station_frame(expr="dead", rot=-78, spread=0.7, dx=52),
             station_frame(expr="dead", rot=-84, spread=0.7, dx=56)]
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def images():
    base = "assets/actors/total_station/"
    return {
        # resting: leaning on the shovel
        base + "civil_senior_default": senior({"near_arm": {"ik": (110, 100)}, "far_arm": (-15, -5),
                                               "near_items": lambda h, a: shovel(h[0], h[1], 72, 0.85),
                                               "expr": "grin"}),
        # charging: shovel drawn back over the head, eyes narrowed
        base + "civil_senior_charge": senior({"near_arm": {"ik": (70, 48), "bend": -1}, "far_arm": {"ik": (64, 56), "bend": -1},
                                              "near_items": lambda h, a: shovel(h[0], h[1], -160, 0.9),
                                              "lean": -10, "expr": "focus", "near_leg": (18, 0), "far_leg": (-14, 0)}),
        # the swing: blade slammed down in front
        base + "civil_senior_attack": senior({"near_arm": {"ik": (120, 100)}, "far_arm": {"ik": (110, 96)},
                                              "near_items": lambda h, a: shovel(h[0], h[1], 35, 0.9),
                                              "lean": 14, "expr": "shout", "near_leg": (25, 0), "far_leg": (-20, -5)}),
    }
