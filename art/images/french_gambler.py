"""french_gambler: the French gambler. Dominant colour: a navy-and-white striped shirt.

His marks are the black beret, the red neckerchief, a thin curled moustache and
a card held up between two fingers. His deck (art/images/cards.py) is cream
paper with a navy frame; his shoe is a brown leather loafer.
"""

from svg import OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, rect, document, f
from rig import humanoid, death_frames, torso_shape
import cards

ID = "french_gambler"
NAVY = "#26348c"
NAVY_DARK = "#18215e"
SKIN = "#f2c8a0"
BERET = "#232032"
SCARF = "#e0393e"
LEATHER = "#8a5230"
LEATHER_DARK = "#5e3419"

LOOK = {"size": (60, 84), "paper": "#fbf3df", "frame": NAVY, "red": "#cf2b3a", "black": "#1b1530",
        "gold": "#ffc928", "outline": 3.0, "index_size": 0.26, "font": "Noto Serif CJK SC"}


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y, hip_y + 3
    shirt = torso_shape(hx, top, bot, w, 5, 12, WHITE)
    stripes = [line([(hx - w / 2 + 1, y), (hx + w / 2 - 1, y)], NAVY, 3.6) for y in range(int(top + 7), int(bot - 2), 7)]
    clip = (f'<clipPath id="shirt"><path d="M{f(hx - w / 2 + 5)},{f(top)} L{f(hx + w / 2 - 5)},{f(top)} '
            f'L{f(hx + w / 2)},{f(bot)} L{f(hx - w / 2)},{f(bot)} Z"/></clipPath>')
    scarf = [path(f"M{f(hx - 10)},{f(top - 1)} Q{f(hx)},{f(top + 7)} {f(hx + 11)},{f(top - 1)} "
                  f"L{f(hx + 9)},{f(top + 4)} Q{f(hx)},{f(top + 11)} {f(hx - 9)},{f(top + 4)} Z", SCARF, OUTLINE, 3),
             path(f"M{f(hx + 4)},{f(top + 5)} L{f(hx + 12)},{f(top + 16)} L{f(hx + 6)},{f(top + 15)} Z", SCARF, OUTLINE, 2.5)]
    trousers = rect(hx - w / 2, bot - 4, w, 10, "#3b3340", rx=3)
    return [trousers, shirt, clip, group(stripes, extra='clip-path="url(#shirt)"'), torso_shape(hx, top, bot, w, 5, 12, "none")] + scarf


def head_front(hx, hy, r, p):
    # the beret: a flat disc tipped to the back, with its little stalk
    beret = ellipse(hx - r * 0.15, hy - r * 0.72, r * 1.02, r * 0.38, BERET, rot=-8)
    stalk = line([(hx - r * 0.1, hy - r * 1.08), (hx - r * 0.02, hy - r * 1.28)], OUTLINE, 4)
    shine = path(f"M{f(hx - r * 0.8)},{f(hy - r * 0.78)} Q{f(hx - r * 0.5)},{f(hy - r * 0.98)} {f(hx - r * 0.1)},{f(hy - r * 0.98)}",
                 "none", "#ffffff50", 3)
    out = [beret, stalk, shine]
    if p["expr"] != "dead":
        mx, my = hx + r * 0.5, hy + r * 0.34
        out.append(path(f"M{f(mx - r * 0.34)},{f(my - r * 0.02)} Q{f(mx - r * 0.2)},{f(my - r * 0.16)} {f(mx)},{f(my - r * 0.08)} "
                        f"Q{f(mx + r * 0.2)},{f(my - r * 0.16)} {f(mx + r * 0.36)},{f(my - r * 0.02)} "
                        f"Q{f(mx + r * 0.46)},{f(my - r * 0.12)} {f(mx + r * 0.42)},{f(my - r * 0.2)}",
                        "none", OUTLINE, 3.2))
    return out


STYLE = {"skin": SKIN, "legs": "#3b3340", "shoes": LEATHER, "torso": torso, "head_front": head_front,
         "arm_colour": WHITE, "sleeve": NAVY, "sleeve_len": 0.5, "torso_w": 42.0}


def held_card(x, y, ang):
    g = [rect(-8, -26, 16, 22, "#fbf3df", rx=2.5, sw=2.5), circle(0, -15, 3.4, "#cf2b3a", None, 0)]
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def frame(pose):
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame({"dy": bob, "near_arm": {"ik": (124, 102 - bob)}, "far_arm": (-10, 6), "lean": -3,
                           "expr": "grin" if i == 2 else "normal",
                           "near_items": lambda h, a, k=i: held_card(h[0] + 1, h[1] - 2, [-8, -4, 0, -4][k])}))
    return {"idle": {"frames": idle, "speed": 7.0, "loop": True},
            "death": {"frames": death_frames(STYLE), "speed": 8.0, "loop": False}}


def shoe():
    """A brown loafer seen from above, toe pointing up (the kit turns it along its flight)."""
    w, h = 128, 224
    sole = path("M64,10 Q112,14 112,84 Q112,150 98,190 Q90,214 64,214 Q38,214 30,190 Q16,150 16,84 Q16,14 64,10 Z",
                "#3a2418", OUTLINE, 6)
    upper = path("M64,22 Q102,26 102,86 Q102,146 90,182 Q84,202 64,202 Q44,202 38,182 Q26,146 26,86 Q26,26 64,22 Z",
                 LEATHER, OUTLINE, 5)
    opening = path("M64,120 Q92,122 90,160 Q88,192 64,194 Q40,192 38,160 Q36,122 64,120 Z", LEATHER_DARK, OUTLINE, 5)
    strap = rect(34, 92, 60, 18, LEATHER_DARK, rx=6, sw=5)
    slot = rect(54, 97, 20, 8, "#2a1a10", rx=3, sw=3)
    stitch = path("M40,60 Q64,36 88,60", "none", "#c98a5a", 3, extra='stroke-dasharray="6 5"')
    glint = path("M46,40 Q58,30 72,32", "none", SHINE, 5)
    return document(w, h, [sole, upper, opening, strap, slot, stitch, glint])


def images():
    out = cards.deck(LOOK, "assets/actors/french_gambler/cards")
    out["assets/actors/french_gambler/shoe"] = shoe()
    return out
