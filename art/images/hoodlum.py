"""hoodlum: the scooter hoodlum, a skinny youth in a lime tracksuit with his
cap on backwards and a cigarette behind his ear. Every colour of the wheel is
taken, so he stands apart by his shape: the lime scooter with a boom box under
him while he rides, the knife and the glowing cigarette on foot."""

from svg import (OUTLINE, WHITE, circle, document, group, line, path, rect, shade, f)
from rig import humanoid, death_frames, impact, torso_shape, GROUND
import scooter_parts as sp

ID = "hoodlum"
LIME = sp.LIME
LIME_DARK = sp.LIME_DARK
SKIN = "#f2c79c"
HAIR = "#2a2018"
CAP = "#1b1530"
EMBER = "#ff5a1f"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    jacket = torso_shape(hx, top, bot, w, 4, 12, LIME)
    zip_line = line([(hx + 4, top + 3), (hx + 4, bot - 2)], OUTLINE, 3)
    stripe = line([(hx - w / 2 + 3, top + 6), (hx - w / 2 + 3, bot - 4)], WHITE, 4)
    pants = rect(hx - w / 2, bot - 4, w, 10, LIME_DARK, rx=3)
    return [pants, jacket, stripe, zip_line]


def head_back(hx, hy, r, p):
    return [path(f"M{f(hx - r * 1.0)},{f(hy + r * 0.2)} Q{f(hx - r * 1.1)},{f(hy - r * 0.5)} {f(hx - r * 0.5)},{f(hy - r * 0.8)} "
                 f"L{f(hx - r * 0.5)},{f(hy)} Z", HAIR)]


def head_front(hx, hy, r, p):
    # a cap turned backwards: the dome on top, the peak sticking out behind
    cap = [path(f"M{f(hx - r * 0.95)},{f(hy - r * 0.35)} Q{f(hx - r * 0.9)},{f(hy - r * 1.15)} {f(hx)},{f(hy - r * 1.12)} "
                f"Q{f(hx + r * 0.9)},{f(hy - r * 1.1)} {f(hx + r * 0.92)},{f(hy - r * 0.45)} Z", CAP),
           path(f"M{f(hx - r * 0.8)},{f(hy - r * 0.45)} L{f(hx - r * 1.55)},{f(hy - r * 0.3)} "
                f"L{f(hx - r * 0.9)},{f(hy - r * 0.2)} Z", CAP),
           line([(hx - r * 0.2, hy - r * 1.0), (hx + r * 0.3, hy - r * 0.98)], LIME, 4)]
    # the spare cigarette behind his ear
    cig = [line([(hx - r * 0.55, hy - r * 0.12), (hx - r * 0.1, hy - r * 0.3)], WHITE, 5),
           line([(hx - r * 0.1, hy - r * 0.3), (hx - r * 0.0, hy - r * 0.34)], "#e8a04a", 5)]
    return cap + cig


STYLE = {"skin": SKIN, "legs": LIME_DARK, "shoes": WHITE, "shoe_stripe": LIME_DARK, "torso": torso,
         "head_back": head_back, "head_front": head_front, "arm_colour": LIME, "torso_w": 38.0,
         "wristband": WHITE}


def knife(x, y, ang):
    g = [rect(-4, -3.5, 13, 7, "#5a3a22", rx=2.5, sw=3),
         path("M9,-4 L30,-1 L30,1 L9,4 Z", "#dfe6ef", OUTLINE, 3)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def lit_cigarette(x, y, ang, smoke=True):
    g = [rect(0, -2.5, 20, 5, WHITE, rx=1.5, sw=2.5), rect(14, -2.5, 6, 5, "#e8a04a", rx=1.5, sw=2.5),
         circle(0, 0, 3.5, EMBER, OUTLINE, 2)]
    out = [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]
    if smoke:
        out.append(path(f"M{f(x)},{f(y - 6)} Q{f(x - 6)},{f(y - 14)} {f(x)},{f(y - 20)} Q{f(x + 6)},{f(y - 26)} {f(x)},{f(y - 32)}",
                        "none", "#d8d4e0", 3))
    return out


def rider(pose, boom=0.0, tilt=0.0, note_k=None):
    """The hoodlum seated on the scooter; `tilt` lifts the front wheel (a wheelie)."""
    seat = {"dy": -22, "dx": -8, "near_leg": (70, -40), "far_leg": (60, -40),
            "near_arm": {"ik": (118, 84)}, "far_arm": {"ik": (112, 86)}}
    seat.update(pose)
    items = sp.scooter(boom) + humanoid(STYLE, seat)[1:]
    if note_k is not None:
        items += sp.notes(28, 48, note_k)
    return [sp.ground_shadow(), group(items, f"rotate({f(-tilt)} {f(sp.REAR_X)} {f(GROUND)})")]


def frame(items):
    return document(160, 160, items)


def on_foot(pose):
    return frame(humanoid(STYLE, pose))


def animations():
    anims = {}
    riding = [frame(rider({"expr": "grin" if i % 2 else "normal", "dy": -22 - [0, 1, 2, 1][i]},
                          boom=[0, 1.5, 0, 1.5][i], note_k=i)) for i in range(4)]
    anims["idle"] = {"frames": riding, "speed": 7.0, "loop": True}
    anims["riding_idle"] = {"frames": riding, "speed": 7.0, "loop": True}
    anims["wheelie"] = {"frames": [frame(rider({"expr": "angry", "lean": -10 + 2 * i}, boom=1.5 * i, tilt=12 + 2 * i))
                                   for i in range(2)], "speed": 10.0, "loop": True}
    anims["fallen"] = {"frames": [on_foot({"expr": "hurt", "rot": r, "dy": -8, "dx": 40, "near_arm": (150, 170),
                                           "far_arm": (-150, -170), "near_leg": (40, 20), "far_leg": (-30, -10)})
                                  for r in (-70, -90)], "speed": 6.0, "loop": True}
    anims["landed"] = {"frames": [on_foot({"dy": [0, -1][i], "expr": "angry", "near_arm": {"ik": (110, 100)},
                                           "far_arm": (-15, -5), "near_leg": (10, 0), "far_leg": (-10, 0),
                                           "near_items": lambda h, a: knife(h[0], h[1], -40)})
                                  for i in range(2)], "speed": 4.0, "loop": True}
    anims["burning_attack"] = {"frames": [on_foot({"expr": "grin", "lean": 8, "dx": 3, "near_arm": {"ik": (126, 84)},
                                                   "far_arm": (-25, 10), "near_leg": (22, 4), "far_leg": (-16, -4),
                                                   "near_items": lambda h, a: lit_cigarette(h[0] + 4, h[1] - 2, 0)})],
                               "speed": 1.0, "loop": False}
    anims["knife_stab"] = {"frames": [on_foot({"expr": "angry", "lean": 10, "dx": 4, "near_arm": {"ik": (124, 92)},
                                               "far_arm": (-30, 20), "near_leg": (24, 4), "far_leg": (-18, -6),
                                               "near_items": lambda h, a: knife(h[0], h[1], 0),
                                               "fx_front": impact(152, 92, 8)})],
                           "speed": 1.0, "loop": False}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


def images():
    # a cigarette 29 px long in the arena at the kit's default: filter at the right, ember at the left
    cig = [rect(6, 5, 40, 8, WHITE, rx=2, sw=2.5), rect(36, 5, 14, 8, "#e8a04a", rx=2, sw=2.5),
           circle(6, 9, 5, EMBER, OUTLINE, 2.5)]
    return {"assets/actors/hoodlum/cigarette": document(56, 18, cig)}
