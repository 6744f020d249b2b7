"""rovik: the tomato thrower, a stout market-garden farmer in olive dungarees
over a white shirt, under a wide straw hat with a tomato on its band. Every
colour of the wheel is taken, so he stands apart by the straw hat and the ring
of red tomatoes that circles him."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "rovik"
OLIVE = "#8f9a2c"
OLIVE_DARK = "#66701a"
SHIRT = "#f4f1e6"
SKIN = "#e8b088"
STRAW = "#f2cf6a"
STRAW_DARK = "#c79a38"
TOMATO = "#ec3b2a"
TOMATO_DARK = "#b8261a"
LEAF = "#3f9a2e"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 5, 12, SHIRT)
    bib = path(f"M{f(hx - w / 2 + 7)},{f(top + 8)} L{f(hx + w / 2 - 7)},{f(top + 8)} "
               f"L{f(hx + w / 2 + 1)},{f(bot + 2)} L{f(hx - w / 2 - 1)},{f(bot + 2)} Z", OLIVE)
    strap_l = line([(hx - w / 2 + 8, top + 9), (hx - w / 2 + 6, top)], OLIVE, 5)
    strap_r = line([(hx + w / 2 - 8, top + 9), (hx + w / 2 - 6, top)], OLIVE, 5)
    button_l = circle(hx - w / 2 + 9, top + 11, 2.5, STRAW, OUTLINE, 1.5)
    button_r = circle(hx + w / 2 - 9, top + 11, 2.5, STRAW, OUTLINE, 1.5)
    pocket = rect(hx - 7, top + 15, 14, 9, OLIVE_DARK, rx=2, sw=2.5)
    pants = rect(hx - w / 2, bot - 4, w, 10, OLIVE_DARK, rx=3)
    return [pants, shirt, bib, strap_l, strap_r, button_l, button_r, pocket]


def head_back(hx, hy, r, p):
    return []


def head_front(hx, hy, r, p):
    # the straw hat: a wide brim and a round crown, a red band with a little tomato on it
    brim_y = hy - r * 0.5
    out = [ellipse(hx, brim_y, r * 1.55, r * 0.32, STRAW, OUTLINE, 4.5),
           path(f"M{f(hx - r * 0.8)},{f(brim_y)} Q{f(hx - r * 0.85)},{f(hy - r * 1.45)} {f(hx)},{f(hy - r * 1.45)} "
                f"Q{f(hx + r * 0.85)},{f(hy - r * 1.45)} {f(hx + r * 0.8)},{f(brim_y)} Z", STRAW),
           line([(hx - r * 0.78, brim_y - 5), (hx + r * 0.78, brim_y - 5)], TOMATO, 5),
           line([(hx - r * 1.2, brim_y + 2), (hx - r * 0.6, brim_y + 5)], STRAW_DARK, 2),
           line([(hx + r * 0.6, brim_y + 5), (hx + r * 1.2, brim_y + 2)], STRAW_DARK, 2)]
    out += small_tomato(hx + r * 0.45, brim_y - 8, 7)
    if p["expr"] != "dead":
        # a bushy moustache
        out.append(path(f"M{f(hx + r * 0.05)},{f(hy + r * 0.32)} Q{f(hx + r * 0.35)},{f(hy + r * 0.18)} {f(hx + r * 0.7)},{f(hy + r * 0.34)} "
                        f"Q{f(hx + r * 0.4)},{f(hy + r * 0.46)} {f(hx + r * 0.05)},{f(hy + r * 0.32)} Z", "#6a3a1c", OUTLINE, 2.5))
    return out


def small_tomato(x, y, r):
    return [circle(x, y, r, TOMATO, OUTLINE, 2.5),
            poly(star(x, y - r * 0.8, r * 0.7, r * 0.25, 5), LEAF, OUTLINE, 1.5),
            circle(x - r * 0.35, y - r * 0.1, r * 0.22, SHINE, None, 0)]


STYLE = {"skin": SKIN, "legs": OLIVE_DARK, "shoes": "#5a3a22", "shoe_stripe": STRAW, "torso": torso,
         "head_back": head_back, "head_front": head_front, "arm_colour": SHIRT, "torso_w": 46.0,
         "wristband": OLIVE}


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": {"ik": (118, 72 + bob)}, "far_arm": (-20, -10),
                           "near_items": lambda h, a: small_tomato(h[0] + 2, h[1] - 8, 10),
                           "expr": "grin" if i == 2 else "focus"}))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def tomato():
    """One tomato, drawn at twice its arena size (the kit fits it to 54 px)."""
    items = [ellipse(54, 58, 44, 40, TOMATO, OUTLINE, 5),
             path("M30,40 Q40,30 54,34 Q68,30 78,40", "none", TOMATO_DARK, 4),
             ellipse(38, 50, 9, 13, SHINE, None, 0, rot=-25),
             poly(star(54, 24, 20, 7, 5, -90), LEAF, OUTLINE, 3.5),
             line([(54, 20), (58, 8)], LEAF, 6)]
    return document(108, 108, items)


def target_marker():
    """The landing marker: a red ring with four ticks and a dot (the kit spins it)."""
    items = [circle(200, 200, 170, TOMATO + "22", TOMATO, 14),
             circle(200, 200, 120, "none", TOMATO + "aa", 8),
             circle(200, 200, 22, TOMATO, OUTLINE, 6)]
    for x0, y0, x1, y1 in ((200, 20, 200, 80), (200, 320, 200, 380), (20, 200, 80, 200), (320, 200, 380, 200)):
        items.append(line([(x0, y0), (x1, y1)], TOMATO, 14))
    return document(400, 400, items)


def images():
    return {"assets/actors/rovik/tomato": tomato(), "assets/actors/rovik/target_marker": target_marker()}
