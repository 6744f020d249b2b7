"""agent: the secret agent with pistol and sniper rifle. Dominant colour: blue suit."""

from svg import (OUTLINE, WHITE, SHINE, circle, group, line, path, poly, rect, star, burst,
                 document, f)
from rig import humanoid, death_frames, torso_shape

ID = "agent"
BLUE = "#2f6fe4"
BLUE_DARK = "#1f4cb0"
SKIN = "#f2c9a0"
HAIR = "#1e1e2a"
TIE = "#ffd23f"
GUN = "#2b2f3d"
RED = "#ff3b3b"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    jacket = torso_shape(hx, top, bot, w + 2, 4, 14, BLUE)
    shirt = poly([(hx - 2, top), (hx + 16, top), (hx + 7, top + 20)], WHITE, OUTLINE, 3)
    tie = poly([(hx + 5, top + 2), (hx + 9, top + 2), (hx + 10, top + 15), (hx + 7, top + 20), (hx + 4, top + 15)],
               TIE, OUTLINE, 2.5)
    lapel = line([(hx - 2, top + 1), (hx + 7, top + 22), (hx + 16, top + 1)], BLUE_DARK, 3)
    pants = rect(hx - w / 2, bot - 4, w, 10, BLUE_DARK, rx=3)
    return [pants, jacket, shirt, tie, lapel,
            line([(hx + 7, top + 24), (hx + 7, bot - 2)], BLUE_DARK, 2.5)]


def head_front(hx, hy, r, p):
    hair = path(f"M{f(hx - r * 1.0)},{f(hy - r * 0.05)} Q{f(hx - r * 1.05)},{f(hy - r * 1.1)} {f(hx + r * 0.1)},{f(hy - r * 1.05)} "
                f"Q{f(hx + r * 0.95)},{f(hy - r * 1.0)} {f(hx + r * 0.98)},{f(hy - r * 0.45)} "
                f"Q{f(hx + r * 0.3)},{f(hy - r * 0.75)} {f(hx - r * 0.55)},{f(hy - r * 0.35)} Z", HAIR)
    shine = path(f"M{f(hx - r * 0.5)},{f(hy - r * 0.8)} Q{f(hx)},{f(hy - r * 0.98)} {f(hx + r * 0.45)},{f(hy - r * 0.82)}",
                 "none", "#ffffff60", 3)
    out = [hair, shine]
    if p["expr"] != "dead":
        # sunglasses: the agent's mark
        out.append(path(f"M{f(hx + r * 0.02)},{f(hy - r * 0.2)} L{f(hx + r * 0.98)},{f(hy - r * 0.24)} "
                        f"L{f(hx + r * 0.92)},{f(hy + r * 0.12)} Q{f(hx + r * 0.72)},{f(hy + r * 0.22)} {f(hx + r * 0.56)},{f(hy + r * 0.08)} "
                        f"L{f(hx + r * 0.44)},{f(hy + r * 0.06)} Q{f(hx + r * 0.26)},{f(hy + r * 0.22)} {f(hx + r * 0.08)},{f(hy + r * 0.1)} Z",
                        OUTLINE, OUTLINE, 2.5))
        g = p.get("glint", 0)
        out.append(line([(hx + r * 0.62, hy - r * 0.1), (hx + r * 0.78, hy - r * 0.12)], "#7fb2ff", 3))
        if g:
            out.append(poly(star(hx + r * 0.86, hy - r * 0.2, 8, 2.5, 4), WHITE, OUTLINE, 1.5))
    # earpiece coil
    out.append(path(f"M{f(hx - r * 0.38)},{f(hy + r * 0.2)} q-3,6 1,9 q4,3 0,8 q-4,4 1,8", "none", "#e6ecf5", 2.5))
    return out


STYLE = {"skin": SKIN, "legs": BLUE_DARK, "shoes": "#24232e", "torso": torso, "head_front": head_front,
         "arm_colour": BLUE, "torso_w": 42.0, "cheek": False}


def pistol(x, y, ang, flash=0.0):
    g = [rect(-3, -8, 24, 8, GUN, rx=2, sw=3.5), rect(-3, -3, 8, 12, GUN, rx=2, sw=3.5),
         line([(2, -5), (18, -5)], "#6a7088", 2)]
    if flash:
        g.insert(0, poly(burst(28, -4, 12 * flash, 5 * flash, 7, 5, [1, 0.7, 1.2]), "#ffe45c", OUTLINE, 3))
        g.insert(1, poly(burst(28, -4, 6 * flash, 3 * flash, 7, 25), WHITE, None, 0))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def rifle(x, y, ang, glint=0):
    g = [rect(-26, -4, 24, 10, "#6b4a2e", rx=3, sw=3.5),           # stock
         rect(-6, -6, 40, 9, GUN, rx=2, sw=3.5),
         rect(32, -4, 32, 5, GUN, rx=1.5, sw=3),                   # long barrel
         rect(2, -15, 22, 7, "#454b5e", rx=3, sw=3),                 # scope
         rect(58, -6, 8, 9, GUN, rx=1, sw=3)]
    if glint:
        g.append(poly(star(26, -12, 9, 2.5, 4, 45 * (glint - 1)), WHITE, OUTLINE, 1.5))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(frame({"dy": [0, -1, -2, -1][i], "near_arm": {"ik": (110, 104)}, "far_arm": (-14, -6),
                           "near_items": lambda h, a: pistol(h[0] - 2, h[1] + 1, 35),
                           "expr": "focus", "glint": 1 if i == 2 else 0}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}

    def aim(flash=0.0, kick=0, glint=0):
        return {"near_arm": {"ik": (118, 88 - kick)}, "far_arm": {"ik": (112, 92 - kick)}, "expr": "focus",
                "near_items": lambda h, a: pistol(h[0], h[1] - 2, -kick * 2, flash), "lean": -kick * 0.5,
                "glint": glint}
    anims["pistol"] = {"frames": [frame(aim(flash=1.0)), frame(aim(kick=5, flash=0.4)), frame(aim())],
                       "speed": 12.0, "loop": False}

    sniper = []
    for i in range(3):
        sniper.append(frame({"squash": 0.94, "near_leg": (40, -10), "far_leg": (-20, -40), "lean": 6,
                             "near_arm": {"ik": (88, 98)}, "far_arm": {"ik": (114, 94)}, "expr": "focus",
                             "near_items": lambda h, a, i=i: rifle(h[0] + 2, h[1] - 4, -2, glint=i + 1 if i < 2 else 0),
                             "head_tilt": 6, "glint": 0}))
    anims["sniper"] = {"frames": sniper, "speed": 8.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def aim_marker():
    c = 100
    items = [circle(c, c, 72, "none", OUTLINE, 14), circle(c, c, 72, "none", RED, 7),
             circle(c, c, 36, "none", OUTLINE, 9), circle(c, c, 36, "none", RED, 4)]
    for k in range(4):
        rot = k * 90
        tick = [line([(c, c - 96), (c, c - 50)], OUTLINE, 13), line([(c, c - 95), (c, c - 51)], RED, 6)]
        items.append(group(tick, f"rotate({rot} {c} {c})"))
    for k in range(4):   # corner notches make the spin readable
        notch = [poly([(c - 10, c - 84), (c + 10, c - 84), (c, c - 70)], RED, OUTLINE, 3.5)]
        items.append(group(notch, f"rotate({45 + k * 90} {c} {c})"))
    items.append(circle(c, c, 7, RED, OUTLINE, 4))
    return document(200, 200, items)


def bullet():
    items = [poly([(4, 14), (56, 6), (56, 22)], "#ffe45c80", None, 0),
             poly([(24, 14), (58, 9), (58, 19)], "#fff6a0", None, 0),
             path("M54,7 L72,7 Q86,8 86,14 Q86,20 72,21 L54,21 Z", "#ffb02e", OUTLINE, 3.5),
             line([(58, 11), (76, 11)], SHINE, 2.5)]
    return document(88, 28, items)


def images():
    return {"assets/actors/agent/aim_marker": aim_marker(),
            "assets/actors/agent/bullet": bullet()}
