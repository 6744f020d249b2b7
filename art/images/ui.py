"""Shared battle and menu pictures: arena watermark, kill caption, sponsor placeholders."""

from svg import (OUTLINE, WHITE, circle, group, path, poly, rect, star, burst, text, document, f)


def watermark():
    """A faint emblem for the arena floor (shown at 0.25 to 0.3 scale)."""
    c = 600
    items = [circle(c, c, 520, "#ffffff", OUTLINE, 28),
             circle(c, c, 440, "none", OUTLINE, 14),
             poly(burst(c, c - 60, 300, 190, 12, 0, [1, 0.9, 1.05, 0.95]), "#ffd23f", OUTLINE, 22)]
    # two crossed gloves of light, a plain star at the centre
    items.append(poly(star(c, c - 60, 170, 72, 5), "#e8423a", OUTLINE, 20))
    items.append(text(c, c + 330, "碰碰乱斗", 150, WHITE, stroke=OUTLINE, sw=28))
    return document(1200, 1200, [group(items, extra='opacity="0.22"')])


def kill_caption():
    bursts = [poly(burst(256, 96, 240, 150, 14, 4, [1, 0.86, 1.04, 0.92, 1.0, 0.8]), "#e8423a", OUTLINE, 10),
              poly(burst(256, 96, 200, 125, 14, 12, [1, 0.9, 1.02]), "#ffd23f", None, 0)]
    items = [group(bursts, "translate(256 96) scale(1 0.36) translate(-256 -96)"),
             text(256, 134, "击杀！", 104, WHITE, stroke=OUTLINE, sw=18)]
    return document(512, 192, items)


def sponsor(tint, deep, label):
    """A plainly decorative placeholder card: hearts and stars, nothing scannable."""
    w, h = 340, 420
    items = [rect(0, 0, w, h, tint, rx=0, stroke=None, sw=0)]
    for row in range(7):
        for col in range(5):
            x = 34 + col * 68 + (34 if row % 2 else 0)
            y = 30 + row * 62
            if (row + col) % 2:
                items.append(poly(star(x, y, 14, 6, 5, 10 * row), "#ffffff", None, 0))
            else:
                items.append(path(f"M{f(x)},{f(y + 10)} C{f(x - 22)},{f(y - 6)} {f(x - 8)},{f(y - 20)} {f(x)},{f(y - 8)} "
                                  f"C{f(x + 8)},{f(y - 20)} {f(x + 22)},{f(y - 6)} {f(x)},{f(y + 10)} Z",
                                  "#ffffff", None, 0))
    items.append(rect(40, 120, 260, 180, WHITE, rx=28, stroke=deep, sw=8))
    items.append(path("M170,250 C110,210 120,160 170,185 C220,160 230,210 170,250 Z", deep, OUTLINE, 5))
    items.append(text(170, 160, label, 30, deep))
    items.append(text(170, 284, "（示意图，非收款码）", 20, OUTLINE, weight="700"))
    return document(w, h, items)


def images():
    """Path (without extension) -> (svg, output extension)."""
    return {"assets/battle/arena_watermark": (watermark(), ".png"),
            "assets/battle/kill_caption": (kill_caption(), ".png"),
            "assets/ui/sponsorship/alipay_qr": (sponsor("#cfe3ff", "#1677ff", "感谢支持"), ".jpg"),
            "assets/ui/sponsorship/wechat_qr": (sponsor("#d3f5dc", "#07a846", "感谢支持"), ".jpg")}
