"""A tiny SVG writer and the shared drawing style of the whole cast.

Every shape gets the same dark outline and flat fill; limbs are drawn as
thick round-capped strokes laid over a wider outline stroke, which gives the
chunky comic look of the cast without any bezier fiddling.
"""

import math

OUTLINE = "#1b1530"   # the one outline colour of the cast
SW = 5.0              # outline width on a 160 px fighter canvas
WHITE = "#ffffff"
SHINE = "#ffffffb0"   # highlight glints


def f(v):
    """Fixed formatting so the same numbers always give the same bytes."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def _style(fill, stroke, sw, extra):
    s = f'fill="{fill}"'
    if stroke and sw > 0:
        s += f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"'
    if extra:
        s += " " + extra
    return s


def circle(cx, cy, r, fill, stroke=OUTLINE, sw=SW, extra=""):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {_style(fill, stroke, sw, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=OUTLINE, sw=SW, extra="", rot=0.0):
    t = f' transform="rotate({f(rot)} {f(cx)} {f(cy)})"' if rot else ""
    return (f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}"{t} '
            f'{_style(fill, stroke, sw, extra)}/>')


def rect(x, y, w, h, fill, rx=0.0, stroke=OUTLINE, sw=SW, extra=""):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" '
            f'{_style(fill, stroke, sw, extra)}/>')


def poly(points, fill, stroke=OUTLINE, sw=SW, extra=""):
    return f'<polygon points="{pts(points)}" {_style(fill, stroke, sw, extra)}/>'


def path(d, fill, stroke=OUTLINE, sw=SW, extra=""):
    return f'<path d="{d}" {_style(fill, stroke, sw, extra)}/>'


def line(points, color, width, extra=""):
    """An open stroke (no outline of its own)."""
    return (f'<polyline points="{pts(points)}" fill="none" stroke="{color}" stroke-width="{f(width)}" '
            f'stroke-linecap="round" stroke-linejoin="round" {extra}/>')


def limb(points, width, fill, sw=SW):
    """A chunky outlined limb through the given joints."""
    return line(points, OUTLINE, width + 2 * sw) + line(points, fill, width)


def group(items, transform="", extra=""):
    t = f' transform="{transform}"' if transform else ""
    e = f" {extra}" if extra else ""
    return f"<g{t}{e}>" + "".join(items) + "</g>"


def text(x, y, s, size, fill, weight="900", stroke=OUTLINE, sw=0.0, anchor="middle", extra=""):
    st = ""
    if sw > 0:
        st = (f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" '
              f'paint-order="stroke"')
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="Noto Sans CJK SC" font-weight="{weight}" '
            f'font-size="{f(size)}" text-anchor="{anchor}" fill="{fill}"{st} {extra}>{s}</text>')


def document(w, h, items, defs="", size=None):
    """A w x h drawing, rendered at `size` (width, height) pixels when given:
    pictures drawn on a large canvas but shown small are stored small."""
    d = f"<defs>{defs}</defs>" if defs else ""
    pw, ph = size if size else (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw}" height="{ph}" '
            f'viewBox="0 0 {w} {h}">{d}' + "".join(items) + "</svg>\n")


# --- geometry helpers -------------------------------------------------------

def polar(x, y, length, angle_deg):
    """A point `length` away at an angle measured from straight down,
    counter-clockwise towards the facing side (+x): 0 = down, 90 = forward,
    180 = up, -90 = backward."""
    a = math.radians(angle_deg)
    return (x + length * math.sin(a), y + length * math.cos(a))


def chain(x, y, lengths, angles):
    """Joint positions of a limb: each angle is absolute (see polar)."""
    out = [(x, y)]
    for ln, an in zip(lengths, angles):
        x, y = polar(x, y, ln, an)
        out.append((x, y))
    return out


def angle_to(x0, y0, x1, y1):
    """The polar angle (see polar) from one point towards another."""
    return math.degrees(math.atan2(x1 - x0, y1 - y0))


def ik(x, y, l1, l2, tx, ty, bend=1):
    """Two-bone reach from (x, y) towards (tx, ty); returns both angles."""
    d = max(1e-3, min(math.hypot(tx - x, ty - y), l1 + l2 - 0.01))
    base = angle_to(x, y, tx, ty)
    c = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, c))))
    a1 = base + bend * alpha
    ex, ey = polar(x, y, l1, a1)
    return a1, angle_to(ex, ey, tx, ty)


def star(cx, cy, r_out, r_in, n=5, rot=0.0):
    p = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n - 90)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return p


def burst(cx, cy, r_out, r_in, n, rot=0.0, jitter=None):
    """A spiky comic impact shape; jitter is a list of radius factors."""
    p = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        if jitter:
            r *= jitter[i % len(jitter)]
        a = math.radians(rot + i * 180.0 / n)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return p


def shade(hex_colour, k):
    """Darken (k < 1) or lighten (k > 1) a #rrggbb colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k <= 1:
        r, g, b = (int(c * k) for c in (r, g, b))
    else:
        t = k - 1
        r, g, b = (int(c + (255 - c) * t) for c in (r, g, b))
    return f"#{max(0, min(255, r)):02x}{max(0, min(255, g)):02x}{max(0, min(255, b)):02x}"
