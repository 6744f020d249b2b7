"""The chunky comic humanoid that the human fighters are built on.

A fighter canvas is 160 x 160 px and shows at half size in the arena, so the
body circle of radius 32 px there is 64 px here. Feet stand on y = 146, the
canvas centre (80, 80) is the body's centre. Pictures face right.

Angles follow svg.polar: 0 points down, 90 forward (+x), 180 up.
"""

import math

from svg import (OUTLINE, WHITE, burst, circle, document, ellipse, group, limb, line, path, poly, polar, chain,
                 ik, shade, star, f)

GROUND = 140.0
HIP = (80.0, 112.0)


def eyes(hx, hy, r, expr, look=(1.0, 0.0)):
    """Big cartoon eyes on the forward side of a head of radius r."""
    out = []
    e1 = (hx + 0.22 * r, hy - 0.02 * r)   # far eye
    e2 = (hx + 0.62 * r, hy - 0.02 * r)   # near eye
    ew, eh = 0.17 * r, 0.24 * r
    if expr in ("dead",):
        for (x, y) in (e1, e2):
            d = 0.14 * r
            out.append(line([(x - d, y - d), (x + d, y + d)], OUTLINE, 4))
            out.append(line([(x - d, y + d), (x + d, y - d)], OUTLINE, 4))
        return out
    if expr in ("happy", "grin_closed"):
        for (x, y) in (e1, e2):
            out.append(path(f"M{f(x - ew)},{f(y + 2)} Q{f(x)},{f(y - eh * 1.3)} {f(x + ew)},{f(y + 2)}",
                            "none", OUTLINE, 4.2))
        return out
    if expr in ("hurt", "squeeze"):
        for (x, y), s in ((e1, 1), (e2, -1)):
            out.append(line([(x - ew, y - eh * 0.6), (x + ew * 0.7, y), (x - ew, y + eh * 0.6)]
                            if s < 0 else
                            [(x + ew, y - eh * 0.6), (x - ew * 0.7, y), (x + ew, y + eh * 0.6)],
                            OUTLINE, 4))
        return out
    for (x, y) in (e1, e2):
        out.append(ellipse(x, y, ew, eh, WHITE, OUTLINE, 3.2))
        px, py = x + look[0] * ew * 0.35, y + look[1] * eh * 0.35
        out.append(ellipse(px, py, ew * 0.55, eh * 0.6, OUTLINE, None, 0))
        out.append(circle(px + ew * 0.2, py - eh * 0.25, ew * 0.2, WHITE, None, 0))
    if expr in ("angry", "focus"):
        for (x, y) in (e1, e2):
            out.append(line([(x - ew * 1.2, y - eh * 1.25), (x + ew * 1.1, y - eh * 0.75)], OUTLINE, 5))
    return out


def mouth(mx, my, r, expr):
    if expr in ("grin", "happy"):
        return [path(f"M{f(mx - 0.26 * r)},{f(my - 0.04 * r)} Q{f(mx)},{f(my + 0.34 * r)} "
                     f"{f(mx + 0.24 * r)},{f(my - 0.1 * r)} Z", "#7a1f2b", OUTLINE, 3.4),
                path(f"M{f(mx - 0.2 * r)},{f(my - 0.02 * r)} L{f(mx + 0.19 * r)},{f(my - 0.08 * r)} "
                     f"L{f(mx + 0.15 * r)},{f(my + 0.05 * r)} L{f(mx - 0.16 * r)},{f(my + 0.08 * r)} Z",
                     WHITE, None, 0)]
    if expr in ("angry",):
        return [path(f"M{f(mx - 0.24 * r)},{f(my + 0.04 * r)} L{f(mx + 0.22 * r)},{f(my - 0.04 * r)} "
                     f"L{f(mx + 0.2 * r)},{f(my + 0.12 * r)} L{f(mx - 0.22 * r)},{f(my + 0.16 * r)} Z",
                     WHITE, OUTLINE, 3.2)]
    if expr in ("hurt", "dead", "shout"):
        return [ellipse(mx, my + 0.05 * r, 0.12 * r, 0.15 * r, "#7a1f2b", OUTLINE, 3.2)]
    if expr in ("drink",):
        return [circle(mx, my, 0.08 * r, "#7a1f2b", OUTLINE, 3)]
    if expr in ("focus",):
        return [line([(mx - 0.14 * r, my), (mx + 0.14 * r, my - 0.02 * r)], OUTLINE, 3.6)]
    # plain smirk
    return [path(f"M{f(mx - 0.18 * r)},{f(my)} Q{f(mx)},{f(my + 0.12 * r)} {f(mx + 0.2 * r)},{f(my - 0.08 * r)}",
                 "none", OUTLINE, 3.6)]


def torso_shape(hx, top, bot, w, inset, bulge_y, fill):
    """A shirt-like torso: narrower at the shoulders, rounded out at the sides."""
    return path(f"M{f(hx - w / 2 + inset)},{f(top)} L{f(hx + w / 2 - inset)},{f(top)} "
                f"Q{f(hx + w / 2 + 2)},{f(top + bulge_y)} {f(hx + w / 2)},{f(bot)} "
                f"L{f(hx - w / 2)},{f(bot)} Q{f(hx - w / 2 - 2)},{f(top + bulge_y)} {f(hx - w / 2 + inset)},{f(top)} Z",
                fill)


def humanoid(style, pose):
    """Draw one frame. style: colours and decorations; pose: joint angles."""
    s = style
    p = {"dx": 0.0, "dy": 0.0, "lean": 0.0, "head_tilt": 0.0, "rot": 0.0,
         "near_arm": (20, 10), "far_arm": (-15, -5), "near_leg": (8, 0), "far_leg": (-8, 0),
         "expr": "normal", "near_items": None, "far_items": None, "near_layer": "front",
         "squash": 1.0, "look": (1.0, 0.0), "near_hand": "fist", "far_hand": "fist", "fx_back": None,
         "fx_front": None}
    p.update(pose)
    hx, hy = HIP
    torso_w = s.get("torso_w", 44.0)
    torso_h = s.get("torso_h", 30.0)
    head_r = s.get("head_r", 29.0)
    arm_w = s.get("arm_w", 12.0)
    leg_w = s.get("leg_w", 14.0)
    upper, fore = s.get("arm_len", (18.0, 16.0))
    thigh, shin = s.get("leg_len", (12.0, 11.0))
    skin = s["skin"]

    # legs (not leaned, so the feet stay planted)
    legs = []
    for side, key, colour in ((-1, "far_leg", shade(s["legs"], 0.8)), (1, "near_leg", s["legs"])):
        a1, a2 = p[key]
        hip = (hx + side * torso_w * 0.2, hy)
        j = chain(hip[0], hip[1], (thigh, shin), (a1, a2))
        legs.append(limb(j, leg_w, colour))
        fx, fy = j[-1]
        shoe = s.get("shoes", "#f4f4f4")
        legs.append(path(f"M{f(fx - 7)},{f(fy - 5)} Q{f(fx + 2)},{f(fy - 9)} {f(fx + 13)},{f(fy - 1)} "
                         f"Q{f(fx + 16)},{f(fy + 5)} {f(fx + 9)},{f(fy + 5)} L{f(fx - 7)},{f(fy + 5)} Z",
                         shoe if side > 0 else shade(shoe, 0.85)))
        if s.get("shoe_stripe"):
            legs.append(line([(fx - 5, fy + 2), (fx + 11, fy + 2)], s["shoe_stripe"], 3))

    # upper body, leaned around the hip
    sh_y = hy - torso_h
    neck = (hx + 2, sh_y - 2)
    body = []
    if p["fx_back"]:
        body += p["fx_back"]

    def arm(key, side_shift, colour, items, hand_kind, hand_colour, k):
        sx = hx + side_shift
        spec = p[key]
        if isinstance(spec, dict):   # reach for a point
            a1, a2 = ik(sx, sh_y + 7, upper, fore, spec["ik"][0], spec["ik"][1], spec.get("bend", 1))
        else:
            a1, a2 = spec
        j = chain(sx, sh_y + 7, (upper, fore), (a1, a2))
        out = [limb(j, arm_w, colour)]
        if s.get("sleeve"):
            out.append(limb([j[0], polar(j[0][0], j[0][1], upper * s.get("sleeve_len", 0.8), a1)],
                            arm_w + 3, shade(s["sleeve"], k)))
        if s.get("wristband"):
            out.append(limb([polar(j[1][0], j[1][1], fore * 0.5, a2), polar(j[1][0], j[1][1], fore * 0.72, a2)],
                            arm_w + 1, shade(s["wristband"], k), sw=3))
        if items:
            out += items(j[-1], a2)
        hx2, hy2 = j[-1]
        if hand_kind == "open":
            out.append(ellipse(hx2, hy2, 8.5, 6.5, hand_colour, rot=90 - a2))
        elif hand_kind == "thumb":
            out.append(circle(hx2, hy2, 8, hand_colour))
            out.append(limb([(hx2 + 1, hy2 - 5), (hx2 + 2, hy2 - 16)], 6.5, hand_colour, sw=3.5))
        elif hand_kind != "none":
            out.append(circle(hx2, hy2, s.get("hand_r", 7.5), hand_colour))
        return out

    arm_c = s.get("arm_colour", skin)
    hand_c = s.get("hand", skin)
    far_arm = arm("far_arm", -torso_w * 0.28, shade(arm_c, 0.82), p["far_items"], p["far_hand"],
                  shade(hand_c, 0.82), 0.82)
    near_arm = arm("near_arm", torso_w * 0.22, arm_c, p["near_items"], p["near_hand"], hand_c, 1.0)

    body += far_arm
    if p["near_layer"] == "back":
        body += near_arm
    # torso
    body += s["torso"](hx, sh_y, hy, torso_w)
    # head
    hcx, hcy = neck[0] + 2, neck[1] - head_r + 7
    head = []
    if s.get("head_back"):
        head += s["head_back"](hcx, hcy, head_r, p)
    head.append(circle(hcx, hcy, head_r, skin))
    head.append(ellipse(hcx - head_r * 0.38, hcy + head_r * 0.12, 6, 8, skin, extra=""))  # ear
    head.append(ellipse(hcx - head_r * 0.38, hcy + head_r * 0.12, 2.5, 4, shade(skin, 0.75), None, 0))
    if s.get("cheek", True) and p["expr"] not in ("dead",):
        head.append(ellipse(hcx + head_r * 0.35, hcy + head_r * 0.42, 5.5, 3.5, "#ff7b8a80", None, 0))
    if s.get("face"):
        head += s["face"](hcx, hcy, head_r, p)
    else:
        head += eyes(hcx, hcy, head_r, p["expr"], p["look"])
        head += mouth(hcx + head_r * 0.48, hcy + head_r * 0.5, head_r, p["expr"])
    if s.get("head_front"):
        head += s["head_front"](hcx, hcy, head_r, p)
    if p["near_layer"] == "mid":
        body += near_arm
    body.append(group(head, f"rotate({f(p['head_tilt'])} {f(neck[0])} {f(neck[1])})"))
    if p["near_layer"] == "front":
        body += near_arm
    if p["fx_front"]:
        body += p["fx_front"]

    sq = p["squash"]
    squash = f"translate(0 {f(GROUND)}) scale({f(1 + (1 - sq) * 0.6)} {f(sq)}) translate(0 {f(-GROUND)})"
    whole = group(legs + [group(body, f"rotate({f(p['lean'])} {f(hx)} {f(hy)})")], squash)
    shadow = ellipse(80, GROUND + 3, 34, 6, "#1b153033", None, 0)
    return [shadow, group([whole], f"translate({f(p['dx'])} {f(p['dy'])}) rotate({f(p['rot'])} 80 {f(GROUND)})")]


def impact(cx, cy, r, rot=0.0):
    return [poly(burst(cx, cy, r, r * 0.5, 8, rot, [1, 0.8, 1.1, 0.9]), "#ffe45c", OUTLINE, 3.5),
            poly(burst(cx, cy, r * 0.5, r * 0.25, 8, rot + 10), WHITE, None, 0)]


def death_frames(style, extra_pose=None, shift=1.0):
    """The shared fall of the human fighters: hit, tip over, lie flat, see stars."""
    base = extra_pose or {}
    seq = [
        {"expr": "hurt", "near_arm": (150, 170), "far_arm": (-150, -170), "lean": -12, "dy": -4,
         "fx_front": impact(118, 52, 12)},
        {"expr": "hurt", "near_arm": (160, 120), "far_arm": (-160, -120), "rot": -30, "dx": 10, "near_leg": (40, 20)},
        {"expr": "dead", "near_arm": (170, 150), "far_arm": (-170, -150), "rot": -62, "dx": 30, "dy": -6, "near_leg": (50, 40),
         "far_leg": (30, 20)},
        {"expr": "dead", "near_arm": (175, 170), "far_arm": (-175, -170), "rot": -90, "dy": -12, "dx": 52,
         "near_leg": (20, 20), "far_leg": (0, 0)},
        {"expr": "dead", "near_arm": (175, 170), "far_arm": (-175, -170), "rot": -90, "dy": -11, "dx": 52,
         "near_leg": (10, 10), "far_leg": (0, 0), "squash": 0.97},
    ]
    out = []
    for i, pose in enumerate(seq):
        pose = dict(pose)
        pose["dx"] = pose.get("dx", 0) * shift
        for k, v in base.items():
            pose.setdefault(k, v)
        items = humanoid(style, pose)
        if i >= 3:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                items.append(poly(star(40 + 16 * math.cos(a), 92 + 6 * math.sin(a), 7, 3), "#ffe45c", OUTLINE, 2))
        out.append(document(160, 160, items))
    return out
