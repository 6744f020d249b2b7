"""Keeps a fighter's drawing inside its canvas.

A pose that reaches past the canvas (a truck tipping over, a tail flung back, a
rifle held out) would be cut by a straight edge. Such a frame is measured on a
padded canvas and moved, or shrunk about its middle if it is too big to move,
so that it keeps a small margin on every side. Frames clear of the edges come
out unchanged, byte for byte.
"""

import os
import re
import subprocess
import tempfile

from svg import f

# The canvases that hold a whole fighter: its frames, and the seniors' poses drawn at three times that.
FIGHTER_CANVASES = {(160, 160), (480, 480)}
MARGIN = 2.0          # canvas pixels kept clear on each side
PAD = 0.5             # measuring canvas: this share of the canvas added on each side
ALPHA_THRESHOLD = "1%"  # what counts as drawn when measuring

_HEAD = re.compile(r'<svg xmlns="http://www.w3.org/2000/svg" width="(\d+)" height="(\d+)" '
                   r'viewBox="0 0 ([\d.]+) ([\d.]+)">')


def _size(svg_text):
    m = _HEAD.match(svg_text)
    if not m:
        return None
    return int(m.group(1)), int(m.group(2)), float(m.group(3)), float(m.group(4))


def is_fighter_canvas(svg_text):
    size = _size(svg_text)
    return bool(size) and (size[0], size[1]) in FIGHTER_CANVASES


def _drawn_box(svg_text):
    """The drawn part's box (x0, y0, x1, y1) in canvas pixels, measured on a padded canvas."""
    pw, ph, w, h = _size(svg_text)
    px, py = round(pw * PAD), round(ph * PAD)
    vx, vy = px * w / pw, py * h / ph
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw + 2 * px}" height="{ph + 2 * py}" '
            f'viewBox="{f(-vx)} {f(-vy)} {f(w + 2 * vx)} {f(h + 2 * vy)}">')
    padded = _HEAD.sub(lambda _: head, svg_text, count=1)
    with tempfile.TemporaryDirectory(prefix="art_fit_") as tmp:
        svg_path, png_path = os.path.join(tmp, "m.svg"), os.path.join(tmp, "m.png")
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write(padded)
        subprocess.run(["rsvg-convert", "-f", "png", "-o", png_path, svg_path], check=True)
        out = subprocess.run(["convert", png_path, "-alpha", "extract", "-threshold", ALPHA_THRESHOLD,
                              "-format", "%@", "info:"], check=True, capture_output=True, text=True).stdout
    m = re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out.strip())
    bw, bh, bx, by = (int(v) for v in m.groups())
    return bx - px, by - py, bx - px + bw, by - py + bh


def fit(svg_text):
    """The drawing, moved (and shrunk only when it must be) to lie inside its canvas with a margin."""
    if not is_fighter_canvas(svg_text):
        return svg_text
    pw, ph, w, h = _size(svg_text)
    x0, y0, x1, y1 = _drawn_box(svg_text)
    if x0 > 0 and y0 > 0 and x1 < pw and y1 < ph:
        return svg_text  # clear of every edge: left as drawn
    room_w, room_h = pw - 2 * MARGIN, ph - 2 * MARGIN
    s = min(1.0, room_w / (x1 - x0), room_h / (y1 - y0))
    # Shrunk about the box's middle, then moved the least that brings it inside.
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    nx0, nx1 = cx + (x0 - cx) * s, cx + (x1 - cx) * s
    ny0, ny1 = cy + (y0 - cy) * s, cy + (y1 - cy) * s
    dx = max(0.0, MARGIN - nx0) - max(0.0, nx1 - (pw - MARGIN))
    dy = max(0.0, MARGIN - ny0) - max(0.0, ny1 - (ph - MARGIN))
    # The transform works in drawing units.
    ux, uy = w / pw, h / ph
    move = f"translate({f((cx + dx) * ux)} {f((cy + dy) * uy)})"
    if s < 1.0:
        move += f" scale({f(s)}) translate({f(-cx * ux)} {f(-cy * uy)})"
    else:
        move = f"translate({f(dx * ux)} {f(dy * uy)})"
    head = _HEAD.match(svg_text).group(0)
    body = svg_text[len(head):]
    end = body.rindex("</svg>")
    return head + f'<g transform="{move}">' + body[:end] + "</g>" + body[end:]
