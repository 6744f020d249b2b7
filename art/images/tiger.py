"""tiger: the big striped cat that roars, claws and bites. Dominant colour: white fur.

Side view, facing right, on all fours, drawn on the same frame as the other
cats but heavier: bold dark stripes over the back and tail, a white muzzle and
round ears. Its poses: a roar with the jaws wide, a raised claw, a low crouch
before the pounce and a stretched leap. The claw mark and the two rows of
teeth are pictures of their own; the teeth are drawn large because the kit
scales them to the victim's size.
"""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, limb, star, burst,
                 document, shade, f)

ID = "tiger"
FUR = "#eef2f7"
FUR_DARK = "#b3bdcc"
STRIPE = "#1b1530"
CREAM = "#fff6e4"
EYE = "#4fc3ff"
GROUND = 140.0


def cat(pose):
    """Pose keys: dy, dx, tilt, legs (front, back), tail, mouth, eyes, arch, paw (front paw raised), rot, fx."""
    p = {"dx": 0.0, "dy": 0.0, "tilt": 0.0, "legs": (0.0, 0.0), "tail": 0.0, "mouth": "closed", "eyes": "normal",
         "arch": 0.0, "paw": None, "rot": 0.0, "fx_back": [], "fx_front": [], "ears": 0.0}
    p.update(pose)
    bx, by = 72.0, 104.0 - p["arch"]
    items = []
    fl, bl = p["legs"]

    def leg(x, swing, colour):
        top = (x, by + 8)
        a = math.radians(swing)
        foot = (x + 18 * math.sin(a), 136 + 2 * math.cos(a) - 2)
        return [limb([top, foot], 13, colour), ellipse(foot[0] + 3, foot[1] + 1, 9, 5.5, CREAM)]

    body = []
    # tail: long, curling up, striped
    t = p["tail"]
    tail = f"M{f(bx - 34)},{f(by - 4)} Q{f(bx - 66)},{f(by - 14 - t)} {f(bx - 52 + t * 0.4)},{f(by - 54 - t)}"
    body.append(path(tail, "none", OUTLINE, 15))
    body.append(path(tail, "none", FUR, 8))
    for k in range(3):
        yy = by - 18 - k * 12 - t * (0.3 + 0.2 * k)
        body.append(line([(bx - 62 + k * 3 + t * 0.1, yy), (bx - 50 + k * 2, yy)], STRIPE, 4))
    body += leg(bx - 22, -bl, FUR_DARK)
    body += leg(bx + 26, fl, FUR_DARK)
    # torso, arched by the pose
    body.append(path(f"M{f(bx - 38)},{f(by + 4)} Q{f(bx - 36)},{f(by - 24 - p['arch'])} {f(bx + 4)},{f(by - 24 - p['arch'])} "
                     f"Q{f(bx + 40)},{f(by - 24)} {f(bx + 40)},{f(by + 2)} Q{f(bx + 30)},{f(by + 22)} {f(bx)},{f(by + 20)} "
                     f"Q{f(bx - 36)},{f(by + 22)} {f(bx - 38)},{f(by + 4)} Z", FUR))
    body.append(ellipse(bx + 8, by + 12, 22, 8, CREAM, None, 0))
    for k in range(5):   # bold back stripes
        x = bx - 28 + k * 13
        body.append(line([(x, by - 20 - p["arch"] * 0.8), (x + 5, by - 4)], STRIPE, 5))
    body.append(path(f"M{f(bx - 24)},{f(by - 16)} Q{f(bx - 6)},{f(by - 28)} {f(bx + 14)},{f(by - 22)}", "none", SHINE, 3.5))
    body += leg(bx - 14, -bl * 0.8 + 4, FUR)
    if p["paw"] is None:
        body += leg(bx + 34, fl * 0.9 - 4, FUR)
    body += head(p, bx + 46, by - 26)
    if p["paw"] is not None:
        px, py = p["paw"]
        body.append(limb([(bx + 30, by), (px, py)], 13, FUR))
        body.append(circle(px, py, 8, CREAM))
        for k in (-1, 0, 1):   # bared claws
            body.append(poly([(px + 5, py + k * 5 - 2), (px + 15, py + k * 6), (px + 5, py + k * 5 + 2)], WHITE, OUTLINE, 2))
    whole = group(p["fx_back"] + body + p["fx_front"],
                  f"translate({f(p['dx'])} {f(p['dy'])}) rotate({f(p['tilt'])} {f(bx)} {f(by + 30)}) "
                  f"rotate({f(p['rot'])} 80 100)")
    return [ellipse(80, GROUND + 3, 46, 6, "#1b153033", None, 0), whole]


def head(p, hx, hy):
    out = []
    ea = p["ears"]
    for s, colour in ((-1, FUR_DARK), (1, FUR)):
        ex = hx + s * 11
        out.append(circle(ex - ea * s, hy - 22 + abs(ea), 10, colour))
        out.append(circle(ex - ea * s, hy - 21 + abs(ea), 5, CREAM, None, 0))
    out.append(circle(hx, hy, 25, FUR))
    out.append(ellipse(hx + 12, hy + 9, 13, 9, CREAM, None, 0))
    for k in (-7, 0, 7):   # forehead stripes
        out.append(line([(hx + 6 + k, hy - 24), (hx + 8 + k * 0.6, hy - 14)], STRIPE, 3.5))
    out.append(poly([(hx + 15, hy + 3), (hx + 23, hy + 3), (hx + 19, hy + 8)], "#3a2320", OUTLINE, 2))   # nose
    for k in (-1, 1):   # whiskers
        out.append(line([(hx + 24, hy + 8 + k * 3), (hx + 42, hy + 6 + k * 8)], OUTLINE, 1.8))
    m = p["mouth"]
    if m == "roar":
        out.append(path(f"M{f(hx + 8)},{f(hy + 8)} Q{f(hx + 22)},{f(hy + 36)} {f(hx + 34)},{f(hy + 8)} Z", "#7a1f2b", OUTLINE, 2.5))
        for tx in (12, 28):
            out.append(poly([(hx + tx - 2, hy + 9), (hx + tx, hy + 17), (hx + tx + 2, hy + 9)], WHITE, OUTLINE, 1.5))
    elif m == "hiss":
        out.append(path(f"M{f(hx + 10)},{f(hy + 11)} Q{f(hx + 19)},{f(hy + 24)} {f(hx + 28)},{f(hy + 11)} Z", "#7a1f2b", OUTLINE, 2.5))
        out.append(poly([(hx + 13, hy + 11), (hx + 15, hy + 17), (hx + 17, hy + 11)], WHITE, OUTLINE, 1.5))
        out.append(poly([(hx + 22, hy + 11), (hx + 24, hy + 17), (hx + 26, hy + 11)], WHITE, OUTLINE, 1.5))
    elif m == "dead":
        out.append(path(f"M{f(hx + 12)},{f(hy + 14)} Q{f(hx + 19)},{f(hy + 10)} {f(hx + 26)},{f(hy + 14)}", "none", OUTLINE, 2.5))
    else:
        out.append(path(f"M{f(hx + 12)},{f(hy + 11)} Q{f(hx + 15)},{f(hy + 15)} {f(hx + 19)},{f(hy + 11)} "
                        f"Q{f(hx + 23)},{f(hy + 15)} {f(hx + 26)},{f(hy + 11)}", "none", OUTLINE, 2.5))
    e = p["eyes"]
    for dx in (2, 16):
        ex, ey = hx + dx, hy - 4
        if e == "dead":
            out.append(line([(ex - 4, ey - 4), (ex + 4, ey + 4)], OUTLINE, 3))
            out.append(line([(ex - 4, ey + 4), (ex + 4, ey - 4)], OUTLINE, 3))
        elif e == "closed":
            out.append(path(f"M{f(ex - 5)},{f(ey)} Q{f(ex)},{f(ey - 5)} {f(ex + 5)},{f(ey)}", "none", OUTLINE, 3))
        else:
            out.append(ellipse(ex, ey, 5.5, 7, EYE, OUTLINE, 2.5))
            out.append(ellipse(ex + 1, ey, 1.6 if e == "angry" else 2.4, 5, OUTLINE, None, 0))
            out.append(circle(ex + 2, ey - 3, 1.2, WHITE, None, 0))
            if e == "angry":
                out.append(line([(ex - 6, ey - 11), (ex + 5, ey - 7)], OUTLINE, 3.5))
    return out


def scratch(x, y, k, colour="#fff3a0"):
    return [path(f"M{f(x - 8 + i * 9)},{f(y - 18 * k)} L{f(x + 4 + i * 9)},{f(y + 18 * k)}", "none", colour, 4)
            for i in range(3)]


def frame(pose):
    return document(160, 160, cat(pose))


def roar_rings(cx, cy, k):
    return [path(f"M{f(cx + 8 * k + r)},{f(cy - r * 0.7)} Q{f(cx + 8 * k + r * 1.3)},{f(cy)} {f(cx + 8 * k + r)},{f(cy + r * 0.7)}",
                 "none", "#ffd23a", 4) for r in (12, 22)]


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(frame({"dy": [0, -1, -1, 0][i], "tail": [0, 6, 10, 6][i], "ears": [0, 0, 2, 0][i],
                           "eyes": "closed" if i == 2 else "normal"}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}

    anims["roar"] = {"frames": [
        frame({"arch": 6, "tail": 16, "mouth": "roar", "eyes": "angry", "ears": 3, "tilt": -6}),
        frame({"arch": 8, "tail": 20, "mouth": "roar", "eyes": "angry", "ears": 4, "tilt": -8,
               "fx_front": roar_rings(130, 74, 0)}),
        frame({"arch": 8, "tail": 18, "mouth": "roar", "eyes": "angry", "ears": 4, "tilt": -8,
               "fx_front": roar_rings(130, 74, 1)}),
    ], "speed": 8.0, "loop": True}

    anims["claw"] = {"frames": [
        frame({"arch": 8, "tail": 14, "mouth": "hiss", "eyes": "angry", "ears": 4, "paw": (128, 84), "tilt": -4}),
        frame({"arch": 4, "tail": 18, "mouth": "hiss", "eyes": "angry", "ears": 4, "paw": (140, 96), "dx": 4,
               "fx_front": scratch(128, 100, 1)}),
        frame({"arch": 6, "tail": 16, "mouth": "hiss", "eyes": "angry", "ears": 4, "paw": (132, 108), "dx": 2}),
    ], "speed": 12.0, "loop": False}

    anims["execute_charge"] = {"frames": [
        frame({"arch": -6, "dy": 8, "tail": 4, "mouth": "hiss", "eyes": "angry", "ears": 5, "legs": (-16, 16)}),
        frame({"arch": -8, "dy": 10, "tail": 8, "mouth": "hiss", "eyes": "angry", "ears": 5, "legs": (-18, 18),
               "dx": -2}),
    ], "speed": 6.0, "loop": True}

    anims["execute_pounce"] = {"frames": [
        frame({"arch": 2, "dy": -10, "tail": -8, "mouth": "roar", "eyes": "angry", "ears": 5, "legs": (40, -40),
               "paw": (150, 70), "tilt": -10}),
        frame({"arch": 0, "dy": -14, "tail": -12, "mouth": "roar", "eyes": "angry", "ears": 5, "legs": (46, -46),
               "paw": (154, 66), "tilt": -12}),
    ], "speed": 10.0, "loop": True}

    death = []
    seq = [
        {"mouth": "hiss", "eyes": "closed", "dy": -4, "fx_front": [poly(burst(128, 50, 12, 6, 8), "#ffe45c", OUTLINE, 3)]},
        {"mouth": "dead", "eyes": "dead", "rot": -35, "dy": -4, "legs": (30, 30)},
        {"mouth": "dead", "eyes": "dead", "rot": -110, "dy": -8, "dx": 6, "legs": (40, 40)},
        {"mouth": "dead", "eyes": "dead", "rot": -180, "dy": 2, "dx": 2, "legs": (20, 20), "tail": -10},
        {"mouth": "dead", "eyes": "dead", "rot": -180, "dy": 4, "dx": 2, "legs": (26, 14), "tail": -14},
    ]
    for i, pose in enumerate(seq):
        items = cat(pose)
        if i >= 3:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                items.append(poly(star(56 + 18 * math.cos(a), 140 + 5 * math.sin(a), 7, 3), "#ffe45c", OUTLINE, 2))
        death.append(document(160, 160, items))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def claw_mark():
    """Three red gashes slanting across; 200 x 200, shown at 0.35 to 0.5 turned along the dash."""
    items = []
    for k in (-1, 0, 1):
        y = 100 + k * 36
        items.append(path(f"M20,{f(y + 22)} Q100,{f(y - 10)} 180,{f(y - 26)} Q100,{f(y + 6)} 20,{f(y + 22)} Z",
                          "#e0141c", OUTLINE, 6))
        items.append(path(f"M50,{f(y + 10)} Q100,{f(y - 4)} 150,{f(y - 14)}", "none", "#ff8a8a", 4))
    return document(200, 200, items)


def teeth(upper):
    """A row of big white fangs on a dark gum band; 400 x 120, the points toward the bite."""
    items = []
    gum_y = 8 if upper else 112
    tip_y = 112 if upper else 8
    items.append(path(f"M10,{gum_y} Q200,{gum_y + (10 if upper else -10)} 390,{gum_y} "
                      f"L390,{gum_y + (20 if upper else -20)} L10,{gum_y + (20 if upper else -20)} Z", "#8a1b2a", OUTLINE, 6))
    for i in range(7):
        x0 = 20 + i * 52
        big = i in (0, 6) if upper else i in (1, 5)
        tip = tip_y if big else (gum_y + tip_y) / 2 + (12 if upper else -12)
        base = gum_y + (18 if upper else -18)
        items.append(poly([(x0, base), (x0 + 26, tip), (x0 + 52, base)], WHITE, OUTLINE, 5))
        items.append(line([(x0 + 14, base + (6 if upper else -6)), (x0 + 22, (base + tip) / 2)], "#e8f0ff", 3))
    return document(400, 120, items)


def images():
    return {"assets/actors/tiger/claw_mark": claw_mark(),
            "assets/actors/tiger/tooth_top": teeth(True),
            "assets/actors/tiger/tooth_bottom": teeth(False)}
