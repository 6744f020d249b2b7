"""dealer_guy: the card dealer. Dominant colour: a wine-red waistcoat over a white shirt.

His marks are the green eyeshade visor, the black bow tie and the fan of cards
in his near hand. His deck is this game's own design (art/images/cards.py):
white cards with a wine-red frame and a wine-red lattice back with a gold chip.
"""

from svg import OUTLINE, WHITE, SHINE, circle, group, path, poly, rect, document, f, star
from rig import humanoid, death_frames, torso_shape
import cards

ID = "dealer_guy"
WINE = "#9b1f4a"
WINE_DARK = "#6a1232"
SHIRT = "#f4f1ea"
SKIN = "#f0c49c"
HAIR = "#2a2230"
VISOR = "#2fae5a"
GOLD = "#ffc928"

LOOK = {"size": (100, 140), "paper": WHITE, "frame": WINE, "red": "#d6283c", "black": "#1b1530",
        "gold": GOLD, "outline": 4.0, "index_size": 0.24, "font": "Noto Sans CJK SC"}


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 5, 12, SHIRT)
    # the waistcoat: two panels leaving a white V of shirt
    vest_l = path(f"M{f(hx - w / 2 + 4)},{f(top + 1)} L{f(hx - 1)},{f(top + 18)} L{f(hx - 1)},{f(bot)} "
                  f"L{f(hx - w / 2)},{f(bot)} Q{f(hx - w / 2 - 2)},{f(top + 12)} {f(hx - w / 2 + 4)},{f(top + 1)} Z", WINE)
    vest_r = path(f"M{f(hx + w / 2 - 4)},{f(top + 1)} L{f(hx + 1)},{f(top + 18)} L{f(hx + 1)},{f(bot)} "
                  f"L{f(hx + w / 2)},{f(bot)} Q{f(hx + w / 2 + 2)},{f(top + 12)} {f(hx + w / 2 - 4)},{f(top + 1)} Z", WINE)
    buttons = [circle(hx + 4, top + 22 + 6 * i, 1.8, GOLD, OUTLINE, 1.2) for i in range(2)]
    bow = [poly([(hx - 9, top - 1), (hx, top + 3), (hx - 9, top + 7)], OUTLINE, OUTLINE, 1.5),
           poly([(hx + 9, top - 1), (hx, top + 3), (hx + 9, top + 7)], OUTLINE, OUTLINE, 1.5),
           circle(hx, top + 3, 2.5, OUTLINE, None, 0)]
    trousers = rect(hx - w / 2, bot - 4, w, 10, "#2b2d3c", rx=3)
    return [trousers, shirt, vest_l, vest_r] + buttons + bow


def head_back(hx, hy, r, p):
    # slicked-back hair
    return [path(f"M{f(hx - r * 1.02)},{f(hy + r * 0.1)} Q{f(hx - r * 1.1)},{f(hy - r * 1.05)} {f(hx)},{f(hy - r * 1.05)} "
                 f"Q{f(hx + r * 0.85)},{f(hy - r * 1.02)} {f(hx + r * 0.92)},{f(hy - r * 0.5)} "
                 f"L{f(hx - r * 0.5)},{f(hy - r * 0.35)} Z", HAIR)]


def head_front(hx, hy, r, p):
    # the green eyeshade: a band round the head and a translucent brim forward
    band = path(f"M{f(hx - r * 0.98)},{f(hy - r * 0.38)} Q{f(hx)},{f(hy - r * 0.72)} {f(hx + r * 0.94)},{f(hy - r * 0.5)} "
                f"L{f(hx + r * 0.96)},{f(hy - r * 0.3)} Q{f(hx)},{f(hy - r * 0.52)} {f(hx - r * 1.0)},{f(hy - r * 0.16)} Z",
                "#1f7a3e")
    brim = path(f"M{f(hx + r * 0.45)},{f(hy - r * 0.5)} Q{f(hx + r * 1.3)},{f(hy - r * 0.6)} {f(hx + r * 1.55)},{f(hy - r * 0.25)} "
                f"Q{f(hx + r * 1.1)},{f(hy - r * 0.2)} {f(hx + r * 0.6)},{f(hy - r * 0.26)} Z", VISOR + "d0")
    glint = path(f"M{f(hx + r * 0.8)},{f(hy - r * 0.48)} Q{f(hx + r * 1.1)},{f(hy - r * 0.5)} {f(hx + r * 1.3)},{f(hy - r * 0.36)}",
                 "none", SHINE, 2.5)
    return [band, brim, glint]


STYLE = {"skin": SKIN, "legs": "#2b2d3c", "shoes": "#1b1530", "torso": torso, "head_back": head_back,
         "head_front": head_front, "arm_colour": SHIRT, "sleeve": WINE, "sleeve_len": 0.35, "torso_w": 42.0}


def fan(x, y, ang, spread=1.0):
    """Five small cards fanned out in the hand, backs to the viewer but the front one."""
    g = []
    for i in range(5):
        a = (-36 + 18 * i) * spread
        card = [rect(-7, -24, 14, 20, WHITE if i == 4 else WINE, rx=2, sw=2.5)]
        if i == 4:
            card.append(circle(0, -15, 3.2, "#d6283c", None, 0))
        g.append(group(card, f"rotate({f(a)})"))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        spread = [1.0, 1.1, 1.2, 1.1][i]
        idle.append(frame({"dy": bob, "near_arm": {"ik": (118, 100 - bob)}, "far_arm": (-14, 0),
                           "expr": "grin" if i == 2 else "normal",
                           "near_items": lambda h, a, s=spread: fan(h[0] + 2, h[1] - 2, 10, s)}))
    return {"idle": {"frames": idle, "speed": 7.0, "loop": True},
            "death": {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}}


def chip(cx, cy, r):
    """The back's emblem: a gold casino chip with a star."""
    return [circle(cx, cy, r * 0.62, GOLD, OUTLINE, 2.5), circle(cx, cy, r * 0.42, "none", WINE, 2.5),
            poly(star(cx, cy, r * 0.3, r * 0.13), WINE, None, 0)]


def images():
    out = cards.deck(LOOK, "assets/actors/dealer_guy/cards")
    out["assets/actors/dealer_guy/cards/card_back"] = cards.back(LOOK, WINE, WINE_DARK, chip)
    return out
