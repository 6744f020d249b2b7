"""starveil: the evolving gunner, a scrappy scout in a sand-khaki field tunic under a
night-blue hooded veil sprinkled with gold stars. Every colour of the wheel is
taken, so she stands apart by the starry veil and by the weapon in her hand,
which grows with her stages: a stone, a spear, a cleaver, then a rifle."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star, burst, document, f)
from rig import humanoid, death_frames, torso_shape

ID = "starveil"
# Her look rests on the stage she has reached: the data's default animation is the first stage.
DEFAULT_ANIMATION = "stage_1"

SAND = "#c9a65e"
SAND_DARK = "#8f7236"
VEIL = "#26306e"
VEIL_DARK = "#181f4c"
GOLD = "#ffd23f"
SKIN = "#e8b98e"
STONE = "#9a948a"
STONE_DARK = "#6f6a62"
WOOD = "#a8743a"
WOOD_DARK = "#7a5124"
STEEL = "#c9d2dc"
STEEL_DARK = "#8b96a3"
GUN = "#2b2f3d"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    tunic = torso_shape(hx, top, bot, w, 5, 12, SAND)
    belt = rect(hx - w / 2, bot - 8, w, 6, SAND_DARK, rx=2, sw=3)
    buckle = rect(hx + 2, bot - 9, 8, 8, GOLD, rx=1.5, sw=2.5)
    pocket = rect(hx + 3, top + 8, 11, 9, SAND_DARK, rx=2, sw=2.5)
    pants = rect(hx - w / 2, bot - 4, w, 10, SAND_DARK, rx=3)
    # the veil falls over the shoulders as a short cape
    cape = path(f"M{f(hx - w / 2 - 4)},{f(top + 2)} Q{f(hx)},{f(top - 6)} {f(hx + w / 2 + 2)},{f(top + 2)} "
                f"L{f(hx + w / 2 - 4)},{f(top + 10)} Q{f(hx)},{f(top + 6)} {f(hx - w / 2 - 2)},{f(top + 16)} Z", VEIL)
    stars = [poly(star(hx - 8, top + 4, 3.2, 1.4), GOLD, None, 0), poly(star(hx + 10, top + 2, 2.6, 1.1), GOLD, None, 0)]
    return [pants, tunic, pocket, belt, buckle, cape] + stars


def head_back(hx, hy, r, p):
    # the hood of the veil, a tail flowing behind
    flow = p.get("flow", 0.0)
    hood = path(f"M{f(hx - r * 1.18)},{f(hy + r * 0.5)} Q{f(hx - r * 1.35)},{f(hy - r * 1.05)} {f(hx)},{f(hy - r * 1.22)} "
                f"Q{f(hx + r * 1.2)},{f(hy - r * 1.2)} {f(hx + r * 1.12)},{f(hy - r * 0.1)} "
                f"L{f(hx - r * 0.6)},{f(hy + r * 0.6)} Z", VEIL)
    tail = path(f"M{f(hx - r * 1.0)},{f(hy - r * 0.2)} Q{f(hx - r * 1.9)},{f(hy + r * 0.1 + flow)} "
                f"{f(hx - r * 2.0)},{f(hy + r * 0.9 + flow)} L{f(hx - r * 1.5)},{f(hy + r * 0.7 + flow)} "
                f"Q{f(hx - r * 1.2)},{f(hy + r * 0.4)} {f(hx - r * 0.8)},{f(hy + r * 0.5)} Z", VEIL_DARK)
    return [tail, hood]


def head_front(hx, hy, r, p):
    # the hood's rim frames the face; gold stars shine on it (the mark that reads at 80 px)
    rim = path(f"M{f(hx - r * 0.55)},{f(hy - r * 0.98)} Q{f(hx + r * 0.55)},{f(hy - r * 1.12)} {f(hx + r * 1.08)},{f(hy - r * 0.3)}",
               "none", OUTLINE, 10)
    rim_fill = path(f"M{f(hx - r * 0.55)},{f(hy - r * 0.98)} Q{f(hx + r * 0.55)},{f(hy - r * 1.12)} {f(hx + r * 1.08)},{f(hy - r * 0.3)}",
                    "none", VEIL, 5)
    twinkle = p.get("twinkle", 0)
    out = [rim, rim_fill,
           poly(star(hx - r * 0.4, hy - r * 0.62, 6.5, 2.8, 5, twinkle * 12), GOLD, OUTLINE, 2),
           poly(star(hx - r * 0.95, hy - r * 0.15, 4.5, 2.0, 5, -twinkle * 10), GOLD, OUTLINE, 1.6),
           poly(star(hx + r * 0.2, hy - r * 1.3, 4.0, 1.7), GOLD, OUTLINE, 1.5)]
    if twinkle:
        out.append(circle(hx - r * 0.4, hy - r * 0.62, 1.6, WHITE, None, 0))
    return out


STYLE = {"skin": SKIN, "legs": SAND_DARK, "shoes": "#3a2c22", "shoe_stripe": GOLD, "torso": torso,
         "head_back": head_back, "head_front": head_front, "arm_colour": SAND, "torso_w": 40.0,
         "wristband": VEIL}


# --- the weapons in her hand (drawn about the hand point) -----------------------------------

def stone_in_hand(x, y):
    g = [poly([(-9, -2), (-5, -10), (4, -11), (10, -4), (8, 6), (-2, 9), (-9, 5)], STONE, OUTLINE, 3.5),
         poly([(-4, -6), (2, -8), (5, -4)], SHINE, None, 0),
         line([(0, 2), (5, 5)], STONE_DARK, 2.5)]
    return [group(g, f"translate({f(x)} {f(y - 10)})")]


def spear_in_hand(x, y, tilt=0.0):
    """An upright spear through the fist: a long shaft, a stone-grey leaf tip on top."""
    g = [line([(0, 30), (0, -62)], OUTLINE, 9), line([(0, 30), (0, -62)], WOOD, 4.5),
         line([(0, -48), (0, -44)], WOOD_DARK, 5),
         poly([(0, -86), (6, -70), (3, -60), (-3, -60), (-6, -70)], STEEL, OUTLINE, 3),
         line([(0, -82), (0, -63)], STEEL_DARK, 2)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(tilt)})")]


def cleaver_in_hand(x, y, tilt=0.0):
    """A wide cleaver held blade up and forward of the fist."""
    g = [rect(-4, -8, 8, 18, WOOD, rx=3, sw=3),
         path("M-8,-8 L34,-12 Q40,-12 40,-6 L40,14 Q40,18 34,17 L-8,-6 Z", STEEL, OUTLINE, 3.5),
         line([(0, -4), (36, -8)], STEEL_DARK, 2.5), circle(30, -4, 2.6, STEEL_DARK, OUTLINE, 1.5),
         line([(6, 0), (28, -2)], SHINE, 2)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(tilt)})")]


def rifle_in_hand(x, y, kick=0.0, flash=0.0):
    """A compact rifle held at the hip: stock, body, curved clip and barrel, pointing forward."""
    g = [path("M-30,-4 L-10,-6 L-10,4 L-28,8 Z", WOOD, OUTLINE, 3),
         rect(-12, -8, 30, 11, GUN, rx=2, sw=3.5),
         path("M2,3 Q4,14 -2,22 L6,24 Q12,14 10,3 Z", GUN, OUTLINE, 3),
         rect(16, -6, 26, 5, GUN, rx=1.5, sw=3),
         rect(-2, -4, 10, 6, WOOD, rx=2, sw=2.5),
         line([(-6, -5), (12, -5)], "#6a7088", 2)]
    if flash:
        g.insert(0, poly(burst(48, -4, 12 * flash, 5 * flash, 7, 5, [1, 0.7, 1.2]), GOLD, OUTLINE, 3))
        g.insert(1, poly(burst(48, -4, 6 * flash, 3 * flash, 7, 25), WHITE, None, 0))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(-kick)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    bob = [0, -1, -2, -1]
    # stage 1: a stone weighed in the hand, tossed up a little and caught
    anims["stage_1"] = {"frames": [frame({"dy": bob[i], "near_arm": {"ik": (120, 100 + bob[i] - [0, 2, 4, 2][i])},
                                           "far_arm": (-15, -5), "near_items": lambda h, a: stone_in_hand(h[0], h[1]),
                                           "expr": "grin" if i == 2 else "normal", "flow": [0, 2, 3, 2][i],
                                           "twinkle": 1 if i == 2 else 0})
                                    for i in range(4)],
                        "speed": 7.0, "loop": True}
    # stage 2: the spear held upright beside her
    anims["stage_2"] = {"frames": [frame({"dy": bob[i], "near_arm": {"ik": (116, 100 + bob[i])}, "far_arm": (-15, -5),
                                           "near_items": lambda h, a: spear_in_hand(h[0], h[1], 8),
                                           "expr": "focus", "flow": [0, 2, 3, 2][i], "twinkle": 1 if i == 2 else 0})
                                    for i in range(4)],
                        "speed": 7.0, "loop": True}
    # stage 3: the cleaver raised at the ready
    anims["stage_3"] = {"frames": [frame({"dy": bob[i], "near_arm": {"ik": (118, 84 + bob[i]), "bend": -1},
                                           "far_arm": (-20, -10),
                                           "near_items": lambda h, a: cleaver_in_hand(h[0], h[1], -30),
                                           "expr": "angry" if i == 2 else "focus", "flow": [0, 2, 3, 2][i],
                                           "twinkle": 1 if i == 2 else 0})
                                    for i in range(4)],
                        "speed": 7.0, "loop": True}
    # stage 4: the rifle at the hip, the muzzle flashing now and then
    # (a shot kicks the rifle back, so its flash stays on the canvas)
    kick = [0, 14, 0, 0]
    anims["stage_4"] = {"frames": [frame({"dy": bob[i], "near_arm": {"ik": (112 - kick[i], 100 + bob[i])},
                                           "far_arm": {"ik": (124 - kick[i], 98 + bob[i])},
                                           "near_items": lambda h, a, i=i: rifle_in_hand(h[0] + 2, h[1] - 2,
                                                                                         2 if i == 1 else 0,
                                                                                         0.7 if i == 1 else 0.0),
                                           "expr": "focus", "flow": [0, 2, 3, 2][i], "twinkle": 1 if i == 2 else 0})
                                    for i in range(4)],
                        "speed": 8.0, "loop": True}
    anims["death"] = {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}
    return anims


# --- the thrown weapons, drawn at the size their hit shapes imply ------------------------------

def stone():
    """219 x 161: a rough grey rock (shown at 0.36: about 79 x 58 px)."""
    sw = 7.0
    items = [poly([(12, 70), (40, 18), (112, 8), (176, 24), (208, 74), (196, 128), (134, 152), (58, 148), (16, 116)],
                  STONE, OUTLINE, sw),
             poly([(60, 40), (112, 26), (150, 38), (118, 52)], SHINE, None, 0),
             line([(96, 96), (138, 112), (160, 100)], STONE_DARK, 7),
             line([(50, 98), (74, 118)], STONE_DARK, 6),
             circle(160, 64, 9, STONE_DARK, None, 0)]
    return document(219, 161, items)


def spear():
    """Drawn 153 x 2159, tip at the top, and stored at a third (51 x 720): shown at
    0.08 of the drawing, about 12 x 173 px, turned along the flight."""
    w, h = 153, 2159
    c = w / 2
    sw = 30.0
    items = [
        # the shaft, bound below the head and at the butt
        rect(c - 30, 470, 60, h - 500, WOOD, rx=30, sw=sw),
        rect(c - 36, 470, 72, 120, WOOD_DARK, rx=16, sw=sw * 0.8),
        rect(c - 36, h - 170, 72, 120, WOOD_DARK, rx=16, sw=sw * 0.8),
        # the leaf-shaped steel head
        path(f"M{f(c)},{f(18)} Q{f(w - 14)},{f(300)} {f(c + 40)},{f(520)} L{f(c - 40)},{f(520)} "
             f"Q{f(14)},{f(300)} {f(c)},{f(18)} Z", STEEL, OUTLINE, sw),
        line([(c, 80), (c, 480)], STEEL_DARK, 16),
        line([(c - 24, 200), (c - 34, 380)], SHINE, 12),
    ]
    return document(w, h, items, size=(51, 720))


def cleaver():
    """Drawn 2275 x 579, a wide cleaver with the handle at the left, and stored at
    a quarter (569 x 145): shown at 0.055 of the drawing, about 125 x 32 px."""
    w, h = 2275, 579
    sw = 45.0
    items = [
        rect(30, 200, 560, 200, WOOD, rx=90, sw=sw),
        circle(190, 300, 34, STEEL_DARK, OUTLINE, sw * 0.5),
        circle(420, 300, 34, STEEL_DARK, OUTLINE, sw * 0.5),
        path(f"M560,40 L{f(w - 120)},40 Q{f(w - 30)},40 {f(w - 30)},160 L{f(w - 30)},{f(h - 40)} "
             f"L560,{f(h - 40)} Z", STEEL, OUTLINE, sw),
        line([(620, h - 90), (w - 80, h - 90)], WHITE, 26),
        circle(w - 260, 150, 60, STEEL_DARK, OUTLINE, sw * 0.5),
        line([(700, 130), (w - 420, 130)], SHINE, 30),
    ]
    return document(w, h, items, size=(569, 145))


def images():
    return {"assets/actors/starveil/projectiles/stone": stone(),
            "assets/actors/starveil/projectiles/spear": spear(),
            "assets/actors/starveil/projectiles/cleaver": cleaver()}
