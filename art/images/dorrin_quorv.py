"""dorrin_quorv: the hat thrower, a camper in an olive fishing vest under a wide
khaki camping hat with a blue band. Dominant colour: olive vest (shared with the
greens, told apart by the big round hat). His water pictures are his own: a
swirl of river water, a splash and a pale grabbing hand."""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, rect, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "dorrin_quorv"
OLIVE = "#7d8f2a"
OLIVE_DARK = "#56631a"
KHAKI = "#d9c48a"
KHAKI_DARK = "#a8925a"
BAND = "#2f7fc4"
SKIN = "#eab98c"
WATER = "#3a9ee0"
WATER_DARK = "#1f5f9e"
FOAM = "#dff4ff"
HAND = "#9fd6c8"
HAND_DARK = "#5e9e90"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 4, 12, "#e9e2cf")
    vest_l = path(f"M{f(hx - w / 2)},{f(top + 2)} L{f(hx - 3)},{f(top + 2)} L{f(hx - 3)},{f(bot - 2)} "
                  f"L{f(hx - w / 2 - 1)},{f(bot - 2)} Z", OLIVE)
    vest_r = path(f"M{f(hx + 4)},{f(top + 2)} L{f(hx + w / 2)},{f(top + 2)} L{f(hx + w / 2 + 1)},{f(bot - 2)} "
                  f"L{f(hx + 4)},{f(bot - 2)} Z", OLIVE)
    pockets = [rect(hx - w / 2 + 3, top + 12, 10, 8, OLIVE_DARK, rx=2, sw=2.5),
               rect(hx + 7, top + 12, 10, 8, OLIVE_DARK, rx=2, sw=2.5)]
    shorts = rect(hx - w / 2, bot - 4, w, 11, KHAKI_DARK, rx=3)
    return [shorts, shirt, vest_l, vest_r] + pockets


def hat(cx, cy, r, tilt=0.0):
    """The camping hat: a wide brim, a round crown and a blue band."""
    g = [ellipse(0, r * 0.35, r * 1.55, r * 0.34, KHAKI, OUTLINE, 4),
         path(f"M{f(-r * 0.85)},{f(r * 0.35)} Q{f(-r * 0.9)},{f(-r * 0.7)} {f(0)},{f(-r * 0.72)} "
              f"Q{f(r * 0.9)},{f(-r * 0.7)} {f(r * 0.85)},{f(r * 0.35)} Z", KHAKI, OUTLINE, 4),
         path(f"M{f(-r * 0.86)},{f(r * 0.12)} Q{f(0)},{f(r * 0.3)} {f(r * 0.86)},{f(r * 0.12)} "
              f"L{f(r * 0.86)},{f(r * 0.3)} Q{f(0)},{f(r * 0.48)} {f(-r * 0.86)},{f(r * 0.3)} Z", BAND, OUTLINE, 3),
         path(f"M{f(-r * 0.45)},{f(-r * 0.45)} Q{f(-r * 0.15)},{f(-r * 0.62)} {f(r * 0.2)},{f(-r * 0.6)}",
              "none", SHINE, 3)]
    return group(g, f"translate({f(cx)} {f(cy)}) rotate({f(tilt)})")


def head_front(hx, hy, r, p):
    if p.get("no_hat"):
        return []
    return [hat(hx, hy - r * 0.75, r * 0.95, p.get("hat_tilt", -6))]


STYLE = {"skin": SKIN, "legs": SKIN, "shoes": "#6b4a2a", "shoe_stripe": KHAKI, "wristband": OLIVE,
         "torso": torso, "head_front": head_front, "arm_colour": "#e9e2cf", "torso_w": 40.0}


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": (20, 20), "far_arm": (-20, 30), "near_leg": (10, 2),
                           "far_leg": (-10, -2), "lean": 3, "expr": "grin" if i == 2 else "focus",
                           "hat_tilt": -6 + bob}))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}
    # the throw lasts 2 s: a long wind-up holding the hat high, then the fling
    throw = []
    for i, (arm, lean, expr) in enumerate([((120, 130), -4, "focus"), ((125, 140), -8, "focus"),
                                           ((130, 150), -10, "angry"), ((135, 155), -12, "angry"),
                                           ((100, 90), 8, "grin"), ((80, 70), 10, "grin")]):
        held = i < 4
        throw.append(frame({"near_arm": arm, "far_arm": (-30, 20), "lean": lean, "expr": expr, "no_hat": True,
                            "near_leg": (18, 0), "far_leg": (-16, -4),
                            "near_items": (lambda h, a: [hat(h[0] + 4, h[1] - 6, 17, 25)]) if held else None}))
    anims["throw"] = {"frames": throw, "speed": 3.0, "loop": False}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def thrown_hat():
    """The flying hat: radius 16 px in the arena, drawn at twice that."""
    return document(72, 72, [hat(36, 40, 20)])


def head_hat():
    """The hat on a marked enemy's head, shown at 0.055: a large drawing."""
    return document(720, 520, [group([hat(0, 0, 20)], "translate(360 300) scale(11)")])


def hand():
    """The grabbing hand rising from the water, shown at 0.14."""
    fingers = []
    for i, (dx, h, ang) in enumerate([(-110, 180, -18), (-40, 240, -6), (30, 250, 4), (100, 210, 14)]):
        fingers.append(group([rect(-26, -h, 52, h + 20, HAND, rx=26, sw=14),
                              path(f"M-10,{f(-h + 40)} L-10,{f(-h + 70)}", "none", HAND_DARK, 8)],
                             f"translate({f(250 + dx)} 330) rotate({f(ang)})"))
    thumb = group([rect(-24, -120, 48, 140, HAND, rx=24, sw=14)], "translate(130 400) rotate(-55)")
    palm = path("M120,300 Q110,470 180,520 L330,520 Q400,470 390,300 Z", HAND, OUTLINE, 14)
    drips = [ellipse(180, 560, 14, 22, WATER, OUTLINE, 8), ellipse(320, 580, 12, 18, WATER, OUTLINE, 8)]
    return document(500, 620, [thumb] + fingers + [palm] + drips)


def flow_frame(i, n=23):
    """One frame of the looping river swirl seen from above (shown at 0.85)."""
    t = i / n
    items = [ellipse(100, 60, 92, 42, WATER_DARK, OUTLINE, 4), ellipse(100, 60, 80, 34, WATER, None, 0)]
    for k in range(3):
        a = 2 * math.pi * (t + k / 3)
        rr = 52 - 14 * k
        x0, y0 = 100 + rr * math.cos(a), 60 + rr * 0.42 * math.sin(a)
        x1, y1 = 100 + rr * math.cos(a + 1.6), 60 + rr * 0.42 * math.sin(a + 1.6)
        items.append(path(f"M{f(x0)},{f(y0)} Q{f(100 + rr * 1.1 * math.cos(a + 0.8))},"
                          f"{f(60 + rr * 0.46 * math.sin(a + 0.8))} {f(x1)},{f(y1)}", "none", FOAM, 5))
    items.append(ellipse(100, 60, 14, 6, WATER_DARK, None, 0))
    return document(200, 120, items)


def splash_frame(i, n=24):
    """One frame of the dive splash (shown at 0.42): a crown of water that rises and falls."""
    t = i / (n - 1)
    up = math.sin(min(t * 1.25, 1.0) * math.pi)
    items = [ellipse(150, 230, 60 + 70 * t, 18 + 16 * t, WATER, OUTLINE, 5)]
    for k in range(7):
        ang = -75 + k * 25
        h = (60 + 40 * ((k * 37) % 3) / 2) * up
        x = 150 + math.sin(math.radians(ang)) * (30 + 80 * t)
        items.append(path(f"M{f(x - 10)},230 Q{f(x)},{f(230 - h * 1.1)} {f(x + 10)},230 Z", WATER, OUTLINE, 4))
        items.append(circle(x + math.sin(math.radians(ang)) * 20 * t, 230 - h - 14, 9 * (1 - t) + 2, FOAM, OUTLINE, 3))
    items.append(ellipse(150, 230, 40 + 50 * t, 10 + 10 * t, FOAM, None, 0))
    return document(300, 260, items)


def images():
    base = f"assets/actors/{ID}/sprites"
    out = {f"{base}/camping_hat": head_hat(), f"{base}/thrown_hat": thrown_hat(), f"{base}/drag_down": hand()}
    for i in range(23):
        out[f"{base}/flow_frames/flow_{i:03d}"] = flow_frame(i)
    for i in range(24):
        out[f"{base}/splash_frames/splash_{i:03d}"] = splash_frame(i)
    return out
