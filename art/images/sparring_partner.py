"""sparring_partner: the padded training dummy on a spring. Dominant colour: green padding.

No rig: a wooden head with a painted face under a padded headguard, a padded
bag with a target on it, two peg arms that point forward, and a coil spring on
a wooden base instead of legs. The spring
bends rather than turns, so a lean curves the coil and keeps the base planted.
"""

import math

from svg import (OUTLINE, WHITE, SHINE, circle, document, ellipse, group, limb, line, path, poly, rect, star,
                 shade, f)
from rig import GROUND, eyes, impact

ID = "sparring_partner"
GREEN = "#3fbf4a"
GREEN_DARK = shade(GREEN, 0.72)
WOOD = "#eec48a"        # the head: light, painted wood
WOOD_DARK = "#b87a44"   # the base and the pegs
STEEL = "#c3ccd8"
TARGET = "#ffe45c"

SPRING_BOTTOM = (80.0, 131.0)   # where the coil sits on the base; the lean turns about it
SPRING_TOP = 112.0


def turn(pt, deg, pivot):
    """pt turned by deg (clockwise on screen, as SVG's rotate) about pivot."""
    a = math.radians(deg)
    x, y = pt[0] - pivot[0], pt[1] - pivot[1]
    return (pivot[0] + x * math.cos(a) - y * math.sin(a), pivot[1] + x * math.sin(a) + y * math.cos(a))


def spring(lean, stretch):
    """The coil, as stacked rings: each ring leans a little more than the one under it."""
    bx, by = SPRING_BOTTOM
    height = (by - SPRING_TOP) * stretch
    out = []
    n = 4
    for i in range(n):
        t = (i + 0.5) / n
        cx, cy = turn((bx, by - height * t), lean * t, SPRING_BOTTOM)
        out.append(ellipse(cx, cy, 13, 3, "none", OUTLINE, 8.5, rot=lean * t))
        out.append(ellipse(cx, cy, 13, 3, "none", STEEL, 3.5, rot=lean * t))
    return out


def base():
    return [rect(47, 130, 66, 10, WOOD_DARK, rx=5),
            line([(55, 133.5), (76, 133.5)], "#ffffff70", 2.5),
            rect(68, 126, 24, 6, shade(WOOD_DARK, 0.8), rx=3, sw=3.5)]


def target(cx, cy, r):
    """The painted target on the belly: the dummy's mark."""
    return [circle(cx, cy, r, WHITE, OUTLINE, 3.5),
            circle(cx, cy, r * 0.62, GREEN, OUTLINE, 2.5),
            circle(cx, cy, r * 0.28, TARGET, OUTLINE, 2.5)]


def arm(x0, y0, x1, y1, peg, mitt):
    return [limb([(x0, y0), (x1, y1)], 7, peg, 4), circle(x1 + 2, y1, 8.5, mitt)]


def face(cx, cy, r, expr):
    """The painted face on the forward side of the head: two dots and a wide smile."""
    if expr == "dead":
        out = eyes(cx, cy, r * 1.15, expr)
    elif expr == "hurt":
        # squeezed shut: > <
        out = []
        d, y = r * 0.16, cy - r * 0.02
        for x, s in ((cx + r * 0.22, 1), (cx + r * 0.68, -1)):
            out.append(line([(x - s * d, y - d), (x + s * d, y), (x - s * d, y + d)], OUTLINE, 4))
    else:
        out = []
        for x in (cx + r * 0.22, cx + r * 0.64):
            out.append(ellipse(x, cy - r * 0.02, r * 0.13, r * 0.2, OUTLINE, None, 0))
            out.append(circle(x + r * 0.04, cy - r * 0.1, r * 0.05, WHITE, None, 0))
        out.append(ellipse(cx + r * 0.1, cy + r * 0.36, 5, 3.2, "#ff7b8a90", None, 0))
        out.append(ellipse(cx + r * 0.86, cy + r * 0.3, 3.5, 3.2, "#ff7b8a90", None, 0))
    mx, my = cx + r * 0.44, cy + r * 0.42
    if expr in ("hurt", "dead"):
        out.append(ellipse(mx + 1, my + 2, 4.5, 5.5, "#7a1f2b", OUTLINE, 3))
    else:
        out.append(path(f"M{f(mx - 10)},{f(my - 2)} Q{f(mx + 1)},{f(my + 10)} {f(mx + 11)},{f(my - 4)}",
                        "none", OUTLINE, 4))
    return out


def head(cx, cy, r, expr):
    """A wooden ball in a padded green headguard with a round ear pad."""
    guard = path(f"M{f(cx - r * 1.06)},{f(cy + r * 0.15)} Q{f(cx - r * 1.12)},{f(cy - r * 1.12)} {f(cx + r * 0.05)},{f(cy - r * 1.1)} "
                 f"Q{f(cx + r * 0.95)},{f(cy - r * 1.05)} {f(cx + r * 0.98)},{f(cy - r * 0.42)} "
                 f"Q{f(cx + r * 0.3)},{f(cy - r * 0.62)} {f(cx - r * 0.35)},{f(cy - r * 0.3)} "
                 f"L{f(cx - r * 0.6)},{f(cy + r * 0.2)} Z", GREEN)
    return [circle(cx, cy, r, WOOD),
            guard,
            path(f"M{f(cx - r * 0.6)},{f(cy - r * 0.7)} Q{f(cx - r * 0.15)},{f(cy - r * 1.0)} {f(cx + r * 0.4)},{f(cy - r * 0.88)}",
                 "none", SHINE, 3.5),
            circle(cx - r * 0.52, cy + r * 0.08, 9, GREEN_DARK),
            circle(cx - r * 0.52, cy + r * 0.08, 3.5, OUTLINE, None, 0)] + face(cx, cy, r, expr)


def body(expr):
    """The padded bag, the pegs and the head, upright, before any lean."""
    top, bot, x0, x1 = 66.0, 110.0, 53.0, 107.0
    bag = path(f"M{f(x0)},{f(top + 18)} Q{f(x0)},{f(top)} {f(x0 + 20)},{f(top)} L{f(x1 - 20)},{f(top)} "
               f"Q{f(x1)},{f(top)} {f(x1)},{f(top + 18)} L{f(x1 + 1)},{f(bot - 12)} Q{f(x1 + 1)},{f(bot)} {f(x1 - 14)},{f(bot)} "
               f"L{f(x0 + 14)},{f(bot)} Q{f(x0 - 1)},{f(bot)} {f(x0 - 1)},{f(bot - 12)} Z", GREEN)
    seams = [path(f"M{f(x0 + 2)},{f(y)} Q{f(80)},{f(y + 5)} {f(x1 - 2)},{f(y)}", "none", GREEN_DARK, 3.5)
             for y in (81.0, 97.0)]
    glint = path(f"M{f(x0 + 7)},{f(top + 20)} Q{f(x0 + 7)},{f(top + 7)} {f(x0 + 19)},{f(top + 6)}", "none", SHINE, 4)
    plate = rect(64, bot - 3, 32, 8, WOOD_DARK, rx=3, sw=3.5)
    out = arm(98, 76, 117, 71, shade(WOOD_DARK, 0.82), GREEN_DARK)          # far peg, behind the bag
    out += [plate, bag] + seams + [glint] + target(87, 89, 10)
    out += arm(100, 88, 121, 90, WOOD_DARK, GREEN)                          # near peg
    out += head(84, 45, 25, expr)
    return out


def dummy(pose):
    """One frame. lean: the spring's bend in degrees (+ forward); rot, pivot, dx, dy: the whole dummy
    tipping over; stretch: the spring's length factor; expr: the painted face."""
    p = {"lean": 0.0, "stretch": 1.0, "rot": 0.0, "pivot": (46.0, GROUND), "dx": 0.0, "dy": 0.0,
         "expr": "normal", "fx_back": [], "fx_front": [], "shadow": 1.0}
    p.update(pose)
    top_shift = (SPRING_BOTTOM[1] - SPRING_TOP) * (p["stretch"] - 1)
    upper_g = group([group(body(p["expr"]), f"translate(0 {f(-top_shift)})")],
                    f"rotate({f(p['lean'])} {f(SPRING_BOTTOM[0])} {f(SPRING_BOTTOM[1])})")
    whole = p["fx_back"] + base() + spring(p["lean"], p["stretch"]) + [upper_g] + p["fx_front"]
    px, py = p["pivot"]
    shadow = ellipse(80, GROUND + 3, 36 * p["shadow"], 6, "#1b153033", None, 0)
    return [shadow, group(whole, f"translate({f(p['dx'])} {f(p['dy'])}) rotate({f(p['rot'])} {f(px)} {f(py)})")]


def swing_marks(lean):
    """Two arcs about the spring on the side the head swung in from."""
    side = -1 if lean > 0 else 1
    px, py = SPRING_BOTTOM
    out = []
    for radius in (92.0, 102.0):
        a0, a1 = math.radians(lean + side * 14), math.radians(lean + side * 26)
        x0, y0 = px + radius * math.sin(a0), py - radius * math.cos(a0)
        x1, y1 = px + radius * math.sin(a1), py - radius * math.cos(a1)
        sweep = 1 if side > 0 else 0
        out.append(path(f"M{f(x0)},{f(y0)} A{f(radius)},{f(radius)} 0 0 {sweep} {f(x1)},{f(y1)}", "none", OUTLINE, 3))
    return out


def animations():
    anims = {}
    # idle: sways on its spring, a quarter swing a frame
    idle = []
    for lean, stretch in ((-6, 1.04), (0, 0.96), (6, 1.04), (0, 0.96)):
        marks = swing_marks(lean) if lean else []
        idle.append(document(160, 160, dummy({"lean": lean, "stretch": stretch, "fx_back": marks})))
    anims["idle"] = {"frames": idle, "speed": 7.0, "loop": True}

    # death: knocked back on the spring, tips over its heel, lies on its back seeing stars
    seq = [
        {"lean": -16, "stretch": 1.15, "expr": "hurt", "fx_front": impact(124, 62, 13)},
        {"lean": -12, "stretch": 1.1, "rot": -28, "expr": "hurt", "dx": 18},
        {"lean": -6, "rot": -62, "expr": "dead", "dx": 62, "shadow": 1.2},
        {"lean": 6, "stretch": 0.95, "rot": -93, "expr": "dead", "dx": 96, "dy": -6, "shadow": 1.5},
        {"lean": 0, "rot": -93, "expr": "dead", "dx": 96, "shadow": 1.5},
    ]
    death = []
    for i, pose in enumerate(seq):
        items = dummy(pose)
        if i >= 3:
            # stars circling over the head
            y = 80 + pose.get("dy", 0)
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                items.append(poly(star(46 + 18 * math.cos(a), y + 5 * math.sin(a), 7, 3), TARGET, OUTLINE, 2))
        death.append(document(160, 160, items))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    return anims


def images():
    return {}
