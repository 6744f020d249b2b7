"""The hoodlum's scooter, shared by the rider's frames and the parked scooter's.

A stubby moped seen from the side, facing right: fat wheels, a lime body panel
with a flame stripe, a tall handlebar column, and the boom box strapped behind
the seat that plays his DJ track.
"""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, rect, shade, f)
from rig import GROUND

LIME = "#b6e61e"
LIME_DARK = shade(LIME, 0.72)
CHROME = "#c3ccd8"
TYRE = "#2a2436"
HUB = "#e6e9f0"
FLAME = "#ff6a1f"
SPEAKER = "#3a3346"
CONE = "#8a8496"

WHEEL_R = 13.0
WHEEL_Y = GROUND - WHEEL_R
REAR_X, FRONT_X = 46.0, 122.0


def wheel(cx, cy):
    return [circle(cx, cy, WHEEL_R, TYRE), circle(cx, cy, 5.5, HUB, OUTLINE, 3)]


def speaker(x, y, boom=0.0):
    r = 7.0 + boom
    return [rect(x, y, 24, 26, SPEAKER, rx=4, sw=4), circle(x + 12, y + 14, r, CONE, OUTLINE, 3),
            circle(x + 12, y + 14, 2.5, OUTLINE, None, 0), circle(x + 12, y + 5, 2, CONE, None, 0)]


def scooter(boom=0.0, wreck=False):
    """The whole scooter on the ground, rear wheel at REAR_X."""
    body_fill = "#4a4450" if wreck else LIME
    body_dark = "#2e2a34" if wreck else LIME_DARK
    items = wheel(REAR_X, WHEEL_Y) + wheel(FRONT_X, WHEEL_Y)
    items += [
        # rear body and seat
        path(f"M30,{f(WHEEL_Y - 4)} Q28,{f(WHEEL_Y - 26)} 50,{f(WHEEL_Y - 30)} L86,{f(WHEEL_Y - 28)} "
             f"L92,{f(WHEEL_Y - 8)} L62,{f(WHEEL_Y - 2)} Z", body_fill),
        rect(40, WHEEL_Y - 38, 42, 10, "#2a2436", rx=5, sw=4),
        # the deck and the front shield
        rect(60, WHEEL_Y - 10, 50, 8, body_dark, rx=3, sw=4),
        path(f"M104,{f(WHEEL_Y - 6)} L112,{f(WHEEL_Y - 50)} L122,{f(WHEEL_Y - 50)} L124,{f(WHEEL_Y - 8)} Z", body_fill),
        # handlebar column and bar
        line([(116, WHEEL_Y - 50), (112, WHEEL_Y - 66)], CHROME, 6),
        line([(104, WHEEL_Y - 68), (120, WHEEL_Y - 66)], OUTLINE, 6),
        circle(126, WHEEL_Y - 40, 5, "#ffe45c", OUTLINE, 3),
    ]
    if not wreck:
        items += [path(f"M40,{f(WHEEL_Y - 14)} Q54,{f(WHEEL_Y - 24)} 64,{f(WHEEL_Y - 16)} Q74,{f(WHEEL_Y - 26)} 84,{f(WHEEL_Y - 18)}",
                       "none", FLAME, 4),
                  line([(52, WHEEL_Y - 26), (70, WHEEL_Y - 26)], SHINE, 3)]
    items += speaker(18, WHEEL_Y - 62, boom)
    return items


def notes(x, y, k):
    """Music notes bouncing off the boom box."""
    out = []
    for i in range(2):
        nx, ny = x + 14 * i, y - 8 * ((k + i) % 2)
        out += [circle(nx, ny, 4, LIME, OUTLINE, 2.5), line([(nx + 3.5, ny), (nx + 3.5, ny - 13)], OUTLINE, 2.5)]
    return out


def charred(x, y):
    return [ellipse(x, y, 9, 6, "#1b1530cc", None, 0), ellipse(x + 4, y - 2, 4, 3, "#3a3346", None, 0)]


def in_place(items, transform):
    return [group(items, transform)]


def ground_shadow(width=62):
    return ellipse(80, GROUND + 3, width, 6, "#1b153033", None, 0)


def glint(x, y):
    return [line([(x, y), (x + 8, y - 4)], WHITE, 3)]
