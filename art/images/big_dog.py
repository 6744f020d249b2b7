"""big_dog: the chunky big dog that chews its victims. Dominant colour: orange fur."""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, limb, star,
                 burst, document, shade, f)

ID = "big_dog"
FUR = "#f28a1e"
FUR_DARK = "#c9650c"
CREAM = "#ffe2b8"
COLLAR = "#2f6fe4"
TONGUE = "#ff6b8a"
GROUND = 140.0


def dog(pose):
    """Side view, facing right. Pose keys: dy, dx, tilt, stretch, head (dx, dy, tilt), legs
    (front, back swing in degrees), mouth, eyes, tail, ears, fx_back, fx_front, rot."""
    p = {"dx": 0.0, "dy": 0.0, "tilt": 0.0, "stretch": 1.0, "head": (0.0, 0.0, 0.0), "legs": (0.0, 0.0),
         "mouth": "tongue", "eyes": "normal", "tail": 0.0, "ears": 0.0, "fx_back": [], "fx_front": [],
         "rot": 0.0, "hackles": False, "squash": 1.0}
    p.update(pose)
    bx, by = 64.0, 100.0
    items = []
    fl, bl = p["legs"]

    def leg(x, swing, colour, near):
        top = (x, by + 10)
        a = math.radians(swing)
        foot = (x + 22 * math.sin(a), by + 10 + 26 * math.cos(a))
        out = [limb([top, foot], 17, colour)]
        out.append(ellipse(foot[0] + 4, foot[1] + 2, 11, 6.5, CREAM if near else shade(CREAM, 0.85)))
        return out

    body = []
    body += leg(46, -bl, FUR_DARK, False)
    body += leg(90, fl, FUR_DARK, False)
    # tail
    t = p["tail"]
    body.append(path(f"M{f(bx - 34)},{f(by - 10)} Q{f(bx - 52 - t * 0.2)},{f(by - 26 - t)} {f(bx - 46 - t * 0.3)},{f(by - 40 - t)}",
                     "none", OUTLINE, 16))
    body.append(path(f"M{f(bx - 34)},{f(by - 10)} Q{f(bx - 52 - t * 0.2)},{f(by - 26 - t)} {f(bx - 46 - t * 0.3)},{f(by - 40 - t)}",
                     "none", FUR, 7))
    # torso
    body.append(ellipse(bx, by, 44, 30, FUR))
    body.append(ellipse(bx + 10, by + 14, 28, 12, CREAM, None, 0))
    body.append(path(f"M{f(bx - 30)},{f(by - 16)} Q{f(bx - 8)},{f(by - 30)} {f(bx + 18)},{f(by - 24)}", "none", SHINE, 4))
    if p["hackles"]:
        spikes = [(bx - 30 + k * 12, by - 26 + abs(k - 2) * 2) for k in range(5)]
        for x, y in spikes:
            body.append(poly([(x - 6, y + 6), (x, y - 8), (x + 6, y + 6)], FUR, OUTLINE, 3.5))
    body.append(ellipse(bx, by, 44, 30, "none"))
    body += leg(54, -bl * 0.8 + 6, FUR, True)
    body += leg(98, fl * 0.9 - 4, FUR, True)
    body += head(p)
    inner = group(body, f"translate(78 {f(by)}) scale({f(p['stretch'])} {f(1 / p['stretch'] * p['squash'])}) "
                        f"translate(-78 {f(-by)})")
    whole = group(p["fx_back"] + [inner] + p["fx_front"],
                  f"translate({f(p['dx'])} {f(p['dy'])}) rotate({f(p['tilt'])} {f(bx)} {f(by + 30)}) "
                  f"rotate({f(p['rot'])} 80 100)")
    shadow = ellipse(78, GROUND + 3, 46, 6, "#1b153033", None, 0)
    return [shadow, whole]


def head(p):
    hx0, hy0, htilt = p["head"]
    hx, hy = 106 + hx0, 70 + hy0
    out = []
    # floppy far ear
    ea = p["ears"]
    out.append(path(f"M{f(hx - 14)},{f(hy - 20)} Q{f(hx - 34 - ea)},{f(hy - 14 + ea * 0.2)} {f(hx - 26 - ea)},{f(hy + 10 - ea * 0.6)} "
                    f"Q{f(hx - 16)},{f(hy + 4)} {f(hx - 6)},{f(hy - 14)} Z", FUR_DARK))
    # collar with studs
    out.append(path(f"M{f(hx - 26)},{f(hy + 12)} Q{f(hx - 10)},{f(hy + 34)} {f(hx + 12)},{f(hy + 26)}", "none", OUTLINE, 16))
    out.append(path(f"M{f(hx - 26)},{f(hy + 12)} Q{f(hx - 10)},{f(hy + 34)} {f(hx + 12)},{f(hy + 26)}", "none", COLLAR, 8))
    for k in range(3):
        sx, sy = hx - 20 + k * 12, hy + 22 + (3 if k == 1 else 0)
        out.append(circle(sx, sy, 3, "#e6ecf5", OUTLINE, 2))
    out.append(circle(hx, hy, 27, FUR))
    # jowly muzzle
    mouth = p["mouth"]
    jaw_open = {"open": 10, "roar": 14, "tongue": 4, "teeth": 3, "closed": 0, "chomp": 0, "dead": 6}[mouth]
    if jaw_open:
        out.append(path(f"M{f(hx + 6)},{f(hy + 10)} Q{f(hx + 30)},{f(hy + 14 + jaw_open)} {f(hx + 32)},{f(hy + 8 + jaw_open)} "
                        f"L{f(hx + 10)},{f(hy + 4)} Z", "#7a1f2b"))
        if mouth in ("tongue", "dead", "open"):
            out.append(path(f"M{f(hx + 14)},{f(hy + 10)} Q{f(hx + 26)},{f(hy + 26 + jaw_open)} {f(hx + 30)},{f(hy + 12 + jaw_open * 0.4)} Z",
                            TONGUE, OUTLINE, 3))
    out.append(ellipse(hx + 20, hy + 5, 20, 14, CREAM))
    if mouth in ("teeth", "roar", "chomp"):
        for k in range(4):
            x = hx + 12 + k * 6
            out.append(poly([(x - 3, hy + 12), (x, hy + 20), (x + 3, hy + 12)], WHITE, OUTLINE, 2))
    out.append(path(f"M{f(hx + 18)},{f(hy + 6)} Q{f(hx + 22)},{f(hy + 12)} {f(hx + 30)},{f(hy + 9)}", "none", OUTLINE, 3))
    out.append(ellipse(hx + 37, hy - 1, 7, 5.5, OUTLINE, None, 0))   # nose
    out.append(circle(hx + 35, hy - 3, 1.8, WHITE, None, 0))
    # eyes
    e = p["eyes"]
    ex, ey = hx + 10, hy - 10
    if e == "dead":
        for dx in (0, 13):
            out.append(line([(ex + dx - 4, ey - 4), (ex + dx + 4, ey + 4)], OUTLINE, 3.5))
            out.append(line([(ex + dx - 4, ey + 4), (ex + dx + 4, ey - 4)], OUTLINE, 3.5))
    elif e == "closed":
        out.append(path(f"M{f(ex - 5)},{f(ey)} Q{f(ex)},{f(ey - 6)} {f(ex + 5)},{f(ey)}", "none", OUTLINE, 3.5))
        out.append(path(f"M{f(ex + 9)},{f(ey)} Q{f(ex + 14)},{f(ey - 6)} {f(ex + 19)},{f(ey)}", "none", OUTLINE, 3.5))
    else:
        for dx, r in ((0, 5.5), (14, 6.5)):
            out.append(ellipse(ex + dx, ey, r, r * 1.15, WHITE, OUTLINE, 3))
            out.append(circle(ex + dx + 1.5, ey + 0.5, r * 0.55, OUTLINE, None, 0))
            out.append(circle(ex + dx + 2.5, ey - 1.5, 1.3, WHITE, None, 0))
        if e in ("angry", "focus"):
            out.append(line([(ex - 7, ey - 10), (ex + 5, ey - 5)], OUTLINE, 4.5))
            out.append(line([(ex + 9, ey - 5), (ex + 22, ey - 11)], OUTLINE, 4.5))
        else:
            out.append(line([(ex - 5, ey - 10), (ex + 3, ey - 11)], FUR_DARK, 3.5))
            out.append(line([(ex + 10, ey - 11), (ex + 19, ey - 10)], FUR_DARK, 3.5))
    # near ear
    out.append(path(f"M{f(hx - 6)},{f(hy - 24)} Q{f(hx - 24 - ea)},{f(hy - 22 + ea * 0.3)} {f(hx - 18 - ea)},{f(hy + 2 - ea * 0.8)} "
                    f"Q{f(hx - 6)},{f(hy - 4)} {f(hx + 4)},{f(hy - 20)} Z", FUR_DARK))
    return [group(out, f"rotate({f(htilt)} {f(hx - 10)} {f(hy + 10)})")]


def dust(x, y, k):
    return [circle(x - 10 * k, y - 4 * k, 7 + 2 * k, "#f3e6cf", OUTLINE, 2.5),
            circle(x - 22 * k, y - 10 * k, 5 + k, "#f3e6cf", OUTLINE, 2.5)]


def speed(x, y, n, length):
    return [line([(x, y + (i - 1) * 12), (x - length * (1 - 0.25 * (i % 2)), y + (i - 1) * 12)], OUTLINE, 3.5)
            for i in range(n)]


def frame(pose, w=160, h=160):
    return document(w, h, dog(pose))


def anger_mark(x, y):
    return [path(f"M{f(x - 6)},{f(y - 2)} Q{f(x - 2)},{f(y - 2)} {f(x - 2)},{f(y - 6)} M{f(x + 2)},{f(y - 6)} "
                 f"Q{f(x + 2)},{f(y - 2)} {f(x + 6)},{f(y - 2)} M{f(x + 6)},{f(y + 2)} Q{f(x + 2)},{f(y + 2)} "
                 f"{f(x + 2)},{f(y + 6)} M{f(x - 2)},{f(y + 6)} Q{f(x - 2)},{f(y + 2)} {f(x - 6)},{f(y + 2)}",
                 "none", "#e8423a", 3.5)]


def animations():
    anims = {}
    idle = []
    for i in range(4):
        idle.append(frame({"dy": [0, -1, -2, -1][i], "tail": [0, 8, 14, 8][i], "squash": [1, 1.01, 1.02, 1.01][i],
                           "mouth": "tongue", "head": (0, [0, -1, -2, -1][i], 0)}))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}

    angry = []
    for i in range(3):
        angry.append(frame({"dy": 4, "dx": [-2, 2, 0][i], "mouth": "teeth", "eyes": "angry", "hackles": True,
                            "head": (2, 6, 8), "ears": -6, "tail": -6, "legs": (10, 10),
                            "fx_front": anger_mark(132, 34 + i)}))
    anims["angry"] = {"frames": angry, "speed": 10.0, "loop": True}

    charge = []
    for i in range(3):
        charge.append(frame({"tilt": -8, "dy": 2, "mouth": "teeth", "eyes": "angry", "hackles": True,
                             "legs": (20, -25 - 8 * (i % 2)), "head": (2, 6, 6), "ears": -8,
                             "fx_back": dust(46, 136, 1 + 0.3 * i)}))
    anims["charge"] = {"frames": charge, "speed": 10.0, "loop": True}

    dash = []
    for i in range(2):
        dash.append(dash_frame(i))
    anims["dash"] = {"frames": dash, "speed": 12.0, "loop": True}

    death = []
    seq = [
        {"mouth": "open", "eyes": "closed", "dy": -4, "head": (0, -4, -10), "fx_front": [poly(burst(134, 44, 12, 6, 8), "#ffe45c", OUTLINE, 3)]},
        {"mouth": "open", "eyes": "dead", "rot": -35, "dy": -4, "legs": (30, 30)},
        {"mouth": "dead", "eyes": "dead", "rot": -110, "dy": -8, "dx": 6, "legs": (40, 40)},
        {"mouth": "dead", "eyes": "dead", "rot": -180, "dy": 2, "dx": 12, "legs": (20, 20), "tail": -10},
        {"mouth": "dead", "eyes": "dead", "rot": -180, "dy": 4, "dx": 12, "legs": (26, 14), "tail": -14, "squash": 0.95},
    ]
    for i, pose in enumerate(seq):
        items = dog(pose)
        if i >= 3:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                items.append(poly(star(56 + 18 * math.cos(a), 150 + 5 * math.sin(a) - 10, 7, 3), "#ffe45c", OUTLINE, 2))
        death.append(document(160, 160, items))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def dash_frame(i):
    return frame({"stretch": 1.12, "legs": (55, 50) if i == 0 else (35, 30), "mouth": "open", "eyes": "angry",
                  "ears": 14 + 4 * i, "tail": 20, "head": (4, 2, 4), "dy": -4 + 2 * i,
                  "fx_back": speed(28, 92, 3, 26)})


def chew():
    """The dog chomping: shown on top of a chewed fighter."""
    p = {"mouth": "chomp", "eyes": "angry", "head": (0, 0, 0), "ears": -4}
    head_items = head(p)
    paws = [ellipse(46, 126, 16, 10, CREAM), ellipse(114, 130, 16, 10, CREAM)]
    marks = [line([(130, 40 + k * 12), (150, 34 + k * 14)], OUTLINE, 4) for k in range(3)]
    marks += [line([(30, 40 + k * 12), (12, 34 + k * 14)], OUTLINE, 4) for k in range(3)]
    return document(160, 160, [group(head_items, "translate(74 74) scale(1.75) translate(-114 -74)")] + paws + marks)


def images():
    return {"assets/actors/big_dog/sprites/chew": chew(),
            "assets/actors/big_dog/sprites/portrait": frame({"mouth": "tongue"}),
            "assets/actors/big_dog/sprites/dash": dash_frame(0)}
