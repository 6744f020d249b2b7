"""kravo: the truck. Dominant colour: teal-green cab and cargo box.

No rig: a boxy little lorry seen from the side, drawn facing left (the kit
mirrors it while it drives right). Its marks are the big round headlight, the
chrome grille and bumper at the front, and the chunky wheels; a puff of exhaust
rises from the stack behind the cab.
"""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, document, ellipse, group, line, path, poly, rect, star, shade, f)
from rig import GROUND, impact

ID = "kravo"
TEAL = "#17b890"
TEAL_DARK = shade(TEAL, 0.72)
GLASS = "#bfe9ff"
CHROME = "#c3ccd8"
TYRE = "#2a2436"
HUB = "#e6e9f0"
LIGHT = "#ffe45c"
SMOKE = "#d8d4e0"

WHEEL_Y = GROUND - 13.0
WHEEL_R = 14.0


def wheel(cx, cy, spin):
    spokes = [line([(cx + 4 * math.cos(math.radians(spin + a)), cy + 4 * math.sin(math.radians(spin + a))),
                    (cx + 8.5 * math.cos(math.radians(spin + a)), cy + 8.5 * math.sin(math.radians(spin + a)))],
                   OUTLINE, 2.5) for a in (0, 120, 240)]
    return [circle(cx, cy, WHEEL_R, TYRE), circle(cx, cy, 7.5, HUB, OUTLINE, 3)] + spokes


def puff(cx, cy, r):
    return [circle(cx, cy, r, SMOKE, OUTLINE, 3), circle(cx - r * 0.3, cy - r * 0.3, r * 0.3, "#ffffff90", None, 0)]


def truck(bounce=0.0, spin=0.0, smoke=0, brow="fierce"):
    """The whole truck on the ground; `bounce` lifts the body over its springs."""
    b = bounce
    body = [
        # cargo box behind the cab
        rect(70, 52 - b, 76, 62, TEAL, rx=6),
        rect(76, 60 - b, 64, 8, TEAL_DARK, rx=3, sw=0),
        line([(82, 80 - b), (134, 80 - b)], shade(TEAL, 0.85), 4),
        line([(82, 94 - b), (134, 94 - b)], shade(TEAL, 0.85), 4),
        # exhaust stack
        rect(62, 40 - b, 8, 30, CHROME, rx=3, sw=3.5),
        # the cab, nose to the left
        path(f"M18,{f(112 - b)} L18,{f(84 - b)} Q18,{f(76 - b)} 26,{f(74 - b)} L36,{f(72 - b)} "
             f"L46,{f(50 - b)} Q48,{f(46 - b)} 54,{f(46 - b)} L72,{f(46 - b)} L72,{f(112 - b)} Z", TEAL),
        # window
        path(f"M40,{f(74 - b)} L49,{f(55 - b)} L66,{f(55 - b)} L66,{f(74 - b)} Z", GLASS, OUTLINE, 4),
        line([(53, 59 - b), (47, 70 - b)], WHITE, 3),
        # grille and bumper
        rect(16, 88 - b, 10, 18, CHROME, rx=2, sw=3.5),
        line([(19, 92 - b), (23, 92 - b)], OUTLINE, 2),
        line([(19, 97 - b), (23, 97 - b)], OUTLINE, 2),
        line([(19, 102 - b), (23, 102 - b)], OUTLINE, 2),
        rect(10, 108 - b, 24, 8, CHROME, rx=3, sw=3.5),
        # headlight with its angry brow
        circle(30, 83 - b, 7, LIGHT, OUTLINE, 3.5),
        circle(28, 81 - b, 2.2, WHITE, None, 0),
        # the chassis rail
        rect(18, 110 - b, 128, 8, TEAL_DARK, rx=3, sw=4),
        # glints
        path(f"M78,{f(57 - b)} L96,{f(57 - b)}", "none", SHINE, 3),
    ]
    if brow == "fierce":
        body.append(line([(22, 74 - b), (38, 78 - b)], OUTLINE, 4))
    elif brow == "dazed":
        body.append(line([(22, 78 - b), (38, 74 - b)], OUTLINE, 4))
    wheels = wheel(40, WHEEL_Y, spin) + wheel(112, WHEEL_Y, spin) + wheel(132, WHEEL_Y, spin)
    fx = []
    for k in range(smoke):
        fx += puff(68 + 6 * k, 30 - b - 12 * k, 6 + 2 * k)
    shadow = ellipse(80, GROUND + 3, 66, 6, "#1b153033", None, 0)
    return [shadow] + wheels + body + fx


def frame(items, rot=0.0, dx=0.0, dy=0.0):
    return document(160, 160, [group(items, f"translate({f(dx)} {f(dy)}) rotate({f(rot)} 80 {f(GROUND)})")])


def animations():
    anims = {}
    idle = [frame(truck(bounce=[0, 1.5, 2.5, 1.5][i], spin=i * 30, smoke=1 + i % 2)) for i in range(4)]
    anims["idle"] = {"frames": idle, "speed": 8.0, "loop": True}

    death = []
    for i in range(5):
        rot = [0, 8, 20, 32, 32][i]
        items = truck(bounce=[3, 0, 0, 0, 0][i], spin=0, smoke=0, brow="dazed")
        fx = []
        if i == 0:
            fx = impact(24, 70, 14)
        if i >= 2:
            fx = puff(96, 38, 10) + puff(112, 26, 8) + puff(84, 22, 7)
        if i >= 3:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                fx.append(poly(star(60 + 16 * math.cos(a), 40 + 6 * math.sin(a), 7, 3), LIGHT, OUTLINE, 2))
        death.append(document(160, 160, [group(items, f"rotate({f(rot)} 146 {f(GROUND)})")] + fx))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def images():
    return {}
