"""mintra: the wealth character. Dominant colour: an emerald jacket with gold trim.

His marks are the tall gold-banded hat, the round gold medallion on his chest
and the little gold bell in his raised hand when he calls the money in. The
coins, ingots and notes are this game's own designs (a star-stamped gold disc,
a star-stamped gold bar, six coloured musical notes).
"""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, path, rect, document, f, star, poly)

from rig import humanoid, death_frames, torso_shape

ID = "mintra"
GREEN = "#17a86b"
GREEN_DARK = "#0d7a4c"
GOLD = "#ffc928"
GOLD_DARK = "#d99a00"
SKIN = "#f3c59a"
HAT = "#2a1f3d"
NOTE_COLOURS = ["#ff4f7b", "#4fb6ff", "#8a5cff", "#2fd27a", "#ff9a2e", "#ffd21f"]


def stamp(cx, cy, r_out, r_in, n, fill):
    return poly(star(cx, cy, r_out, r_in, n), fill, OUTLINE, 2)


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 2
    jacket = torso_shape(hx, top, bot, w, 4, 12, GREEN)
    trim = path(f"M{f(hx)},{f(top + 2)} L{f(hx)},{f(bot - 2)}", "none", GOLD, 4)
    medal = [circle(hx + 9, top + 14, 7.5, GOLD, OUTLINE, 3), stamp(hx + 9, top + 14, 5, 2.2, 5, GOLD_DARK)]
    belt = rect(hx - w / 2, bot - 6, w, 6, GOLD_DARK, rx=2, sw=3)
    trousers = path(f"M{f(hx - w / 2 - 1)},{f(bot - 2)} L{f(hx + w / 2 + 1)},{f(bot - 2)} "
                    f"L{f(hx + w / 2 + 3)},{f(bot + 9)} L{f(hx - w / 2 - 3)},{f(bot + 9)} Z", GREEN_DARK)
    return [trousers, jacket, trim, belt] + medal


def head_front(hx, hy, r, p):
    # a tall hat with a gold band, tipped a little back
    crown = path(f"M{f(hx - r * 0.7)},{f(hy - r * 0.75)} L{f(hx - r * 0.6)},{f(hy - r * 1.55)} "
                 f"L{f(hx + r * 0.6)},{f(hy - r * 1.55)} L{f(hx + r * 0.7)},{f(hy - r * 0.75)} Z", HAT)
    band = rect(hx - r * 0.67, hy - r * 1.06, r * 1.34, r * 0.26, GOLD, sw=3)
    brim = ellipse(hx, hy - r * 0.75, r * 1.12, r * 0.2, HAT)
    shine = path(f"M{f(hx - r * 0.42)},{f(hy - r * 1.42)} L{f(hx - r * 0.42)},{f(hy - r * 1.16)}", "none", SHINE, 3)
    moustache = path(f"M{f(hx + r * 0.05)},{f(hy + r * 0.32)} Q{f(hx + r * 0.35)},{f(hy + r * 0.18)} "
                     f"{f(hx + r * 0.7)},{f(hy + r * 0.36)} Q{f(hx + r * 0.35)},{f(hy + r * 0.4)} "
                     f"{f(hx + r * 0.05)},{f(hy + r * 0.32)} Z", "#4a2c16", OUTLINE, 2)
    return [crown, band, brim, shine, moustache]


STYLE = {"skin": SKIN, "legs": GREEN_DARK, "shoes": "#3a2418", "wristband": GOLD,
         "torso": torso, "head_front": head_front, "torso_w": 44.0}


def bell(x, y, ang):
    g = [path("M-9,6 Q-9,-12 0,-13 Q9,-12 9,6 L12,9 L-12,9 Z", GOLD, OUTLINE, 3.5),
         circle(0, 12, 3.5, GOLD_DARK, OUTLINE, 2.5),
         path("M-4,-6 Q-4,-9 -1,-10", "none", SHINE, 2.5)]
    return [group(g, f"translate({f(x)} {f(y - 12)}) rotate({f(ang)})")]


def coin(cx, cy, r, sw=4.0):
    return [circle(cx, cy, r, GOLD, OUTLINE, sw),
            circle(cx, cy, r * 0.72, "none", GOLD_DARK, sw * 0.7),
            stamp(cx, cy, r * 0.48, r * 0.2, 5, GOLD_DARK),
            path(f"M{f(cx - r * 0.6)},{f(cy - r * 0.35)} Q{f(cx - r * 0.45)},{f(cy - r * 0.62)} "
                 f"{f(cx - r * 0.15)},{f(cy - r * 0.7)}", "none", SHINE, sw * 0.8)]


def ingot(cx, cy, w, h, sw=4.0):
    top = [(cx - w * 0.36, cy - h / 2), (cx + w * 0.36, cy - h / 2), (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)]
    return [poly(top, GOLD, OUTLINE, sw),
            poly([(cx - w * 0.36, cy - h / 2), (cx + w * 0.36, cy - h / 2), (cx + w * 0.28, cy - h * 0.18),
                  (cx - w * 0.28, cy - h * 0.18)], "#ffe27a", OUTLINE, sw * 0.6),
            stamp(cx, cy + h * 0.16, h * 0.26, h * 0.11, 5, GOLD_DARK)]


def note(kind, colour):
    """One of six musical notes on a 64 px canvas."""
    items = []
    if kind in (0, 1, 2):
        heads = [(24, 46)] if kind != 2 else [(18, 48), (44, 42)]
        for hx, hy in heads:
            items.append(ellipse(hx, hy, 9, 7, colour, OUTLINE, 3.5, rot=-20))
        if kind == 2:
            items.append(path("M26,47 L26,14 L52,8 L52,41", "none", OUTLINE, 4))
            items.append(path("M26,14 L52,8 L52,16 L26,22 Z", OUTLINE, OUTLINE, 2))
        else:
            items.append(path("M32,44 L32,10", "none", OUTLINE, 4))
            if kind == 1:
                items.append(path("M32,10 Q46,16 44,30 Q42,20 32,18 Z", colour, OUTLINE, 3))
    elif kind == 3:
        items.append(ellipse(30, 42, 11, 8, colour, OUTLINE, 3.5, rot=-20))
        items.append(ellipse(30, 42, 5, 3, "none", OUTLINE, 2.5, rot=-20))
    elif kind == 4:
        items.append(path("M20,10 Q40,12 40,30 Q40,48 22,54 Q34,44 32,32 Q28,40 20,38 Q14,30 20,24 Q28,20 32,28"
                          " Q30,14 20,10 Z", colour, OUTLINE, 3.5))
    else:
        items.append(path("M16,44 L16,16 L48,10 L48,38", "none", OUTLINE, 4))
        for hx, hy in ((10, 46), (42, 40)):
            items.append(ellipse(hx, hy, 8, 6, colour, OUTLINE, 3.5, rot=-20))
        items.append(stamp(32, 22, 5, 2, 4, WHITE))
    return document(64, 64, [group(items)])


def sparkles(y, k):
    return [stamp(52 + 8 * k, y, 6, 2.2, 4, "#fff3a0"), stamp(108 - 6 * k, y - 6, 5, 1.8, 4, "#fff3a0"),
            stamp(80, y + 8, 7, 2.6, 4, "#fff3a0")]


def cloud(y, k):
    """The little gold-lined cloud he rides in flight."""
    return [path(f"M{f(36 + k)},{f(y)} Q{f(40 + k)},{f(y - 14)} {f(56)},{f(y - 10)} Q{f(68)},{f(y - 22)} {f(84)},{f(y - 12)} "
                 f"Q{f(102)},{f(y - 20)} {f(110)},{f(y - 6)} Q{f(124 - k)},{f(y - 4)} {f(120 - k)},{f(y + 6)} "
                 f"L{f(40 + k)},{f(y + 6)} Q{f(30 + k)},{f(y + 4)} {f(36 + k)},{f(y)} Z", WHITE, GOLD_DARK, 4)]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": (30, -20), "far_arm": (-20, 30), "near_leg": (8, 0),
                           "far_leg": (-8, 0), "squash": 0.98, "expr": "grin"}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}

    fly = []
    for i in range(4):
        bob = [-3, -4, -5, -4][i]
        k = [0, 2, 4, 2][i]
        fly.append(frame({"dy": bob, "near_arm": (-60 + 4 * k, -30), "far_arm": (-120, -20), "near_leg": (30, 30),
                          "far_leg": (20, 40), "lean": 8, "expr": "happy",
                          "fx_back": cloud(146, k) + sparkles(148, i % 2)}))
    anims["fly"] = {"frames": fly, "speed": 10.0, "loop": True}

    jinglo = []
    for i, ang in enumerate((-25, 20, -15)):
        jinglo.append(frame({"near_arm": {"ik": (128, 56)}, "far_arm": (-40, 20), "lean": -4, "expr": "shout",
                             "near_leg": (14, 0), "far_leg": (-12, 0),
                             "near_items": lambda h, a, g=ang: bell(h[0], h[1], g),
                             "fx_front": sparkles(30 + 4 * i, i)}))
    anims["jinglo"] = {"frames": jinglo, "speed": 12.0, "loop": False}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def images():
    """Notes (36 px in flight), a coin (28 px) and an ingot (32 px), drawn at about twice that."""
    out = {f"assets/actors/mintra/note_{i + 1}": note(i, c) for i, c in enumerate(NOTE_COLOURS)}
    out["assets/actors/mintra/coin"] = document(56, 56, coin(28, 28, 24, 3.5))
    out["assets/actors/mintra/ingot"] = document(64, 44, ingot(32, 24, 56, 30, 3.5))
    return out
