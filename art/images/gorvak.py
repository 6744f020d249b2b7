"""gorvak: the heavy cyborg gunner. Dominant colour: red armour."""

from svg import (OUTLINE, WHITE, SHINE, circle, ellipse, group, line, path, poly, rect, burst,
                 document, f)
from rig import humanoid, death_frames

ID = "gorvak"
RED = "#e8423a"
RED_DARK = "#b52a25"
STEEL = "#a7b0c2"
STEEL_DARK = "#5b6378"
GUNMETAL = "#3a4052"
VISOR = "#5ff2ff"
WOOD = "#a0643a"
GLOW = "#ff5a3c"


def torso(hx, sh_y, hip_y, w):
    top, bot = sh_y - 2, hip_y + 4
    belly = rect(hx - w / 2 + 4, top + 16, w - 8, bot - top - 14, STEEL_DARK, rx=8)
    ribs = [line([(hx - w / 2 + 9, top + 24 + k * 6), (hx + w / 2 - 9, top + 24 + k * 6)], GUNMETAL, 2.5)
            for k in range(2)]
    chest = path(f"M{f(hx - w / 2)},{f(top + 4)} Q{f(hx)},{f(top - 6)} {f(hx + w / 2)},{f(top + 4)} "
                 f"L{f(hx + w / 2 - 3)},{f(top + 22)} Q{f(hx)},{f(top + 30)} {f(hx - w / 2 + 3)},{f(top + 22)} Z", RED)
    shine = path(f"M{f(hx - w / 2 + 8)},{f(top + 6)} Q{f(hx - 4)},{f(top)} {f(hx + 6)},{f(top + 2)}",
                 "none", SHINE, 3.5)
    core = circle(hx + 8, top + 12, 5, VISOR, OUTLINE, 3)
    belt = rect(hx - w / 2 + 2, bot - 8, w - 4, 9, GUNMETAL, rx=3)
    buckle = rect(hx + 2, bot - 8, 10, 9, "#ffd23f", rx=2, sw=2.5)
    return [belly] + ribs + [belt, buckle, chest, shine, core]


def face(hx, hy, r, p):
    expr = p["expr"]
    out = []
    # steel skull with a red crest, dark jaw grille and a glowing visor slit
    out.append(path(f"M{f(hx - r * 0.7)},{f(hy - r * 0.72)} Q{f(hx)},{f(hy - r * 1.45)} {f(hx + r * 0.7)},{f(hy - r * 0.72)} "
                    f"Q{f(hx)},{f(hy - r * 1.0)} {f(hx - r * 0.7)},{f(hy - r * 0.72)} Z", RED))
    out.append(path(f"M{f(hx - r * 0.2)},{f(hy + r * 0.25)} L{f(hx + r * 1.0)},{f(hy + r * 0.2)} "
                    f"Q{f(hx + r * 0.95)},{f(hy + r * 0.95)} {f(hx + r * 0.1)},{f(hy + r * 0.92)} Z", GUNMETAL))
    for k in range(3):
        x = hx + r * (0.25 + 0.22 * k)
        out.append(line([(x, hy + r * 0.4), (x, hy + r * 0.75)], STEEL, 2.5))
    glow = VISOR if expr != "dead" else STEEL_DARK
    vis_h = r * (0.32 if expr not in ("angry", "focus") else 0.22)
    out.append(rect(hx - r * 0.05, hy - r * 0.35, r * 1.05, vis_h + 2, OUTLINE, rx=4, sw=0))
    out.append(rect(hx + r * 0.02, hy - r * 0.32, r * 0.95, vis_h - 3, glow, rx=3, stroke=None, sw=0))
    if expr == "dead":
        for d in (0.3, 0.7):
            x, y = hx + r * d, hy - r * 0.2
            out.append(line([(x - 4, y - 4), (x + 4, y + 4)], RED, 3))
            out.append(line([(x - 4, y + 4), (x + 4, y - 4)], RED, 3))
    elif p.get("glow", 0) > 0:
        out.append(ellipse(hx + r * 0.65, hy - r * 0.18, r * 0.22, r * 0.1, WHITE, None, 0))
    return out


STYLE = {"skin": STEEL, "legs": STEEL_DARK, "shoes": GUNMETAL, "torso": torso, "face": face,
         "cheek": False, "torso_w": 54.0, "torso_h": 32.0, "head_r": 24.0, "arm_w": 14.0, "leg_w": 17.0,
         "arm_len": (19.0, 18.0), "leg_len": (11.0, 10.0), "sleeve": RED, "sleeve_len": 0.55,
         "hand": GUNMETAL, "hand_r": 8.5}


def shotgun(x, y, ang, pump=0.0, flash=0.0):
    """Pump gun, grip at (x, y), barrel along ang (degrees, 0 = forward)."""
    g = [rect(-14, -4, 16, 10, WOOD, rx=3),                 # stock
         rect(-2, -7, 40, 9, GUNMETAL, rx=2),                # receiver + barrel
         rect(30, -6, 22, 6, GUNMETAL, rx=2),
         rect(12 - pump, 1, 18, 8, WOOD, rx=3),             # pump
         line([(2, -4), (40, -4)], STEEL, 2)]
    if flash > 0:
        g.insert(0, poly(burst(60, -3, 16 * flash, 7 * flash, 7, 10, [1, 0.7, 1.2, 0.9]), "#ffe45c", OUTLINE, 3))
        g.insert(1, poly(burst(60, -3, 8 * flash, 4 * flash, 7, 30), WHITE, None, 0))
    return [group(g, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]


def pod(open_k=0.0, loaded=True, glow=0.0):
    """The rocket pod on the back, drawn behind the head."""
    items = [rect(44, 52 - 12 * open_k, 34, 30, STEEL_DARK, rx=5, sw=4.5)]
    lid = rect(42, 48 - 22 * open_k, 38, 8, RED, rx=3, sw=4)
    for k in range(3):
        x = 50 + k * 10
        y = 56 - 12 * open_k
        if loaded:
            items.append(path(f"M{f(x - 3.5)},{f(y + 8)} L{f(x - 3.5)},{f(y + 2)} Q{f(x)},{f(y - 6)} "
                              f"{f(x + 3.5)},{f(y + 2)} L{f(x + 3.5)},{f(y + 8)} Z", RED if k % 2 == 0 else WHITE,
                              OUTLINE, 2.5))
            if glow:
                items.append(circle(x, y - 2, 2 + glow, "#ffe45c", None, 0))
        else:
            items.append(circle(x, y + 4, 4, OUTLINE, None, 0))
    items.append(lid)
    return items


def smoke(cx, cy, k):
    return [circle(cx + dx, cy - dy * k, r, "#d9dde6", OUTLINE, 2.5)
            for dx, dy, r in ((0, 6, 6), (8, 12, 5), (-6, 16, 4.5))]


def base_pose(**kw):
    p = {"near_arm": {"ik": (104, 102)}, "far_arm": {"ik": (122, 100)}, "near_leg": (12, 4),
         "far_leg": (-12, -4), "expr": "normal"}
    p.update(kw)
    return p


def frame(pose, back=None):
    pose = dict(pose)
    if back is not None:
        pose["fx_back"] = back + (pose.get("fx_back") or [])
    return document(160, 160, humanoid(STYLE, pose))


def animations():
    anims = {}
    idle = []
    for i in range(4):
        bob = [0, -1, -2, -1][i]
        idle.append(frame(base_pose(dy=bob, glow=i % 2,
                                    near_items=lambda h, a: shotgun(h[0], h[1], 14)), pod()))
    anims["idle"] = {"frames": idle, "speed": 6.0, "loop": True}

    def aim(dy=0, ang=0, pump=0.0, flash=0.0, lean=0, extra=None, kick=0):
        gx, gy = 100 - kick, 92 + dy  # a shot kicks the gun back, so its flash stays on the canvas
        pump_hand = (gx + 20 - pump, gy + 8)
        return base_pose(near_arm={"ik": (gx, gy)}, far_arm={"ik": pump_hand}, lean=lean, expr="angry",
                         near_items=lambda h, a: shotgun(h[0], h[1], ang, pump, flash),
                         fx_front=extra)
    shell = [rect(98, 70, 7, 11, "#ffd23f", rx=2, sw=2.5)]
    shoot = [
        frame(aim(flash=0.8, extra=None, kick=17), pod()),
        frame(aim(ang=-14, lean=-8, flash=0.5, kick=5), pod()),
        frame(aim(pump=10, extra=shell), pod()),
        frame(aim(), pod()),
    ]
    anims["shoot"] = {"frames": shoot, "speed": 10.0, "loop": False}

    loaded = []
    for i in range(2):
        loaded.append(frame(base_pose(dy=-i, expr="focus", glow=1,
                                      near_items=lambda h, a: shotgun(h[0], h[1], 20)),
                            pod(1.0, True, glow=1.5 + i)))
    anims["rocket_loaded"] = {"frames": loaded, "speed": 8.0, "loop": True}

    empty = []
    for i in range(2):
        empty.append(frame(base_pose(dy=-i, near_items=lambda h, a: shotgun(h[0], h[1], 20),
                                     fx_front=smoke(62, 30, 1 + 0.4 * i)),
                           pod(1.0, False)))
    anims["rocket_empty"] = {"frames": empty, "speed": 6.0, "loop": True}

    # execution: the arm turns into a hand cannon, muzzle glowing
    execution = []
    for i in range(3):
        g = [0.6, 1.0, 0.8][i]

        def cannon(h, a, g=g):
            x, y = h
            ang = -28
            body = [rect(-8, -11, 36, 22, GUNMETAL, rx=6), rect(22, -8, 14, 16, RED, rx=3),
                    line([(0, -4), (22, -4)], STEEL, 3),
                    circle(38, 0, 5 + 3 * g, GLOW, OUTLINE, 3), circle(38, 0, 2.5 + 2 * g, "#ffe45c", None, 0)]
            return [group(body, f"translate({f(x)} {f(y)}) rotate({f(ang)})")]
        execution.append(frame(base_pose(near_arm={"ik": (116, 64), "bend": -1}, far_arm=(-30, 20),
                                         expr="angry", lean=-4, near_items=cannon,
                                         near_hand="none", glow=1), pod()))
    anims["execution"] = {"frames": execution, "speed": 6.0, "loop": True}

    deaths = death_frames(STYLE, {"near_hand": "fist"}, shift=0.8)
    anims["death"] = {"frames": deaths, "speed": 8.0, "loop": False}
    return anims


def rocket():
    """Nose to the left: the kit turns the picture by the flight angle minus a half turn."""
    body = [poly([(76, 8), (88, 2), (88, 34), (76, 28)], STEEL_DARK, OUTLINE, 3.5),  # fins
            rect(30, 10, 52, 16, WHITE, rx=4, sw=3.5),
            rect(54, 10, 8, 16, RED, sw=3),
            path("M32,10 Q12,12 8,18 Q12,24 32,26 Z", RED, OUTLINE, 3.5),
            line([(76, 14), (38, 14)], SHINE, 2.5)]
    return document(96, 36, body)


def images():
    battle_idle = frame(base_pose(near_items=lambda h, a: shotgun(h[0], h[1], 14)), pod())
    return {"assets/actors/gorvak/rocket": rocket(),
            "assets/actors/gorvak/battle_idle": battle_idle}
