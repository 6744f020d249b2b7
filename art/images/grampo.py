"""grampo: the phone-scrolling old man, bald with white side tufts, a big white
moustache and round glasses, in a grey cardigan, always with his phone.
Dominant colour: grey cardigan (no fighter wears grey); the glowing phone is his mark."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, burst, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "grampo"
GREY = "#8e9098"
GREY_DARK = "#5f6169"
SKIN = "#f0c29e"
HAIR = "#f4f4f0"
PHONE = "#23242c"
SCREEN = "#7fe0ff"
# the colours the screen flickers through while he scrolls
SCREEN_TINTS = ["#ff7030", "#ff52b8", "#5aeb70", "#5affc7", "#808cea", "#d08fff"]


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = rect(hx - w / 2 + 6, top + 1, w - 12, bot - top - 4, "#e9e4d6", rx=5)
    cardigan = torso_shape(hx, top, bot, w, 5, 12, GREY)
    opening = poly([(hx - 4, top + 1), (hx + 6, top + 1), (hx + 2, bot - 3)], "#e9e4d6", OUTLINE, 2.5)
    buttons = [circle(hx - 3, top + 11 + 6 * i, 2.2, GREY_DARK, OUTLINE, 1.5) for i in range(3)]
    pants = rect(hx - w / 2, bot - 4, w, 10, "#4b4a52", rx=3)
    return [shirt, pants, cardigan, opening] + buttons


def head_back(hx, hy, r, p):
    # white tufts over the ears, nothing on top
    return [ellipse(hx - r * 0.78, hy - r * 0.05, r * 0.34, r * 0.42, HAIR),
            ellipse(hx + r * 0.84, hy - r * 0.2, r * 0.2, r * 0.32, HAIR)]


def head_front(hx, hy, r, p):
    out = [path(f"M{f(hx - r * 0.35)},{f(hy - r * 0.85)} Q{f(hx)},{f(hy - r * 0.98)} {f(hx + r * 0.4)},{f(hy - r * 0.82)}",
                "none", SHINE, 4)]
    # the big moustache: the mark that reads at 80 px
    mx, my = hx + r * 0.42, hy + r * 0.36
    out.append(path(f"M{f(mx - r * 0.5)},{f(my + r * 0.12)} Q{f(mx - r * 0.25)},{f(my - r * 0.22)} {f(mx)},{f(my - r * 0.05)} "
                    f"Q{f(mx + r * 0.25)},{f(my - r * 0.22)} {f(mx + r * 0.55)},{f(my + r * 0.14)} "
                    f"Q{f(mx + r * 0.2)},{f(my + r * 0.22)} {f(mx)},{f(my + r * 0.08)} "
                    f"Q{f(mx - r * 0.2)},{f(my + r * 0.24)} {f(mx - r * 0.5)},{f(my + r * 0.12)} Z", HAIR, OUTLINE, 3))
    if p["expr"] != "dead":
        gx, gy = hx + r * 0.48, hy - r * 0.08
        out.append(circle(gx, gy, r * 0.26, SCREEN + "30", OUTLINE, 3.5))
        out.append(circle(gx - r * 0.5, gy, r * 0.2, SCREEN + "30", OUTLINE, 3.5))
        out.append(line([(gx - r * 0.3, gy), (gx - r * 0.26, gy)], OUTLINE, 3))
    return out


STYLE = {"skin": SKIN, "legs": "#4b4a52", "shoes": "#6b4a32", "torso": torso, "head_back": head_back,
         "head_front": head_front, "arm_colour": GREY, "torso_w": 42.0}


def phone(x, y, ang, screen=SCREEN, glow=0.0, scale=1.0):
    """The phone in his hand: a dark slab with a bright screen."""
    g = [rect(-7, -12, 14, 24, PHONE, rx=3, sw=3), rect(-5, -9, 10, 17, screen, rx=1.5, stroke=None, sw=0),
         line([(-3, -6), (3, -6)], WHITE, 1.5)]
    if glow:
        g.insert(0, circle(0, 0, 16 * glow, screen + "50", None, 0))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)}) scale({f(scale)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(frame({"dy": [0, -1, -1, 0][i], "lean": 4, "head_tilt": 8, "look": (0.6, 0.8),
                           "near_arm": {"ik": (112, 96)}, "far_arm": (-10, -6),
                           "near_items": lambda h, a, i=i: phone(h[0] + 2, h[1] - 8, 10, glow=[0.3, 0.5, 0.7, 0.5][i]),
                           "expr": "normal"}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}
    throw = [frame({"lean": -10, "near_arm": (-150, -120), "far_arm": (30, 20), "expr": "focus",
                    "near_items": lambda h, a: phone(h[0], h[1], -40)}),
             frame({"lean": 12, "near_arm": {"ik": (138, 72)}, "far_arm": (-30, -10), "expr": "angry",
                    "near_hand": "open", "fx_front": [line([(120, 60), (150, 50)], WHITE, 3), line([(118, 74), (150, 70)], WHITE, 3)]}),
             frame({"lean": 6, "near_arm": {"ik": (130, 100)}, "far_arm": (-20, -8), "expr": "grin", "near_hand": "open"})]
    anims["throw"] = {"frames": throw, "speed": 8.0, "loop": False}
    scroll = []
    for i in range(4):
        tint = SCREEN_TINTS[i % len(SCREEN_TINTS)]
        scroll.append(frame({"dy": [0, -1, 0, -1][i], "head_tilt": 14, "lean": 6, "look": (0.5, 0.9),
                             "near_arm": {"ik": (108, 86)}, "far_arm": {"ik": (100, 92)},
                             "near_items": lambda h, a, t=tint: phone(h[0] + 4, h[1] - 10, 4, t, 0.9, 1.15),
                             "expr": ["happy", "grin", "normal", "grin"][i]}))
    anims["scroll"] = {"frames": scroll, "speed": 8.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def phone_projectile():
    """A thrown phone, twice its arena size, screen lit."""
    items = [rect(4, 4, 36, 68, PHONE, rx=8, sw=4), rect(9, 11, 26, 50, SCREEN, rx=3, stroke=None, sw=0),
             poly([(12, 14), (30, 14), (12, 40)], WHITE + "70", None, 0),
             circle(22, 66, 2.5, "#55565e", None, 0), line([(17, 8), (27, 8)], "#55565e", 2)]
    return document(44, 76, items)


def images():
    return {"assets/actors/grampo/phone": phone_projectile()}
