"""Playing cards of this game's own design, shared by the two card fighters.

A deck is 52 faces (four suits, ranks 1 to 13) drawn from one look: paper,
border, ink colours and a centre figure for the court cards. The pips are
plain geometric shapes (circles and triangles), flat-filled, so they stay
crisp when the kits draw a card at 30 to 40 px wide.
"""

from svg import OUTLINE, WHITE, circle, document, group, path, poly, rect, text, f

RANK_TEXT = {1: "A", 11: "J", 12: "Q", 13: "K"}
RED_SUITS = ("heart", "diamond")


def label(x, y, s, size, ink, font):
    return text(x, y, s, size, ink, weight="900").replace('font-family="Noto Sans CJK SC"', f'font-family="{font}"')


def pip(suit, cx, cy, s, fill):
    """One suit sign of size s (about its width), centred on (cx, cy)."""
    def at(x, y):
        return (cx + x * s, cy + y * s)

    if suit == "heart":
        return [circle(*at(-0.25, -0.14), 0.27 * s, fill, None, 0), circle(*at(0.25, -0.14), 0.27 * s, fill, None, 0),
                poly([at(-0.5, -0.06), at(0.5, -0.06), at(0, 0.5)], fill, None, 0)]
    if suit == "diamond":
        return [poly([at(0, -0.52), at(0.38, 0), at(0, 0.52), at(-0.38, 0)], fill, None, 0)]
    if suit == "spade":
        return [circle(*at(-0.24, 0.1), 0.25 * s, fill, None, 0), circle(*at(0.24, 0.1), 0.25 * s, fill, None, 0),
                poly([at(-0.48, 0.02), at(0.48, 0.02), at(0, -0.52)], fill, None, 0),
                poly([at(0, 0.1), at(0.17, 0.52), at(-0.17, 0.52)], fill, None, 0)]
    # club
    return [circle(*at(0, -0.24), 0.22 * s, fill, None, 0), circle(*at(-0.24, 0.1), 0.22 * s, fill, None, 0),
            circle(*at(0.24, 0.1), 0.22 * s, fill, None, 0), circle(*at(0, 0.04), 0.12 * s, fill, None, 0),
            poly([at(0, 0.0), at(0.16, 0.52), at(-0.16, 0.52)], fill, None, 0)]


def crown(cx, cy, w, rank, ink, gold):
    """The court cards' centre figure: a crown whose points tell J, Q and K apart."""
    h = w * 0.62
    x0, x1, y0, y1 = cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2
    if rank == 13:   # three tall points
        pts = [(x0, y1), (x0, y0), (cx - w / 4, cy), (cx, y0 - h * 0.15), (cx + w / 4, cy), (x1, y0), (x1, y1)]
    elif rank == 12:  # five soft points
        pts = [(x0, y1), (x0, cy - h * 0.1)]
        for i in range(1, 5):
            x = x0 + w * i / 4
            pts += [(x - w / 8, cy + h * 0.08), (x, y0 + h * (0.0 if i % 2 == 0 else 0.15))]
        pts += [(x1, y1)]
    else:             # a low band with one plume
        pts = [(x0, y1), (x0, cy), (cx - w * 0.12, cy), (cx, y0 - h * 0.2), (cx + w * 0.12, cy), (x1, cy), (x1, y1)]
    out = [poly(pts, gold, OUTLINE, max(1.5, w * 0.05))]
    out.append(rect(x0, y1 - h * 0.22, w, h * 0.22, ink, sw=max(1.2, w * 0.04)))
    for i in range(3):
        out.append(circle(x0 + w * (0.25 + 0.25 * i), y1 - h * 0.11, h * 0.06, WHITE, None, 0))
    return out


def face(look, suit, rank):
    """One card face of a deck's look."""
    w, h = look["size"]
    ink = look["red"] if suit in RED_SUITS else look["black"]
    sw = look["outline"]
    items = [rect(sw / 2, sw / 2, w - sw, h - sw, look["paper"], rx=w * 0.1, sw=sw)]
    inset = w * 0.08 + sw
    items.append(rect(inset, inset, w - 2 * inset, h - 2 * inset, "none", rx=w * 0.06, stroke=look["frame"],
                      sw=max(1.0, sw * 0.5)))
    name = RANK_TEXT.get(rank, str(rank))
    size = w * look["index_size"] * (0.82 if rank == 10 else 1.0)
    corner = [label(w * 0.2, h * 0.2, name, size, ink, look["font"]),
              *pip(suit, w * 0.2, h * 0.31, w * 0.16, ink)]
    items += corner
    items.append(group(corner, f"rotate(180 {f(w / 2)} {f(h / 2)})"))
    cx, cy = w / 2, h / 2
    if rank >= 11:
        items += crown(cx, cy - h * 0.08, w * 0.44, rank, ink, look["gold"])
        items.append(label(cx, cy + h * 0.24, name, w * 0.3, ink, look["font"]))
    elif rank == 1:
        items.append(circle(cx, cy, w * 0.3, "none", look["frame"], max(1.0, sw * 0.6)))
        items += pip(suit, cx, cy, w * 0.42, ink)
    else:
        items += pip(suit, cx, cy - h * 0.04, w * 0.4, ink)
        items.append(label(cx, cy + h * 0.3, name, w * 0.22, ink, look["font"]))
    return document(w, h, items)


def deck(look, folder):
    """Path -> svg of the 52 faces, named <folder>/<suit>_<rank>."""
    out = {}
    for suit in ("spade", "heart", "club", "diamond"):
        for rank in range(1, 14):
            out[f"{folder}/{suit}_{rank}"] = face(look, suit, rank)
    return out


def back(look, colour, light, emblem):
    """A card back: a lattice of diamonds on one colour, a round emblem in the middle."""
    w, h = look["size"]
    sw = look["outline"]
    items = [rect(sw / 2, sw / 2, w - sw, h - sw, WHITE, rx=w * 0.1, sw=sw)]
    inset = w * 0.09 + sw / 2
    items.append(rect(inset, inset, w - 2 * inset, h - 2 * inset, colour, rx=w * 0.06, stroke=None, sw=0))
    step = w * 0.16
    lattice = []
    y = inset
    row = 0
    while y < h - inset:
        x = inset + (step / 2 if row % 2 else 0.0)
        while x < w - inset:
            lattice.append(poly([(x, y - step * 0.35), (x + step * 0.3, y), (x, y + step * 0.35), (x - step * 0.3, y)],
                                light, None, 0))
            x += step
        y += step * 0.7
        row += 1
    items.append(f'<clipPath id="inside"><rect x="{f(inset)}" y="{f(inset)}" width="{f(w - 2 * inset)}" '
                 f'height="{f(h - 2 * inset)}" rx="{f(w * 0.06)}"/></clipPath>')
    items.append(group(lattice, extra='clip-path="url(#inside)"'))
    items.append(circle(w / 2, h / 2, w * 0.24, WHITE, OUTLINE, sw * 0.8))
    items += emblem(w / 2, h / 2, w * 0.3)
    return document(w, h, items)
