"""orvan: the strategist, a calm scholar in a long wine-red robe with a gold
sash, a topknot held by a jade pin, and a long zither held across his front
(its pale board and strings are the mark that reads at 80 px). His lasers
come from two points in the air beside him, drawn by the kit."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "orvan"
WINE = "#8e1f3e"
WINE_DARK = "#5e1028"
GOLD = "#f2b632"
SKIN = "#f0c49a"
HAIR = "#2a1e2e"
JADE = "#7fe0b8"
WOOD = "#e9cf98"
WOOD_DARK = "#b48a4e"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    # the robe falls to the ankles, over the legs
    skirt = path(f"M{f(hx - w / 2 + 2)},{f(bot - 6)} L{f(hx + w / 2 - 2)},{f(bot - 6)} "
                 f"L{f(hx + w / 2 + 9)},{f(bot + 22)} Q{f(hx)},{f(bot + 27)} {f(hx - w / 2 - 9)},{f(bot + 22)} Z",
                 WINE_DARK)
    hem = line([(hx - w / 2 - 6, bot + 19), (hx, bot + 23), (hx + w / 2 + 6, bot + 19)], GOLD, 3)
    robe = torso_shape(hx, top, bot, w, 5, 12, WINE)
    collar = path(f"M{f(hx - 9)},{f(top + 1)} L{f(hx + 4)},{f(top + 16)} L{f(hx + 13)},{f(top + 1)}",
                  "none", GOLD, 4)
    sash = rect(hx - w / 2 + 1, bot - 12, w - 2, 8, GOLD, rx=3, sw=3.5)
    knot = circle(hx + 6, bot - 8, 4, GOLD, OUTLINE, 3)
    return [skirt, hem, robe, collar, sash, knot]


def head_back(hx, hy, r, p):
    # hair swept back into a topknot
    return [path(f"M{f(hx - r * 1.02)},{f(hy + r * 0.1)} Q{f(hx - r * 1.1)},{f(hy - r * 1.05)} {f(hx)},{f(hy - r * 1.05)} "
                 f"Q{f(hx + r * 0.95)},{f(hy - r * 1.02)} {f(hx + r * 0.92)},{f(hy - r * 0.45)} "
                 f"L{f(hx - r * 0.5)},{f(hy - r * 0.35)} Z", HAIR),
            circle(hx - r * 0.15, hy - r * 1.12, r * 0.36, HAIR)]


def head_front(hx, hy, r, p):
    bx, by = hx - r * 0.15, hy - r * 1.12
    out = [line([(bx - r * 0.62, by + 3), (bx + r * 0.62, by - 3)], OUTLINE, 7),
           line([(bx - r * 0.62, by + 3), (bx + r * 0.62, by - 3)], JADE, 3.5),
           circle(bx + r * 0.66, by - 3, 3.2, JADE, OUTLINE, 2.5)]
    if p["expr"] != "dead":
        # a thin calm moustache
        mx, my = hx + r * 0.5, hy + r * 0.36
        out.append(path(f"M{f(mx - r * 0.28)},{f(my + 2)} Q{f(mx)},{f(my - 4)} {f(mx + r * 0.28)},{f(my + 3)}",
                        "none", HAIR, 3))
    return out


STYLE = {"skin": SKIN, "legs": WINE_DARK, "shoes": "#2a1e2e", "torso": torso, "head_back": head_back,
         "head_front": head_front, "arm_colour": WINE, "torso_w": 42.0, "sleeve": WINE_DARK, "sleeve_len": 0.9}


def zither(x, y, glow=0.0):
    """The long zither held across his front, slightly tilted, with strings and bridges."""
    items = [rect(-44, -9, 88, 18, WOOD, rx=8, sw=4.5),
             rect(-44, 3, 88, 6, WOOD_DARK, rx=3, stroke=None, sw=0),
             circle(-36, 0, 3.2, WINE, OUTLINE, 2), circle(36, 0, 3.2, WINE, OUTLINE, 2)]
    for k in range(5):
        yy = -5 + k * 2.4
        items.append(line([(-32, yy), (32, yy)], "#fff6de" if k % 2 == 0 else "#d9c08a", 1.2))
    for k, bxp in enumerate((-20, -8, 4, 16, 26)):
        items.append(poly([(bxp - 2.5, 5), (bxp + 2.5, 5), (bxp, -2 - (k % 2))], GOLD, OUTLINE, 1.5))
    if glow:
        items.append(path(f"M{f(-10)},{f(-14)} Q{f(0)},{f(-20 - 6 * glow)} {f(10)},{f(-14)}", "none", JADE, 3))
    items.append(path("M-38,-5 Q-20,-8 -6,-6", "none", SHINE, 2.5))
    return [group(items, f"translate({f(x)} {f(y)}) rotate(-8)")]


def frame(pose, glow=0.0):
    z = zither(82, 104 + pose.get("dy", 0), glow)
    pose = dict(pose)
    # drawn with the near arm, under its hand, so the hand plucks on top of the strings
    pose["near_items"] = lambda h, a: z
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    idle = []
    for i in range(4):
        pluck = [0, 3, 6, 3][i]
        idle.append(frame({"dy": [0, -1, -2, -1][i], "near_arm": {"ik": (96 + pluck, 98)}, "far_arm": {"ik": (56, 104)},
                           "near_layer": "front", "expr": "grin" if i == 2 else "focus"},
                          [0.0, 0.5, 1.0, 0.5][i]))
    return {"idle": {"frames": idle, "speed": 7.0, "loop": True},
            "death": {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}}


def images():
    return {}
