"""kelvo: the homing-laser fighter, a lanky tinkerer with a wrist emitter and a
one-lens visor on an antenna headband. Dominant colour: brown jacket."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, burst, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "kelvo"
BROWN = "#9c5a2c"
BROWN_DARK = "#6e3c1a"
SKIN = "#e9b48a"
HAIR = "#3a2a22"
PINK = "#ff3fa4"      # the laser's colour, on the lens and the emitter
STEEL = "#4a4f63"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 5, 12, BROWN)
    zip_line = line([(hx + 3, top + 2), (hx + 3, bot - 3)], BROWN_DARK, 3)
    strap_l = line([(hx - w / 2 + 7, top + 1), (hx - w / 2 + 7, top + 10)], BROWN_DARK, 5)
    strap_r = line([(hx + w / 2 - 7, top + 1), (hx + w / 2 - 7, top + 10)], BROWN_DARK, 5)
    pocket = rect(hx - 6, top + 13, 14, 9, BROWN_DARK, rx=2, sw=3)
    bolt = poly([(hx + 2, top + 14), (hx - 1, top + 18), (hx + 2, top + 18), (hx, top + 22), (hx + 5, top + 17),
                 (hx + 2, top + 17)], PINK, OUTLINE, 1.5)
    pants = rect(hx - w / 2, bot - 4, w, 10, BROWN_DARK, rx=3)
    return [pants, shirt, zip_line, strap_l, strap_r, pocket, bolt]


def head_back(hx, hy, r, p):
    # messy hair under the headband
    return [path(f"M{f(hx - r * 1.02)},{f(hy + r * 0.05)} Q{f(hx - r * 1.2)},{f(hy - r * 1.0)} {f(hx - r * 0.1)},{f(hy - r * 1.12)} "
                 f"Q{f(hx + r * 0.9)},{f(hy - r * 1.15)} {f(hx + r * 0.9)},{f(hy - r * 0.55)} "
                 f"L{f(hx - r * 0.6)},{f(hy - r * 0.3)} Z", HAIR)]


def head_front(hx, hy, r, p):
    out = []
    # headband with an antenna: the mark that reads at 80 px
    out.append(path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.42)} Q{f(hx)},{f(hy - r * 0.72)} {f(hx + r * 0.98)},{f(hy - r * 0.4)}",
                    "none", OUTLINE, 9))
    out.append(path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.42)} Q{f(hx)},{f(hy - r * 0.72)} {f(hx + r * 0.98)},{f(hy - r * 0.4)}",
                    "none", BROWN_DARK, 4))
    ax, ay = hx - r * 0.2, hy - r * 0.66
    tip = (ax - 8, ay - 26 - p.get("wobble", 0))
    out.append(line([(ax, ay), tip], OUTLINE, 6))
    out.append(line([(ax, ay), tip], STEEL, 2.5))
    out.append(circle(tip[0], tip[1], 6, PINK, OUTLINE, 3.5))
    out.append(circle(tip[0] - 1.5, tip[1] - 2, 1.8, WHITE, None, 0))
    if p["expr"] != "dead":
        # one round lens over the near eye
        lx, ly = hx + r * 0.62, hy - r * 0.04
        out.append(line([(hx + r * 0.98, hy - r * 0.4), (lx, ly)], OUTLINE, 4))
        out.append(circle(lx, ly, r * 0.3, PINK + "55", OUTLINE, 4))
        out.append(path(f"M{f(lx - r * 0.16)},{f(ly - r * 0.08)} Q{f(lx - r * 0.08)},{f(ly - r * 0.2)} {f(lx + r * 0.06)},{f(ly - r * 0.2)}",
                        "none", SHINE, 3))
    return out


STYLE = {"skin": SKIN, "legs": "#2b2d3c", "shoes": "#f4f4f4", "shoe_stripe": PINK, "torso": torso,
         "head_back": head_back, "head_front": head_front, "arm_colour": BROWN, "torso_w": 40.0,
         "wristband": STEEL}


def emitter(x, y, ang, glow=0.0):
    """The wrist emitter: a steel cuff with a pink lens, pointing along the forearm."""
    g = [rect(-8, -7, 18, 14, STEEL, rx=4, sw=3.5), rect(8, -4, 8, 8, "#2b2d3c", rx=2, sw=3),
         circle(17, 0, 4.5, PINK, OUTLINE, 3)]
    if glow:
        g.insert(0, poly(burst(20, 0, 14 * glow, 6 * glow, 8, 10), PINK, OUTLINE, 2.5))
        g.append(circle(18, 0, 3 * glow, WHITE, None, 0))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        glow = [0.0, 0.4, 0.9, 0.4][i]
        idle.append(frame({"dy": [0, -1, -2, -1][i], "near_arm": {"ik": (124, 108)}, "far_arm": (-12, -4),
                           "near_items": lambda h, a, g=glow: emitter(h[0] - 6, h[1], 90 - a, g),
                           "expr": "grin" if i == 2 else "focus", "wobble": [0, 2, 4, 2][i]}))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def laser():
    """A short pink bolt drawn pointing up (the kit turns it along its flight)."""
    items = [rect(6, 4, 16, 64, PINK + "60", rx=8, stroke=None, sw=0),
             rect(8, 8, 12, 56, PINK, rx=6, sw=3),
             rect(11.5, 12, 5, 40, WHITE, rx=2.5, stroke=None, sw=0),
             circle(14, 14, 4, WHITE, None, 0)]
    return document(28, 72, items)


def images():
    return {"assets/actors/kelvo/laser": laser()}
