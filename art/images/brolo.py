"""brolo: the basketball-and-elbow fighter. Dominant colour: purple jersey."""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, group, line, path, poly, rect, limb, star,
                 document, f)
from rig import humanoid, death_frames, impact, torso_shape

ID = "brolo"
PURPLE = "#8a4fe0"
PURPLE_DARK = "#6433b8"
SKIN = "#b9784f"
HAIR = "#2a1a14"
BALL = "#f47b20"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 2
    jersey = torso_shape(hx, top, bot, w, 4, 12, PURPLE)
    trim = path(f"M{f(hx - 8)},{f(top + 1)} Q{f(hx + 3)},{f(top + 13)} {f(hx + 12)},{f(top + 1)}",
                "none", WHITE, 3.5)
    emblem = poly(star(hx + 7, top + 19, 6.5, 3, 5), WHITE, OUTLINE, 2)
    shorts = path(f"M{f(hx - w / 2 - 1)},{f(bot - 4)} L{f(hx + w / 2 + 1)},{f(bot - 4)} "
                  f"L{f(hx + w / 2 + 3)},{f(bot + 9)} L{f(hx - w / 2 - 3)},{f(bot + 9)} Z", PURPLE_DARK)
    stripe = line([(hx + w / 2 - 2, bot - 2), (hx + w / 2 + 1, bot + 7)], WHITE, 3)
    return [shorts, stripe, jersey, trim, emblem]


def head_front(hx, hy, r, p):
    # flat-top hair and a headband: the fighter's silhouette mark
    hair = path(f"M{f(hx - r * 0.95)},{f(hy - r * 0.25)} Q{f(hx - r)},{f(hy - r * 1.15)} {f(hx)},{f(hy - r * 1.12)} "
                f"Q{f(hx + r * 0.9)},{f(hy - r * 1.15)} {f(hx + r * 0.9)},{f(hy - r * 0.5)} "
                f"L{f(hx - r * 0.95)},{f(hy - r * 0.25)} Z", HAIR)
    band = path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.3)} Q{f(hx)},{f(hy - r * 0.72)} {f(hx + r * 0.95)},{f(hy - r * 0.45)} "
                f"L{f(hx + r * 0.98)},{f(hy - r * 0.22)} Q{f(hx)},{f(hy - r * 0.48)} {f(hx - r * 1.0)},{f(hy - r * 0.06)} Z",
                WHITE)
    band_stripe = path(f"M{f(hx - r * 0.99)},{f(hy - r * 0.19)} Q{f(hx)},{f(hy - r * 0.6)} {f(hx + r * 0.97)},{f(hy - r * 0.34)}",
                       "none", PURPLE, 3)
    tails = [limb([(hx - r * 0.95, hy - r * 0.15), (hx - r * 1.3, hy + r * 0.05 + p.get("tail", 0))], 5, WHITE, 3)]
    return tails + [hair, band, band_stripe]


STYLE = {"skin": SKIN, "legs": SKIN, "shoes": WHITE, "shoe_stripe": PURPLE, "wristband": WHITE,
         "torso": torso, "head_front": head_front, "torso_w": 42.0}


def ball(cx, cy, r, spin=0.0, sw=4.0):
    """The basketball: orange with dark seams, spin turns the seams."""
    seams = [
        path(f"M{f(cx - r)},{f(cy)} L{f(cx + r)},{f(cy)}", "none", OUTLINE, sw * 0.7),
        path(f"M{f(cx)},{f(cy - r)} L{f(cx)},{f(cy + r)}", "none", OUTLINE, sw * 0.7),
        path(f"M{f(cx - r * 0.72)},{f(cy - r * 0.7)} Q{f(cx - r * 0.22)},{f(cy)} {f(cx - r * 0.72)},{f(cy + r * 0.7)}",
             "none", OUTLINE, sw * 0.7),
        path(f"M{f(cx + r * 0.72)},{f(cy - r * 0.7)} Q{f(cx + r * 0.22)},{f(cy)} {f(cx + r * 0.72)},{f(cy + r * 0.7)}",
             "none", OUTLINE, sw * 0.7),
    ]
    return [circle(cx, cy, r, BALL, OUTLINE, sw),
            group(seams, f"rotate({f(spin)} {f(cx)} {f(cy)})"),
            path(f"M{f(cx - r * 0.55)},{f(cy - r * 0.3)} Q{f(cx - r * 0.45)},{f(cy - r * 0.62)} {f(cx - r * 0.1)},{f(cy - r * 0.68)}",
                 "none", SHINE, sw * 0.9),
            circle(cx, cy, r, "none", OUTLINE, sw)]


def polar_point(x, y, d, tilt):
    a = math.radians(tilt)
    return (x + d * math.cos(a), y + d * math.sin(a))


def bottle(x, y, tilt):
    """A sports drink, cap at (x, y), body along the tilt angle."""
    g = [rect(5, -9, 24, 18, "#35d0a0", rx=5),
         rect(-1, -5, 8, 10, WHITE, rx=2),
         rect(11, -9, 8, 18, "#ffe45c", sw=2.5)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(tilt)})")]


def speed_lines(x, y, n, length, spread, direction=-1, colour=OUTLINE):
    out = []
    for i in range(n):
        yy = y + (i - (n - 1) / 2) * spread
        ln = length * (0.6 + 0.4 * ((i * 7) % 3) / 2)
        out.append(line([(x, yy), (x + direction * ln, yy)], colour, 3))
    return out


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    # idle: dribbles the ball in front of the feet
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        hand = [(114, 100), (114, 103), (114, 105), (114, 101)][i]
        bx, by = [(117, 112), (118, 121), (119, 129), (118, 120)][i]
        squash = i == 2

        def dribble(h, ang, bx=bx, by=by, squash=squash, i=i):
            if squash:
                return [group(ball(0, 0, 13, 15), f"translate({f(bx)} {f(by + 2)}) scale(1.15 0.85)")]
            return ball(bx, by, 13, 15 + i * 30)
        idle.append(frame({"dy": bob, "near_arm": {"ik": (hand[0], hand[1] - bob)}, "far_arm": (-25, 10),
                           "near_leg": (10, 2), "far_leg": (-8, -2), "expr": "grin", "near_items": dribble,
                           "tail": -bob, "lean": 4, "look": (1.0, 0.6)}))
    anims["idle"] = {"frames": idle, "speed": 8.0, "loop": True}

    # shoot_right: crouch, rise, release, follow-through
    shoot = [
        frame({"squash": 0.9, "near_arm": {"ik": (104, 100)}, "far_arm": {"ik": (112, 92)},
               "near_leg": (30, -20), "far_leg": (10, -35), "lean": 6, "expr": "focus",
               "far_items": lambda h, a: ball(112, 96, 13, 10)}),
        frame({"dy": -8, "near_arm": {"ik": (99, 40), "bend": -1}, "far_arm": {"ik": (112, 38), "bend": -1},
               "near_leg": (10, -5), "far_leg": (-10, -15), "lean": -4, "head_tilt": -6, "expr": "focus",
               "near_layer": "mid", "far_items": lambda h, a: ball(106, 27, 13, 10)}),
        frame({"dy": -10, "near_arm": {"ik": (116, 44), "bend": -1}, "far_arm": (135, 120),
               "near_leg": (5, -2), "far_leg": (-12, -10), "near_hand": "open", "expr": "grin", "lean": -2,
               "near_layer": "mid", "fx_front": ball(136, 32, 13, 30) + speed_lines(120, 42, 3, 12, 7, -1)}),
        frame({"dy": -3, "near_arm": {"ik": (118, 52), "bend": -1}, "far_arm": (40, 60), "near_leg": (8, 2),
               "far_leg": (-8, -2), "near_hand": "open", "expr": "grin", "near_layer": "mid"}),
    ]
    anims["shoot_right"] = {"frames": shoot, "speed": 8.0, "loop": False}

    # elbow: drawn facing left (the picture is mirrored for strikes to the right)
    def mirrored(pose):
        items = humanoid(STYLE, pose)
        return document(160, 160, [group(items, "translate(160 0) scale(-1 1)")])
    elbow = [
        mirrored({"near_arm": (-60, 60), "far_arm": (30, 80), "lean": -10, "expr": "angry", "near_leg": (15, 0),
                  "far_leg": (-18, -5), "head_tilt": -4}),
        mirrored({"near_arm": (100, -95), "far_arm": (-40, 10), "lean": 14, "expr": "angry", "dx": 4,
                  "near_leg": (30, 5), "far_leg": (-25, -10),
                  "fx_back": speed_lines(60, 80, 3, 22, 9, -1),
                  "fx_front": impact(118, 92, 17, 8)}),
        mirrored({"near_arm": (98, -92), "far_arm": (-35, 15), "lean": 10, "expr": "grin", "dx": 3,
                  "near_leg": (25, 5), "far_leg": (-22, -8), "fx_front": impact(117, 92, 11, 30)}),
    ]
    anims["elbow"] = {"frames": elbow, "speed": 10.0, "loop": False}

    # drink: head back, bottle to the mouth, gulping
    drink = []
    for i in range(4):
        tilt = [-32, -38, -34, -40][i]
        gulp = [circle(124 - i, 40 - i * 3, 3 + (i % 2), "#bff5e4", OUTLINE, 2)] if i % 2 else \
               [circle(120, 44, 2.5, "#bff5e4", OUTLINE, 2), circle(128, 36, 3.5, "#bff5e4", OUTLINE, 2)]
        hold = polar_point(99, 69, 14, tilt)
        drink.append(frame({"dy": [0, -1, 0, -1][i], "near_arm": {"ik": hold}, "far_arm": (-10, 40),
                            "near_items": lambda h, a, t=tilt: bottle(99, 69, t),
                            "expr": "happy", "head_tilt": -12, "lean": -6, "fx_front": gulp}))
    anims["drink"] = {"frames": drink, "speed": 6.0, "loop": True}

    # thumbs_up: grin, thumb forward, a glint
    thumbs = []
    for i in range(2):
        glint = [poly(star(126 - i, 34 + i * 2, 9 - i * 3, 3, 4, 45 * i), "#fff6a0", OUTLINE, 2)]
        thumbs.append(frame({"dy": -i, "near_arm": {"ik": (118, 98)}, "far_arm": (-20, 40),
                             "near_hand": "thumb", "expr": "grin", "fx_front": glint, "lean": -2}))
    anims["thumbs_up"] = {"frames": thumbs, "speed": 4.0, "loop": True}

    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def images():
    """Extra pictures: the basketball projectile (radius 24 px in the arena)."""
    return {"assets/actors/brolo/basketball": document(96, 96, ball(48, 48, 44, 0, 6))}
