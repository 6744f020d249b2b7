"""hoodlum_scooter: the scooter the hoodlum leaves behind in a crash, a fighter
body of its own that no screen offers. Parked, knocked over, and the charred
wreck after its bomb."""

import math

from svg import (OUTLINE, document, group, poly, star, f)
from rig import GROUND, impact
import scooter_parts as sp

ID = "hoodlum_scooter"


def frame(items):
    return document(160, 160, items)


def parked(boom=0.0, rot=0.0, wreck=False, fx=()):
    return frame([sp.ground_shadow(58), group(sp.scooter(boom, wreck), f"translate(0 -4) rotate({f(rot)} 80 {f(GROUND)})")]
                 + list(fx))


def animations():
    anims = {"idle": {"frames": [parked([0, 1.5][i]) for i in range(2)], "speed": 3.0, "loop": True}}
    death = []
    for i in range(5):
        fx = impact(110, 60, 12) if i == 0 else []
        if i >= 3:
            for k in range(3):
                a = math.radians(k * 120 + i * 40)
                fx.append(poly(star(80 + 16 * math.cos(a), 60 + 6 * math.sin(a), 7, 3), "#ffe45c", OUTLINE, 2))
        death.append(parked(rot=[4, 10, 18, 22, 22][i], fx=fx))
    anims["death"] = {"frames": death, "speed": 8.0, "loop": False}
    wreck_fx = sp.charred(60, 110) + sp.charred(100, 104) + sp.charred(80, 90)
    anims["scooter_destroyed"] = {"frames": [parked(rot=24, wreck=True, fx=wreck_fx)], "speed": 1.0, "loop": False}
    return anims


def images():
    return {}
