"""running_man: the running man, a sprinter in a magenta track suit with a
yellow sweatband and swept-back spiky hair, always holding an ice cream cone.
Dominant colour: magenta (between the cat's pink and brolo's purple, far from
the greens his afterimages glow in); the cone in his hand and the swept hair
read at 80 px."""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star, burst, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "running_man"
MAGENTA = "#d63fd0"
MAGENTA_DARK = "#96258f"
SKIN = "#f2c7a0"
HAIR = "#3a2414"
BAND = "#ffd21f"
CONE = "#d99a4e"
CONE_DARK = "#a8702e"
SCOOP = "#ffb6d9"
SCOOP_2 = "#bff1ff"
CAN = "#2fa0e8"
TRAIL_GREEN = "#0dff9e"
TRAIL_BLUE = "#1442ff"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 2
    jacket = torso_shape(hx, top, bot, w, 4, 12, MAGENTA)
    zip_line = line([(hx + 4, top + 2), (hx + 2, bot - 2)], MAGENTA_DARK, 3)
    stripes = [line([(hx - w / 2 + 3, top + 6), (hx - w / 2 + 1, bot - 2)], WHITE, 3),
               line([(hx + w / 2 - 3, top + 6), (hx + w / 2 - 1, bot - 2)], WHITE, 3)]
    number = circle(hx + 10, top + 16, 5, WHITE, OUTLINE, 2)
    pants = path(f"M{f(hx - w / 2 - 1)},{f(bot - 4)} L{f(hx + w / 2 + 1)},{f(bot - 4)} "
                 f"L{f(hx + w / 2 + 3)},{f(bot + 8)} L{f(hx - w / 2 - 3)},{f(bot + 8)} Z", MAGENTA_DARK)
    return [pants, jacket, zip_line, number] + stripes


def head_back(hx, hy, r, p):
    # hair swept back in three spikes: he is always running
    spikes = path(f"M{f(hx - r * 0.2)},{f(hy - r * 0.95)} L{f(hx - r * 1.55)},{f(hy - r * 0.95)} "
                  f"L{f(hx - r * 0.8)},{f(hy - r * 0.55)} L{f(hx - r * 1.6)},{f(hy - r * 0.35)} "
                  f"L{f(hx - r * 0.85)},{f(hy - r * 0.1)} L{f(hx - r * 1.35)},{f(hy + r * 0.2)} "
                  f"L{f(hx - r * 0.6)},{f(hy + r * 0.1)} Z", HAIR)
    return [spikes]


def head_front(hx, hy, r, p):
    hair = path(f"M{f(hx - r * 0.95)},{f(hy - r * 0.2)} Q{f(hx - r * 0.9)},{f(hy - r * 1.15)} {f(hx + r * 0.1)},{f(hy - r * 1.08)} "
                f"Q{f(hx + r * 0.85)},{f(hy - r * 1.0)} {f(hx + r * 0.95)},{f(hy - r * 0.55)} "
                f"L{f(hx - r * 0.95)},{f(hy - r * 0.2)} Z", HAIR)
    band = path(f"M{f(hx - r * 0.99)},{f(hy - r * 0.28)} Q{f(hx)},{f(hy - r * 0.7)} {f(hx + r * 0.96)},{f(hy - r * 0.48)} "
                f"L{f(hx + r * 0.99)},{f(hy - r * 0.24)} Q{f(hx)},{f(hy - r * 0.46)} {f(hx - r * 1.0)},{f(hy - r * 0.04)} Z",
                BAND)
    return [hair, band]


STYLE = {"skin": SKIN, "legs": MAGENTA_DARK, "shoes": WHITE, "shoe_stripe": BAND, "torso": torso,
         "head_back": head_back, "head_front": head_front, "arm_colour": MAGENTA, "hand": SKIN, "torso_w": 40.0,
         "sleeve": MAGENTA, "sleeve_len": 1.0}


def cone(x, y, ang, bite=False, scale=1.0):
    """The ice cream in his hand: a waffle cone with two scoops, tip at the hand."""
    scoop_top = [circle(0, -30, 9, SCOOP_2, OUTLINE, 3)] if not bite else \
        [path("M-9,-30 A9,9 0 0 1 7,-36 L2,-30 L8,-26 A9,9 0 0 1 -9,-30 Z", SCOOP_2, OUTLINE, 3)]
    g = [poly([(0, 6), (-9, -14), (9, -14)], CONE, OUTLINE, 3),
         line([(-5, -8), (4, -13)], CONE_DARK, 2), line([(-3, -3), (6, -9)], CONE_DARK, 2),
         circle(0, -17, 10, SCOOP, OUTLINE, 3)] + scoop_top + \
        [circle(-3, -33, 2.5, WHITE, None, 0), circle(-4, -20, 2.5, WHITE, None, 0)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)}) scale({f(scale)})")]


def can(x, y, ang):
    g = [rect(-7, -12, 14, 24, CAN, rx=3, sw=3), rect(-7, -12, 14, 5, "#c8d4e0", rx=2, sw=2.5),
         line([(-3, -2), (-3, 8)], WHITE, 2.5)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def bubbles(x, y, i):
    return [circle(x + 4 * math.sin(i + k), y - 7 * k - 3 * i, 2.5 + (k % 2), "#d8f4ff", OUTLINE, 1.5)
            for k in range(3)]


def speed_lines(x, y, n, length, spread, colour=OUTLINE):
    return [line([(x, y + (k - (n - 1) / 2) * spread), (x - length * (0.6 + 0.2 * (k % 3)), y + (k - (n - 1) / 2) * spread)],
                 colour, 3) for k in range(n)]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        step = [1, 0, -1, 0][i]
        idle.append(frame({"dy": [0, -3, 0, -3][i], "lean": 8, "near_arm": {"ik": (116, 92)},
                           "far_arm": (-40 - 20 * step, -20), "near_leg": (20 * step, -10 + 10 * abs(step)),
                           "far_leg": (-20 * step, -10 + 10 * abs(step)), "expr": "grin", "look": (1.0, 0.2),
                           "near_items": lambda h, a: cone(h[0] + 2, h[1] - 4, 8)}))
    anims["idle"] = {"frames": idle, "speed": 8.0, "loop": True}

    eat = []
    for i in range(3):
        eat.append(frame({"dy": [0, -1, 0][i], "lean": -2, "head_tilt": 6, "near_arm": {"ik": (112, 74)},
                          "far_arm": (-10, 30), "expr": ["happy", "grin", "happy"][i],
                          "near_items": lambda h, a, i=i: cone(h[0] + 4, h[1] - 2, -18, bite=i > 0)}))
    anims["eat_icecream"] = {"frames": eat, "speed": 6.0, "loop": True}

    drink = []
    for i in range(3):
        drink.append(frame({"dy": [0, -1, 0][i], "head_tilt": -14, "lean": -6,
                            "near_arm": {"ik": (110, 60)}, "far_arm": (-20, 30), "expr": "happy",
                            "near_items": lambda h, a: can(h[0] + 3, h[1] - 6, -35),
                            "fx_front": bubbles(122, 40, i)}))
    anims["drink_fizz"] = {"frames": drink, "speed": 8.0, "loop": True}

    ready = []
    for i in range(2):
        glow = [ellipse(80, 96, 50 + 4 * i, 56 + 4 * i, TRAIL_GREEN + "40", None, 0)]
        sparks = [poly(star(40 + 70 * k, 44 + 30 * ((k + i) % 2), 7, 3, 4, 20 * i), "#eaffc0", OUTLINE, 2)
                  for k in range(2)]
        ready.append(frame({"squash": 0.9, "lean": 24, "dy": 2, "near_arm": (-60, -30), "far_arm": (60, 80),
                            "near_leg": (40, -40), "far_leg": (-30, 10), "expr": "focus", "look": (1.0, 0.3),
                            "fx_back": glow, "fx_front": sparks}))
    anims["blinkdrive_ready"] = {"frames": ready, "speed": 10.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def icecream_projectile():
    """A thrown ice cream, twice its arena size, scoops leading (the picture points up)."""
    items = [poly([(24, 86), (10, 42), (38, 42)], CONE, OUTLINE, 4),
             line([(16, 54), (32, 48)], CONE_DARK, 3), line([(19, 66), (30, 60)], CONE_DARK, 3),
             circle(24, 36, 16, SCOOP, OUTLINE, 4), circle(24, 18, 13, SCOOP_2, OUTLINE, 4),
             circle(19, 14, 3.5, WHITE, None, 0), circle(17, 32, 3.5, WHITE, None, 0)]
    return document(48, 90, items)


def run_image():
    """The afterimage: a full-stride sprint, drawn facing left (the kit mirrors it when running right)."""
    items = humanoid(STYLE, {"lean": 26, "dy": -2, "near_arm": (-80, -40), "far_arm": (80, 60),
                             "near_leg": (60, -60), "far_leg": (-50, 20), "expr": "focus",
                             "fx_back": speed_lines(40, 84, 4, 26, 10)})
    return document(160, 160, [group(items, "translate(160 0) scale(-1 1)")])


def start_frame(i, n=14):
    """One frame of the start video: a burst of time lines closing in on a sprinting shadow."""
    w, h = 480, 270
    t = i / (n - 1)
    items = [rect(0, 0, w, h, "#041226", stroke=None, sw=0)]
    for k in range(24):
        a = math.radians(k * 15 + 40 * t)
        r0, r1 = 300 - 200 * t, 330 - 140 * t
        colour = TRAIL_GREEN if k % 2 else TRAIL_BLUE
        items.append(line([(w / 2 + r0 * math.cos(a), h / 2 + r0 * math.sin(a)),
                           (w / 2 + r1 * math.cos(a), h / 2 + r1 * math.sin(a))], colour, 6))
    items.append(circle(w / 2, h / 2, 30 + 90 * t, "none", TRAIL_GREEN, 8 - 5 * t))
    items.append(circle(w / 2, h / 2, 10 + 60 * t, "none", WHITE, 3))
    runner = humanoid(STYLE, {"lean": 26, "near_arm": (-80, -40), "far_arm": (80, 60),
                              "near_leg": (60, -60), "far_leg": (-50, 20), "expr": "focus"})
    s = 0.9 + 0.5 * t
    items.append(group(runner, f"translate({f(w / 2 - 80 * s)} {f(h / 2 - 90 * s)}) scale({f(s)}) "
                               f"translate(0 0)", f'opacity="{f(0.4 + 0.6 * t)}"'))
    for k in range(6):
        y = 40 + 38 * k
        items.append(line([(w * (1 - t) - 60, y), (w * (1 - t) - 60 - 120, y)], WHITE + "a0", 4))
    return document(w, h, items)


def images():
    out = {"assets/actors/running_man/icecream_projectile": icecream_projectile(),
           "assets/actors/running_man/sprites/run": run_image()}
    for i in range(14):
        out[f"assets/actors/running_man/blinkdrive_start_frames/frame_{i:02d}"] = start_frame(i)
    return out
