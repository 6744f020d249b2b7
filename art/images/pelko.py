"""pelko: the milk-crate thrower, a dairy hand in a milk-white apron over a
sky-blue shirt, with a paper milkman's cap. Every colour of the wheel is taken,
so he stands apart by his white apron with a drop mark and the stack of
crates he hurls; he turns green when the milk disagrees with him."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star, document, f)
from rig import humanoid, death_frames, impact, torso_shape

ID = "pelko"
MILK = "#f6f3ea"
BLUE = "#5aa8e8"
BLUE_DARK = "#3a7cc0"
SKIN = "#f0c49a"
SICK_SKIN = "#b8d98a"
HAIR = "#7a4a26"
CRATE = "#e84a5f"      # a red plastic crate
CRATE_DARK = "#b83246"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 5, 12, BLUE)
    apron = path(f"M{f(hx - w / 2 + 6)},{f(top + 6)} L{f(hx + w / 2 - 4)},{f(top + 6)} "
                 f"L{f(hx + w / 2 + 1)},{f(bot + 8)} L{f(hx - w / 2 - 1)},{f(bot + 8)} Z", MILK)
    strap = line([(hx - w / 2 + 6, top + 6), (hx - 4, top)], MILK, 4)
    drop = path(f"M{f(hx + 4)},{f(top + 11)} Q{f(hx - 2)},{f(top + 20)} {f(hx + 4)},{f(top + 22)} "
                f"Q{f(hx + 10)},{f(top + 20)} {f(hx + 4)},{f(top + 11)} Z", BLUE, OUTLINE, 2)
    pants = rect(hx - w / 2, bot - 4, w, 10, BLUE_DARK, rx=3)
    return [pants, shirt, apron, strap, drop]


def head_back(hx, hy, r, p):
    return [path(f"M{f(hx - r * 1.0)},{f(hy + r * 0.1)} Q{f(hx - r * 1.15)},{f(hy - r * 0.7)} {f(hx - r * 0.3)},{f(hy - r * 0.9)} "
                 f"L{f(hx - r * 0.6)},{f(hy - r * 0.1)} Z", HAIR)]


def head_front(hx, hy, r, p):
    # the paper cap: a flat white box with a blue band and a short peak
    cap = [path(f"M{f(hx - r * 0.95)},{f(hy - r * 0.45)} L{f(hx - r * 0.8)},{f(hy - r * 1.2)} "
                f"L{f(hx + r * 0.7)},{f(hy - r * 1.2)} L{f(hx + r * 0.9)},{f(hy - r * 0.5)} Z", MILK),
           line([(hx - r * 0.9, hy - r * 0.62), (hx + r * 0.86, hy - r * 0.66)], BLUE, 5),
           path(f"M{f(hx + r * 0.6)},{f(hy - r * 0.5)} L{f(hx + r * 1.35)},{f(hy - r * 0.42)} "
                f"L{f(hx + r * 0.9)},{f(hy - r * 0.3)} Z", BLUE_DARK)]
    out = cap
    if p.get("sick"):
        # woozy swirls over the cap
        for k, (x, y) in enumerate(((hx - r * 0.5, hy - r * 1.5), (hx + r * 0.5, hy - r * 1.6))):
            out.append(path(f"M{f(x - 5)},{f(y)} Q{f(x)},{f(y - 7 - k)} {f(x + 5)},{f(y)} Q{f(x)},{f(y + 5)} {f(x - 2)},{f(y)}",
                            "none", "#5a9a2a", 3))
    return out


def style(sick=False):
    return {"skin": SICK_SKIN if sick else SKIN, "legs": BLUE_DARK, "shoes": "#3b2f2f", "shoe_stripe": MILK,
            "torso": torso, "head_back": head_back, "head_front": head_front, "arm_colour": BLUE,
            "torso_w": 42.0, "wristband": MILK}


def bottle(x, y, tilt, full=True, scale=1.0):
    """A glass milk bottle, cap at (x, y), body along the tilt angle."""
    g = [path("M0,-5 L8,-5 L12,-10 L30,-10 Q34,-10 34,-6 L34,6 Q34,10 30,10 L12,10 L8,5 L0,5 Z", "#e8f4ff"),
         rect(-3, -5, 5, 10, BLUE, rx=1.5, sw=2.5)]
    if full:
        g.append(path("M14,-7 L31,-7 L31,7 L14,7 Z", MILK, None, 0))
    g.append(line([(16, -6), (28, -6)], SHINE, 2.5))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(tilt)}) scale({f(scale)})")]


def crate(x, y, s=1.0, rot=0.0):
    """The plastic milk crate, centred on (x, y), 40 px wide at s = 1: slots and three bottle caps."""
    g = [rect(-20, -16, 40, 32, CRATE, rx=4, sw=4),
         rect(-15, -10, 9, 6, CRATE_DARK, rx=2, sw=0), rect(-4, -10, 9, 6, CRATE_DARK, rx=2, sw=0),
         rect(7, -10, 9, 6, CRATE_DARK, rx=2, sw=0),
         line([(-20, 2), (20, 2)], CRATE_DARK, 3),
         rect(-15, 6, 30, 5, CRATE_DARK, rx=2, sw=0)]
    for cx in (-11, 0, 11):
        g.append(rect(cx - 4, -24, 8, 9, "#e8f4ff", rx=2, sw=2.5))
        g.append(rect(cx - 4, -27, 8, 4, BLUE, rx=1.5, sw=2))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(rot)}) scale({f(s)})")]


def frame(pose, sick=False):
    return document(160, 160, humanoid(style(sick), pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": {"ik": (112, 100 + bob)}, "far_arm": (-15, -5),
                           "near_items": lambda h, a: bottle(h[0] - 2, h[1] - 14, -90),
                           "expr": "grin" if i == 2 else "normal"}))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}
    # has_milk: shows off a full bottle
    anims["has_milk"] = {"frames": [frame({"dy": [0, -2][i], "near_arm": {"ik": (116, 88 - 2 * i)}, "far_arm": (-15, -5),
                                            "near_items": lambda h, a: bottle(h[0] - 2, h[1] - 14, -90),
                                            "expr": "happy"}) for i in range(2)],
                         "speed": 4.0, "loop": True}
    # no_milk: empty-handed, a sad shrug
    anims["no_milk"] = {"frames": [frame({"dy": [0, 1][i], "near_arm": (40, 60), "far_arm": (-40, -60),
                                           "near_hand": "open", "far_hand": "open", "expr": "hurt",
                                           "head_tilt": 6}) for i in range(2)],
                        "speed": 3.0, "loop": True}
    drink = []
    for i in range(4):
        tilt = [-150, -158, -152, -160][i]
        drink.append(frame({"dy": [0, -1, 0, -1][i], "near_arm": {"ik": (104, 60)}, "far_arm": (-10, 40),
                            "near_items": lambda h, a, t=tilt: bottle(100, 62, t + 180, full=i < 2),
                            "expr": "drink", "head_tilt": -12, "lean": -6}))
    anims["drinking"] = {"frames": drink, "speed": 6.0, "loop": True}
    sick = []
    for i in range(4):
        sick.append(frame({"dy": [0, 2, 0, 2][i], "dx": [-2, 2, -2, 2][i], "near_arm": {"ik": (96, 104)},
                           "far_arm": {"ik": (86, 100)}, "expr": "squeeze", "lean": 10 + 2 * (i % 2),
                           "head_tilt": 8, "sick": True,
                           "fx_front": [circle(124, 66 + 4 * i, 4 - i % 2, "#cfe8a0", OUTLINE, 2)]}, sick=True))
    anims["sick"] = {"frames": sick, "speed": 6.0, "loop": True}
    throw = [
        frame({"dy": -2, "near_arm": {"ik": (86, 40), "bend": -1}, "far_arm": {"ik": (74, 42), "bend": -1},
               "lean": -8, "expr": "angry", "near_leg": (15, -5), "far_leg": (-15, 0),
               "fx_front": crate(80, 26, 0.9)}),
        frame({"dy": -4, "near_arm": {"ik": (130, 60), "bend": -1}, "far_arm": {"ik": (124, 64), "bend": -1},
               "lean": 10, "expr": "shout", "near_leg": (25, 0), "far_leg": (-20, -5),
               "fx_front": crate(134, 50, 0.7, 20) + impact(126, 72, 10)}),
        frame({"dy": -1, "near_arm": (70, 20), "far_arm": (40, 10), "lean": 6, "expr": "grin",
               "near_hand": "open", "near_leg": (15, 0), "far_leg": (-12, 0)}),
    ]
    anims["throwing"] = {"frames": throw, "speed": 7.5, "loop": False}
    anims["death"] = {"frames": death_frames(style()), "speed": 8.0, "loop": False}
    return anims


def images():
    return {"assets/actors/pelko/milk_bottle": document(56, 56, bottle(8, 28, 0, scale=1.2)),
            "assets/actors/pelko/milk_crate": document(72, 72, crate(36, 40, 1.5))}
