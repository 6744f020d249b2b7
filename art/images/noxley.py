"""noxley: the notebook executioner, a gloomy clerk in a teal hooded cloak who keeps a
leather ledger with an hourglass clasp. Dominant colour: teal-green cloak."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, burst, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "noxley"
TEAL = "#17a68c"
PINK = "#f25fa5"
TEAL_DARK = "#0f6f5e"
SKIN = "#f1dcc8"
LEATHER = "#6b3a2a"
LEATHER_DARK = "#4a261b"
GOLD = "#ffcf4a"
PAGE = "#fff6e0"
INK = "#2a1f3d"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 8
    cloak = torso_shape(hx, top, bot, w + 6, 3, 16, TEAL)
    trim = line([(hx + 4, top + 2), (hx + 6, bot - 2)], TEAL_DARK, 4)
    clasp = circle(hx + 5, top + 6, 3.5, GOLD, OUTLINE, 2.5)
    hem = path(f"M{f(hx - (w + 6) / 2)},{f(bot)} L{f(hx - (w + 6) / 2 + 8)},{f(bot + 6)} L{f(hx)},{f(bot)} "
               f"L{f(hx + 8)},{f(bot + 6)} L{f(hx + (w + 6) / 2)},{f(bot)} Z", TEAL_DARK, OUTLINE, 3.5)
    return [hem, cloak, trim, clasp]


def head_back(hx, hy, r, p):
    # the hood, behind the head
    return [path(f"M{f(hx - r * 1.15)},{f(hy + r * 0.7)} Q{f(hx - r * 1.35)},{f(hy - r * 1.2)} {f(hx + r * 0.1)},{f(hy - r * 1.25)} "
                 f"Q{f(hx + r * 1.25)},{f(hy - r * 1.1)} {f(hx + r * 1.05)},{f(hy + r * 0.1)} "
                 f"L{f(hx + r * 0.6)},{f(hy + r * 0.9)} Z", TEAL_DARK)]


def head_front(hx, hy, r, p):
    out = [path(f"M{f(hx - r * 1.02)},{f(hy + r * 0.2)} Q{f(hx - r * 1.05)},{f(hy - r * 1.12)} {f(hx + r * 0.15)},{f(hy - r * 1.12)} "
                f"Q{f(hx + r * 1.05)},{f(hy - r * 1.05)} {f(hx + r * 1.0)},{f(hy - r * 0.25)} "
                f"Q{f(hx + r * 0.5)},{f(hy - r * 0.7)} {f(hx - r * 0.6)},{f(hy - r * 0.2)} Z", TEAL),
           path(f"M{f(hx - r * 0.55)},{f(hy - r * 0.85)} Q{f(hx)},{f(hy - r * 1.02)} {f(hx + r * 0.5)},{f(hy - r * 0.85)}",
                "none", SHINE, 3)]
    if p["expr"] != "dead":
        # tired rings under the eyes: the clerk never sleeps
        for ex in (0.22, 0.62):
            out.append(path(f"M{f(hx + r * (ex - 0.15))},{f(hy + r * 0.22)} Q{f(hx + r * ex)},{f(hy + r * 0.32)} "
                            f"{f(hx + r * (ex + 0.15))},{f(hy + r * 0.22)}", "none", "#9a7bb0", 2.5))
    return out


STYLE = {"skin": SKIN, "legs": INK, "shoes": "#2b2233", "torso": torso, "head_back": head_back,
         "head_front": head_front, "arm_colour": TEAL, "hand": SKIN, "torso_w": 42.0, "cheek": False}


def ledger(x, y, ang, open_=False, glow=0.0):
    """The ledger in a hand: closed with its clasp, or held open with an hourglass page."""
    if open_:
        g = [rect(-30, -20, 60, 40, LEATHER, rx=4, sw=4),
             rect(-27, -17, 26, 34, PAGE, rx=2, sw=2.5), rect(1, -17, 26, 34, PAGE, rx=2, sw=2.5),
             line([(-22, -9), (-6, -9)], INK, 2), line([(-22, -2), (-8, -2)], INK, 2),
             line([(-22, 5), (-10, 5)], INK, 2),
             poly([(7, -11), (21, -11), (14, 0)], PINK, OUTLINE, 2), poly([(14, 0), (7, 11), (21, 11)], PINK, OUTLINE, 2)]
        if glow:
            g.insert(0, poly(burst(0, 0, 40 * glow, 28 * glow, 10, 9), "#ff3b6b90", None, 0))
    else:
        g = [rect(-14, -18, 28, 36, LEATHER, rx=3, sw=4), rect(10, -18, 4, 36, LEATHER_DARK, rx=1, sw=2.5),
             rect(-14, -4, 8, 8, GOLD, rx=2, sw=2.5)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def pencil(x, y):
    """A stubby pencil held upright: eraser up, point down."""
    g = [rect(-4, -26, 8, 22, GOLD, rx=1, sw=3), rect(-4, -31, 8, 6, PINK, rx=2, sw=3),
         poly([(-4, -4), (4, -4), (0, 5)], PAGE, OUTLINE, 2.5), circle(0, 3, 1.5, INK, None, 0)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate(-15)")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}

    def searching(i):
        return {"dy": [0, -1, -2, -1][i % 4], "near_arm": {"ik": (112, 106)}, "far_arm": (-20, -8),
                "near_items": lambda h, a: pencil(h[0] + 2, h[1] + 4), "expr": "normal",
                "look": [(1.0, 0.0), (1.0, -0.5), (0.4, 0.0), (1.0, 0.5)][i % 4], "head_tilt": [0, 3, 0, -3][i % 4]}
    anims["idle"] = {"frames": [frame(searching(i)) for i in range(4)], "speed": 6.0, "loop": True}
    anims["unarmed"] = {"frames": [frame(searching(i)) for i in (1, 3)], "speed": 4.0, "loop": True}

    def armed(i):
        return {"near_arm": {"ik": (112, 94)}, "far_arm": {"ik": (100, 100)}, "expr": "angry" if i else "focus",
                "near_items": lambda h, a: ledger(h[0] - 6, h[1] - 6, -8, True, [0.7, 1.0][i]),
                "head_tilt": 6, "lean": 4}
    anims["armed"] = {"frames": [frame(armed(i)) for i in range(2)], "speed": 5.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def fate_ledger():
    """The notebook lying in the arena, drawn at twice its arena size."""
    items = [ellipse(44, 78, 30, 6, "#1b153033", None, 0),
             group([rect(18, 14, 52, 62, LEATHER, rx=5, sw=5), rect(62, 14, 8, 62, LEATHER_DARK, rx=2, sw=3),
                    rect(24, 20, 34, 50, "none", rx=3, stroke=GOLD, sw=2.5),
                    poly([(31, 30), (51, 30), (41, 45)], PINK, OUTLINE, 3),
                    poly([(41, 45), (31, 60), (51, 60)], PINK, OUTLINE, 3),
                    rect(14, 40, 12, 10, GOLD, rx=2, sw=3),
                    line([(26, 22), (30, 22)], SHINE, 3)], "rotate(-8 44 45)")]
    return document(88, 88, items)


def images():
    return {"assets/actors/noxley/fate_ledger": fate_ledger()}
