"""woofrel: the small laser dog. Dominant colour: cyan battery vest.

Seen from above, facing down: its laser kit turns the picture so that the mouth,
at the bottom (the picture's +y side, 52 px below the centre in the arena),
points at the target. The canvas is 224 x 224 and shows at half size.
"""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, star,
                 document, f)

ID = "woofrel"
FUR = "#fff6e6"
FUR_SHADE = "#f0dcc0"
CYAN = "#2fd0e8"
CYAN_DARK = "#178fb0"
CELL_OFF = "#1d5a70"
CELL_ON = "#b8fbff"
PINK = "#ff9bb0"
C = 112.0
MOUTH_Y = 214.0   # the mouth: about 52 px below the centre at half size


def woofrel(pose):
    p = {"charge": 0, "tail": 0.0, "breath": 1.0, "ears": 0.0, "mouth": 0.0, "eyes": "normal",
         "bristle": False, "sparks": 0, "flicker": 0, "dx": 0.0, "dy": 0.0, "rot": 0.0, "flat": 1.0,
         "fx": []}
    p.update(pose)
    items = []
    # tail, curled, at the back (top)
    t = p["tail"]
    tail = [ellipse(C, 38, 13, 20, FUR), path(f"M{f(C - 4)},{f(30)} Q{f(C + 6)},{f(24)} {f(C + 4)},{f(40)}", "none", FUR_SHADE, 4)]
    items.append(group(tail, f"rotate({f(t)} {f(C)} 58)"))
    # paws at the four corners
    for x, y in ((C - 40, 66), (C + 40, 66), (C - 44, 132), (C + 44, 132)):
        items.append(ellipse(x, y, 12, 10, FUR))
        items.append(line([(x - 4, y + 4), (x - 4, y + 8)], OUTLINE, 2))
        items.append(line([(x + 4, y + 4), (x + 4, y + 8)], OUTLINE, 2))
    # body and vest
    b = p["breath"]
    items.append(ellipse(C, 98, 44 * b, 48, FUR))
    if p["bristle"]:
        for k in range(6):
            a = math.radians(200 + k * 28)
            x, y = C + 42 * math.cos(a), 96 + 46 * math.sin(a)
            items.append(poly([(x - 6, y), (x + 8 * math.cos(a), y + 10 * math.sin(a)), (x + 6, y)], FUR, OUTLINE, 3))
    items.append(path(f"M{f(C - 30 * b)},{f(70)} Q{f(C)},{f(52)} {f(C + 30 * b)},{f(70)} L{f(C + 32 * b)},{f(124)} "
                      f"Q{f(C)},{f(136)} {f(C - 32 * b)},{f(124)} Z", CYAN))
    items.append(path(f"M{f(C - 22)},{f(66)} Q{f(C - 6)},{f(58)} {f(C + 8)},{f(60)}", "none", SHINE, 4))
    # five battery cells along the spine: they light up with the charge
    for k in range(5):
        y = 118 - k * 11
        lit = k < p["charge"]
        colour = CELL_ON if lit else CELL_OFF
        items.append(rect(C - 12, y - 4, 24, 8, colour, rx=2.5, sw=2.5))
        if lit and p["flicker"] and k == p["charge"] - 1:
            items.append(rect(C - 9, y - 2, 18, 4, WHITE, rx=1.5, stroke=None, sw=0))
    # head at the bottom
    hy = 168
    ea = p["ears"]
    for s in (-1, 1):
        ear = [(C + s * 14, hy - 26), (C + s * (44 + ea), hy - 44 - ea * 0.6), (C + s * 35, hy - 6)]
        items.append(poly(ear, FUR))
        inner = [(C + s * 21, hy - 24), (C + s * (38 + ea * 0.9), hy - 37 - ea * 0.5), (C + s * 33, hy - 12)]
        items.append(poly(inner, CYAN, None, 0))
    items.append(circle(C, hy, 35, FUR))
    items.append(ellipse(C - 20, hy + 10, 6, 4, "#ff7b8a80", None, 0))
    items.append(ellipse(C + 20, hy + 10, 6, 4, "#ff7b8a80", None, 0))
    # goggles strap and lenses
    items.append(path(f"M{f(C - 32)},{f(hy - 8)} Q{f(C)},{f(hy - 14)} {f(C + 32)},{f(hy - 8)}", "none", OUTLINE, 9))
    items.append(path(f"M{f(C - 32)},{f(hy - 8)} Q{f(C)},{f(hy - 14)} {f(C + 32)},{f(hy - 8)}", "none", CYAN_DARK, 4))
    e = p["eyes"]
    for s in (-1, 1):
        ex, ey = C + s * 13, hy - 2
        items.append(circle(ex, ey, 11, CYAN_DARK, OUTLINE, 4))
        if e == "dead":
            items.append(line([(ex - 5, ey - 5), (ex + 5, ey + 5)], OUTLINE, 3.5))
            items.append(line([(ex - 5, ey + 5), (ex + 5, ey - 5)], OUTLINE, 3.5))
        elif e == "glow":
            glow = CELL_ON if not p["flicker"] else WHITE
            items.append(circle(ex, ey, 8, glow, None, 0))
            items.append(line([(ex - s * 9, ey - 12), (ex + s * 5, ey - 8)], OUTLINE, 4))
        else:
            items.append(circle(ex, ey + 1, 7.5, WHITE, None, 0))
            items.append(circle(ex, ey + 2.5, 4.5, OUTLINE, None, 0))
            items.append(circle(ex + 1.5, ey + 0.5, 1.6, WHITE, None, 0))
    # snout pointing down, mouth at the tip
    m = p["mouth"]
    items.append(ellipse(C, hy + 30, 18, 16, FUR))
    if m > 0:
        items.append(ellipse(C, hy + 44, 8 + 6 * m, 4 + 8 * m, "#3a0f2a", OUTLINE, 3.5))
        items.append(ellipse(C, hy + 45, 4 + 5 * m, 2 + 6 * m, CELL_ON if m > 0.3 else PINK, None, 0))
    else:
        items.append(path(f"M{f(C - 9)},{f(hy + 40)} Q{f(C - 4)},{f(hy + 45)} {f(C)},{f(hy + 40)} "
                          f"Q{f(C + 4)},{f(hy + 45)} {f(C + 9)},{f(hy + 40)}", "none", OUTLINE, 3))
        if e == "dead":
            items.append(ellipse(C + 4, hy + 48, 5, 7, PINK, OUTLINE, 2.5))
    items.append(ellipse(C, hy + 28, 7.5, 5.5, OUTLINE, None, 0))     # nose
    items.append(circle(C - 2, hy + 26, 1.7, WHITE, None, 0))
    for k in range(p["sparks"]):
        a = math.radians(k * 360 / max(1, p["sparks"]) + 20 * p["flicker"])
        x, y = C + 52 * math.cos(a), 110 + 60 * math.sin(a)
        items.append(poly(star(x, y, 7, 2.5, 4, 20 * k), CELL_ON, OUTLINE, 2))
    body = group(items + p["fx"], f"translate({f(p['dx'])} {f(p['dy'])}) rotate({f(p['rot'])} {f(C)} {f(C)}) "
                                  f"translate({f(C)} {f(C)}) scale(1 {f(p['flat'])}) translate({f(-C)} {f(-C)})")
    # a small dog: drawn at 0.8 about the mouth, which stays where the kit puts it
    return [group([ellipse(C, C + 6, 56, 62, "#1b153022", None, 0), body],
                  f"translate({f(C)} {f(MOUTH_Y)}) scale(0.8) translate({f(-C)} {f(-MOUTH_Y)})")]


def frame(pose):
    return document(224, 224, woofrel(pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(frame({"tail": [-10, 0, 10, 0][i], "breath": [1.0, 1.02, 1.04, 1.02][i],
                           "ears": [0, 1, 2, 1][i]}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}
    for stage in range(1, 6):
        frames = []
        for k in range(2):
            frames.append(frame({"charge": stage, "flicker": k, "mouth": 0.12 + 0.2 * (stage - 1),
                                 "eyes": "glow" if stage >= 2 else "normal", "ears": 2 + stage * 2 + k,
                                 "bristle": stage >= 4, "sparks": 0 if stage < 3 else stage + 1,
                                 "tail": 6 * (k * 2 - 1), "dx": (k * 2 - 1) * (stage - 1) * 0.6}))
        anims[f"charge_{stage:02d}"] = {"frames": frames, "speed": 10.0, "loop": True}
    death = []
    seq = [{"eyes": "dead", "mouth": 0.4, "rot": 20, "charge": 2},
           {"eyes": "dead", "rot": 60, "flat": 0.95},
           {"eyes": "dead", "rot": 100, "flat": 0.9},
           {"eyes": "dead", "rot": 120, "flat": 0.86, "tail": 20},
           {"eyes": "dead", "rot": 120, "flat": 0.84, "tail": 26}]
    for i, pose in enumerate(seq):
        items = woofrel(pose)
        if i >= 3:
            items += [circle(72 + k * 16, 44 - (k % 2) * 8 - i * 2, 7 - k, "#d9dde6", OUTLINE, 2.5) for k in range(3)]
        death.append(document(224, 224, items))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def images():
    return {}
