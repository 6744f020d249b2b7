"""spinzo: the ping-pong master. Dominant colour: yellow polo shirt.

His mark is the red paddle in the near hand and the white visor; the ball is a
small white-and-orange sphere of its own.
"""

from svg import (OUTLINE, WHITE, SHINE, circle, group, line, path, rect, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "spinzo"
YELLOW = "#ffd21f"
YELLOW_DARK = "#d9a800"
SKIN = "#f0c08e"
HAIR = "#3a2418"
PADDLE = "#e8423a"
PADDLE_BACK = "#1b1530"
HANDLE = "#b07a44"
BALL = "#ffffff"
BALL_BAND = "#ff9a2e"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 2
    shirt = torso_shape(hx, top, bot, w, 4, 12, YELLOW)
    collar = path(f"M{f(hx - 6)},{f(top + 1)} L{f(hx + 4)},{f(top + 10)} L{f(hx + 13)},{f(top + 1)}",
                  "none", WHITE, 4)
    stripe = line([(hx - w / 2 + 3, top + 20), (hx + w / 2 - 3, top + 20)], WHITE, 3)
    shorts = path(f"M{f(hx - w / 2 - 1)},{f(bot - 4)} L{f(hx + w / 2 + 1)},{f(bot - 4)} "
                  f"L{f(hx + w / 2 + 3)},{f(bot + 9)} L{f(hx - w / 2 - 3)},{f(bot + 9)} Z", "#2b3a8a")
    return [shorts, shirt, collar, stripe]


def head_front(hx, hy, r, p):
    hair = path(f"M{f(hx - r * 0.95)},{f(hy - r * 0.1)} Q{f(hx - r * 1.05)},{f(hy - r * 1.05)} {f(hx)},{f(hy - r * 1.05)} "
                f"Q{f(hx + r * 0.8)},{f(hy - r * 1.05)} {f(hx + r * 0.85)},{f(hy - r * 0.55)} "
                f"L{f(hx - r * 0.95)},{f(hy - r * 0.1)} Z", HAIR)
    # the visor: a white band and a long brim forward
    band = path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.42)} Q{f(hx)},{f(hy - r * 0.78)} {f(hx + r * 0.92)},{f(hy - r * 0.55)} "
                f"L{f(hx + r * 0.95)},{f(hy - r * 0.32)} Q{f(hx)},{f(hy - r * 0.55)} {f(hx - r * 1.0)},{f(hy - r * 0.18)} Z",
                WHITE)
    brim = path(f"M{f(hx + r * 0.55)},{f(hy - r * 0.5)} Q{f(hx + r * 1.25)},{f(hy - r * 0.62)} {f(hx + r * 1.45)},{f(hy - r * 0.35)} "
                f"Q{f(hx + r * 1.1)},{f(hy - r * 0.3)} {f(hx + r * 0.7)},{f(hy - r * 0.3)} Z", YELLOW)
    return [hair, band, brim]


STYLE = {"skin": SKIN, "legs": SKIN, "shoes": WHITE, "shoe_stripe": YELLOW_DARK, "wristband": YELLOW,
         "torso": torso, "head_front": head_front, "torso_w": 40.0}


def paddle(x, y, ang, face=PADDLE):
    g = [rect(-4, -3, 16, 7, HANDLE, rx=2.5, sw=3),
         circle(26, 0, 17, face, OUTLINE, 4),
         path("M16,-9 Q24,-14 32,-11", "none", SHINE, 3)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def ball(cx, cy, r, sw=4.0):
    return [circle(cx, cy, r, BALL, OUTLINE, sw),
            path(f"M{f(cx - r * 0.92)},{f(cy + r * 0.2)} Q{f(cx)},{f(cy + r * 0.65)} {f(cx + r * 0.92)},{f(cy + r * 0.2)}",
                 "none", BALL_BAND, sw * 0.9),
            path(f"M{f(cx - r * 0.5)},{f(cy - r * 0.35)} Q{f(cx - r * 0.3)},{f(cy - r * 0.62)} {f(cx)},{f(cy - r * 0.62)}",
                 "none", "#d8e4ff", sw * 0.8),
            circle(cx, cy, r, "none", OUTLINE, sw)]


def swoosh(x, y, k):
    return [path(f"M{f(x - 26)},{f(y + 30)} Q{f(x + 10 * k)},{f(y + 12)} {f(x + 6)},{f(y - 30)}", "none", "#fff3a0", 5),
            path(f"M{f(x - 18)},{f(y + 26)} Q{f(x + 6 * k)},{f(y + 10)} {f(x + 2)},{f(y - 22)}", "none", WHITE, 3)]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": {"ik": (112, 96 - bob)}, "far_arm": (-20, 30),
                           "near_leg": (14, 4), "far_leg": (-12, -4), "squash": 0.97, "lean": 6,
                           "expr": "focus", "near_items": lambda h, a, b=bob: paddle(h[0], h[1], -60 + 3 * b)}))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}

    swing = [
        frame({"near_arm": {"ik": (70, 100)}, "far_arm": (40, 40), "lean": -6, "expr": "focus",
               "near_leg": (20, 0), "far_leg": (-18, -6), "near_items": lambda h, a: paddle(h[0], h[1], 160)}),
        frame({"near_arm": {"ik": (124, 80)}, "far_arm": (-30, 20), "lean": 10, "expr": "grin", "dx": 3,
               "near_leg": (28, 4), "far_leg": (-24, -8), "near_items": lambda h, a: paddle(h[0], h[1], -80),
               "fx_back": swoosh(128, 80, 1)}),
        frame({"near_arm": {"ik": (118, 60), "bend": -1}, "far_arm": (-20, 30), "lean": 8, "expr": "grin", "dx": 2,
               "near_leg": (22, 4), "far_leg": (-20, -6), "near_items": lambda h, a: paddle(h[0], h[1], -130)}),
    ]
    anims["swing"] = {"frames": swing, "speed": 16.0, "loop": False}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def images():
    """The ball: radius 14 px in the arena, drawn at twice that."""
    return {"assets/actors/spinzo/ping_pong_ball": document(64, 64, ball(32, 32, 28, 4))}
