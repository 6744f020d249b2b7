"""Every sound effect of the game as a sox recipe.

A recipe is a list of layers mixed together, then a post chain. Each layer is
the argument list of one `sox -n` synthesis (synth plus effects; `pad S` at
the end delays it by S seconds). `length` forces an exact length in seconds
(for sounds whose length drives a timing); `rms` is the loudness aimed for,
never above a -1 dBFS peak (build.py).
"""

# Shorthands for the sounds that recur.
def thump(f0, f1, dur, pad=0.0):
    return f"synth {dur} sine {f0}:{f1} fade q 0.002 {dur} {round(dur * 0.9, 4)} pad {pad}"


def click(dur, hp, pad=0.0):
    return f"synth {dur} whitenoise fade q 0.001 {dur} {round(dur * 0.9, 4)} highpass {hp} pad {pad}"


def noise_burst(dur, lp, kind="whitenoise", pad=0.0, fade_in=0.002):
    return f"synth {dur} {kind} fade q {fade_in} {dur} {round((dur - fade_in) * 0.95, 4)} lowpass {lp} pad {pad}"


def vowel(f0, f1, dur, formants, pad=0.0):
    """A voice-like grunt: a buzzy source through vowel formant bands."""
    return [f"synth {dur} sawtooth {f0}:{f1} bandpass {fr} {q}q gain {g} fade q 0.015 {dur} {round(dur * 0.6, 4)} pad {pad}"
            for fr, q, g in formants]


AH = [(750, 4, 0), (1150, 5, -4), (2600, 6, -12)]
OH = [(500, 4, 0), (900, 5, -5), (2500, 6, -14)]
UH = [(600, 4, 0), (1000, 5, -3), (2400, 6, -12)]


def notes(seq, kind="square", fade=0.12, gain=-6):
    """A little tune: (start, length, frequency) triples."""
    return [f"synth {d} {kind} {fq} gain {gain} fade q 0.005 {d} {round(min(fade, d * 0.9), 4)} pad {s}" for s, d, fq in seq]


def vexa_layers():
    """The countdown music: a low A minor drone, a clock tick on every beat at 120 BPM,
    a plucked minor figure every bar, and a heartbeat that quickens over the last five seconds."""
    layers = ["synth 20.5 sawtooth 55 gain -10 lowpass 400 fade q 1.0 20.5 0.3",
              "synth 20.5 sine 110 gain -14 tremolo 0.5 40 fade q 1.0 20.5 0.3"]
    for k in range(41):
        t = round(k * 0.5, 3)
        hp = 4200 if k % 2 == 0 else 3000
        layers.append(f"synth 0.03 whitenoise gain -6 fade q 0.001 0.03 0.025 highpass {hp} pad {t}")
    figure = [220.0, 261.63, 329.63, 261.63, 311.13, 261.63, 246.94, 207.65]
    for bar in range(10):
        for j, fq in enumerate(figure):
            t = round(bar * 2.0 + j * 0.25, 3)
            layers.append(f"synth 0.22 pluck {fq} gain -8 fade q 0.003 0.22 0.15 pad {t}")
    beat, t = 1.0, 15.0
    while t < 20.0:
        layers.append(thump(70, 40, 0.12, round(t, 3)))
        layers.append(thump(65, 38, 0.1, round(t + 0.18, 3)))
        t += beat
        beat = max(beat * 0.8, 0.35)
    return layers



def dj_layers():
    """The hoodlum's DJ loop: 32 beats at 120 BPM."""
    layers = []
    bass = [55.0, 55.0, 65.41, 73.42, 55.0, 55.0, 82.41, 73.42]
    for k in range(32):
        t = round(k * 0.5, 3)
        layers.append(thump(120, 45, 0.14, t))
        layers.append(f"synth 0.04 whitenoise gain -10 fade q 0.001 0.04 0.035 highpass 6000 pad {round(t + 0.25, 3)}")
        layers.append(f"synth 0.22 square {bass[k % 8]} gain -10 lowpass 500 fade q 0.005 0.22 0.1 pad {round(t + 0.25, 3)}")
    riff = [440.0, 523.25, 587.33, 523.25]
    for bar in range(8):
        for j in (0, 3):
            t = round(bar * 2.0 + j * 0.25, 3)
            layers.append(f"synth 0.12 sawtooth {riff[bar % 4]} gain -12 lowpass 2500 fade q 0.003 0.12 0.08 pad {t}")
    return layers


def countdown_beeps(length):
    """Beeps that come faster and higher until the fuse runs out."""
    out, t, gap, f0 = [], 0.3, 0.5, 900.0
    while t < length - 0.05:
        out.append(f"synth 0.06 square {round(f0, 1)} gain -6 fade q 0.002 0.06 0.03 pad {round(t, 3)}")
        t += gap
        gap = max(gap * 0.82, 0.09)
        f0 = min(f0 * 1.03, 1600.0)
    return out

# The roll's ticks: 60 ms apart at first, each gap 4.5 % longer, until 2.9 s.
def _wheel_ticks():
    out, t, gap = [], 0.0, 0.06
    while t < 2.9:
        out.append(round(t, 3))
        t += gap
        gap *= 1.045
    return out


WHEEL_TICKS = _wheel_ticks()

RECIPES = {
    # --- battle core -----------------------------------------------------------------
    "assets/audio/footsteps/step1": {"layers": [thump(110, 60, 0.09), noise_burst(0.06, 900, "brownnoise")], "peak": -6, "rms_cap": -18},
    "assets/audio/footsteps/step2": {"layers": [thump(95, 55, 0.1), noise_burst(0.07, 700, "brownnoise")], "peak": -6, "rms_cap": -18},
    "assets/audio/footsteps/step3": {"layers": [thump(125, 70, 0.08), noise_burst(0.05, 1200, "pinknoise")], "peak": -6, "rms_cap": -18},
    "assets/battle/sfx/kill": {
        "layers": [thump(140, 38, 0.55), noise_burst(0.12, 5000), click(0.03, 3000),
                   "synth 0.7 sine 1320 gain -10 fade q 0.003 0.7 0.65 pad 0.06",
                   "synth 0.7 sine 1980 gain -14 fade q 0.003 0.6 0.55 pad 0.06"],
        "post": "overdrive 6 reverb 30 50 60"},
    "assets/battle/sfx/result": {
        "layers": notes([(0.0, 0.16, 523.25), (0.14, 0.16, 659.25), (0.28, 0.16, 783.99), (0.42, 0.9, 1046.5)], "square") +
        notes([(0.42, 0.9, 523.25), (0.42, 0.9, 659.25)], "triangle", 0.6, -4),
        "post": "lowpass 5000 reverb 40 50 70"},

    # --- menus -----------------------------------------------------------------------
    # the wheel battle setup: the computer's roll (3 s of slowing ticks) and its confirmation
    "assets/ui/sfx/wheel_roll": {
        "layers": [f"synth 0.03 square {1500 if i % 2 else 1200} gain -8 fade q 0.001 0.03 0.025 pad {t}"
                   for i, t in enumerate(WHEEL_TICKS)] + ["synth 3.0 sine 220:440 gain -22 fade q 0.2 3.0 0.6"],
        "length": 3.0},
    "assets/ui/sfx/wheel_confirm": {
        "layers": notes([(0.0, 0.12, 783.99), (0.1, 0.12, 987.77), (0.2, 0.5, 1318.5)], "triangle", 0.35, -3) +
        ["synth 0.5 sine 2637 gain -16 fade q 0.002 0.5 0.45 pad 0.2"],
        "post": "reverb 30 50 50"},
    "assets/ui/sfx/button_click": {"layers": ["synth 0.035 sine 1900 fade q 0.001 0.035 0.03", click(0.02, 2500)], "peak": -4},
    "assets/ui/sfx/character_select": {
        "layers": notes([(0.0, 0.09, 659.25), (0.08, 0.26, 987.77)], "triangle", 0.2, -3) +
        ["synth 0.25 sine 1975.5 gain -14 fade q 0.002 0.25 0.22 pad 0.08"],
        "post": "reverb 20 50 40"},

    # --- wheel battle ----------------------------------------------------------------
    # three ticks a second apart, then the higher "fight" chord on the fourth second
    "assets/ui/sfx/wheel_countdown": {
        "layers": notes([(0.0, 0.22, 587.33), (1.0, 0.22, 587.33), (2.0, 0.22, 587.33)], "square", 0.18, -8) +
        notes([(3.0, 0.7, 880.0), (3.0, 0.7, 1108.73), (3.0, 0.7, 1318.51)], "sawtooth", 0.5, -10) +
        [thump(160, 60, 0.3, 3.0)],
        "post": "lowpass 6000 reverb 25 50 50", "length": 4.0},
    "assets/ui/sfx/result_victory": {
        "layers": notes([(0.0, 0.14, 392.0), (0.13, 0.14, 523.25), (0.26, 0.14, 659.25), (0.39, 0.3, 783.99),
                         (0.7, 0.14, 659.25), (0.84, 1.2, 1046.5)], "square", 0.12, -8) +
        notes([(0.84, 1.2, 523.25), (0.84, 1.2, 659.25), (0.84, 1.2, 783.99)], "triangle", 0.9, -5) +
        [thump(120, 50, 0.4, 0.84)],
        "post": "lowpass 5500 reverb 45 50 70"},

    # --- brolo -----------------------------------------------------------------------
    "assets/actors/brolo/sfx/basketball_shoot": {
        "layers": ["synth 0.32 pinknoise fade h 0.12 0.32 0.18 bandpass 1400 1.2q",
                   "synth 0.3 sine 300:700 gain -14 fade q 0.05 0.3 0.2"]},
    "assets/actors/brolo/sfx/basketball_hit": {"layers": [thump(190, 85, 0.14), noise_burst(0.05, 1800)],
                                               "post": "overdrive 4"},
    "assets/actors/brolo/sfx/basketball_bounce": {
        "layers": [thump(230, 140, 0.16), "synth 0.12 sine 720 gain -10 fade q 0.002 0.12 0.11",
                   noise_burst(0.03, 2500)]},
    "assets/actors/brolo/sfx/elbow": {"layers": [thump(120, 45, 0.22), noise_burst(0.07, 3500), click(0.015, 4000)],
                                      "post": "overdrive 10"},
    "assets/actors/brolo/sfx/elbow_man": {"layers": vowel(165, 115, 0.24, AH) + [noise_burst(0.1, 3000, "pinknoise")],
                                          "post": "overdrive 3"},
    "assets/actors/brolo/sfx/drink": {
        "layers": ["synth 0.09 sine 280:520 fade q 0.005 0.09 0.06 lowpass 1200",
                   "synth 0.09 sine 260:480 fade q 0.005 0.09 0.06 lowpass 1200 pad 0.3",
                   "synth 0.06 sine 700:900 gain -8 fade q 0.003 0.06 0.05 pad 0.18"],
        "post": "reverb 15"},
    "assets/actors/brolo/sfx/drink_man": {"layers": vowel(190, 135, 0.75, AH) + ["synth 0.75 pinknoise gain -16 fade q 0.05 0.75 0.5 lowpass 2500"],
                                          "post": "tremolo 5 20"},
    "assets/actors/brolo/sfx/victory": {
        "layers": ["synth 0.25 pinknoise fade h 0.05 0.25 0.15 bandpass 3000 1q"] +
        notes([(0.25, 0.12, 587.33), (0.37, 0.12, 739.99), (0.49, 0.7, 880.0)], "square", 0.4, -7) +
        notes([(0.49, 0.7, 440.0)], "triangle", 0.5, -4),
        "post": "lowpass 5500 reverb 35"},

    # --- gorvak ----------------------------------------------------------------------
    "assets/actors/gorvak/sfx/gorvak_shot": {
        "layers": ["synth 0.4 whitenoise fade p 0.002 0.4 0.38 lowpass 4200", thump(95, 38, 0.32)],
        "post": "overdrive 12 reverb 20 50 40"},
    "assets/actors/gorvak/sfx/gorvak_pump": {
        "layers": [click(0.03, 1800), "synth 0.03 square 900 gain -14 fade q 0.001 0.03 0.025",
                   click(0.035, 1500, 0.12), "synth 0.035 square 700 gain -14 fade q 0.001 0.035 0.03 pad 0.12"]},
    "assets/actors/gorvak/sfx/gorvak_rocket_launch": {
        "layers": ["synth 0.26 pinknoise fade q 0.01 0.26 0.2 bandpass 900 0.8q",
                   "synth 0.26 sawtooth 180:520 gain -12 fade q 0.01 0.26 0.2 lowpass 1500"]},
    "assets/actors/gorvak/sfx/gorvak_rocket_explosion": {
        "layers": ["synth 0.9 brownnoise fade p 0.003 0.9 0.85 lowpass 900", thump(70, 28, 0.7),
                   "synth 0.2 whitenoise gain -8 fade p 0.002 0.2 0.18 highpass 2500"],
        "post": "overdrive 8 reverb 40 50 60"},
    "assets/actors/gorvak/sfx/gorvak_hand_cannon": {
        "layers": [thump(100, 30, 0.75), "synth 0.5 whitenoise fade p 0.002 0.5 0.48 lowpass 2600",
                   "synth 0.5 sawtooth 70:35 gain -6 fade q 0.002 0.5 0.45"],
        "post": "overdrive 15 echo 0.8 0.6 90 0.35"},
    "assets/actors/gorvak/sfx/gorvak_flesh_splatter": {
        "layers": ["synth 0.3 brownnoise fade q 0.003 0.3 0.26 bandpass 650 1.5q tremolo 38 70",
                   thump(160, 70, 0.2), "synth 0.12 pinknoise gain -6 fade q 0.002 0.12 0.1 lowpass 1500 pad 0.16"]},
    "assets/actors/gorvak/sfx/gorvak_blinkdrive_start": {
        "layers": ["synth 0.32 sine 300/1600 fade q 0.02 0.32 0.08",
                   "synth 0.32 square 150/800 gain -16 fade q 0.02 0.32 0.08 tremolo 30 60"]},
    "assets/actors/gorvak/sfx/gorvak_blinkdrive_dash": {
        "layers": ["synth 0.16 whitenoise fade q 0.005 0.16 0.12 highpass 2500", "synth 0.16 sine 2000/380 gain -4 fade q 0.003 0.16 0.1"]},
    "assets/actors/gorvak/sfx/gorvak_blinkdrive_end": {
        "layers": ["synth 0.22 sine 1300/220 fade q 0.003 0.22 0.15", noise_burst(0.1, 1500, "pinknoise")],
        "post": "reverb 25"},
    "assets/actors/gorvak/sfx/victory": {
        "layers": ["synth 0.6 sawtooth 90/360 gain -6 fade q 0.01 0.6 0.05 lowpass 2000",
                   click(0.04, 1500, 0.62), thump(120, 50, 0.3, 0.62),
                   "synth 0.5 square 180 gain -12 fade q 0.01 0.5 0.4 tremolo 16 60 pad 0.66"],
        "post": "overdrive 5 reverb 30"},

    # --- big dog ---------------------------------------------------------------------
    "assets/actors/big_dog/sfx/big_dog_growl": {
        "layers": ["synth 0.5 sawtooth 78:92 fade q 0.05 0.5 0.15 tremolo 24 80 lowpass 600",
                   "synth 0.5 brownnoise gain -10 fade q 0.05 0.5 0.15 lowpass 400 tremolo 24 80"],
        "post": "overdrive 8"},
    "assets/actors/big_dog/sfx/big_dog_charge": {
        "layers": ["synth 0.6 sawtooth 80:150 fade q 0.08 0.6 0.1 tremolo 30 80 lowpass 800",
                   "synth 0.6 brownnoise gain -10 fade q 0.1 0.6 0.1 lowpass 500"],
        "post": "overdrive 10"},
    "assets/actors/big_dog/sfx/big_dog_dash": {
        "layers": ["synth 0.4 pinknoise fade h 0.05 0.4 0.3 bandpass 700 0.7q",
                   click(0.02, 1500, 0.05), click(0.02, 1500, 0.13), click(0.02, 1500, 0.21)]},
    "assets/actors/big_dog/sfx/big_dog_catch": {
        "layers": [thump(150, 60, 0.16), "synth 0.025 square 1500 gain -8 fade q 0.001 0.025 0.02",
                   noise_burst(0.06, 2200)], "post": "overdrive 6"},
    "assets/actors/big_dog/sfx/big_dog_aura_burst": {
        "layers": [thump(220, 45, 0.6), "synth 0.7 pinknoise fade q 0.01 0.7 0.6 bandpass 1200 0.8q",
                   "synth 0.6 sine 440/1760 gain -14 fade q 0.01 0.6 0.4"],
        "post": "reverb 50 50 70"},
    "assets/actors/big_dog/sfx/big_dog_ultimate": {
        "layers": vowel(230, 120, 0.6, OH) + ["synth 0.6 sawtooth 90:60 gain -6 fade q 0.02 0.6 0.3 tremolo 28 70"],
        "post": "overdrive 14 echo 0.8 0.5 120 0.3"},
    "assets/actors/big_dog/sfx/big_dog_chew_1": {
        "layers": ["synth 0.14 whitenoise fade q 0.003 0.14 0.12 bandpass 1300 1.5q tremolo 60 90", thump(200, 120, 0.06)]},
    "assets/actors/big_dog/sfx/big_dog_chew_2": {
        "layers": ["synth 0.16 whitenoise fade q 0.003 0.16 0.13 bandpass 950 1.5q tremolo 48 90", thump(170, 100, 0.07)]},
    "assets/actors/big_dog/sfx/victory": {
        "layers": vowel(320, 240, 0.16, UH) + vowel(340, 250, 0.2, UH, 0.26) +
        ["synth 0.16 pinknoise gain -14 fade q 0.005 0.16 0.1 bandpass 1500 1q",
         "synth 0.2 pinknoise gain -14 fade q 0.005 0.2 0.12 bandpass 1500 1q pad 0.26"],
        "post": "overdrive 6 reverb 20"},

    # --- woofrel: charge and fire lengths set the laser's timing ---------------------
    "assets/actors/woofrel/sfx/laser_charge": {
        "layers": ["synth 5.66 sine 180/1500 fade q 0.6 5.66 0.08",
                   "synth 5.66 square 90/750 gain -18 fade q 1.5 5.66 0.08 tremolo 9 50 lowpass 3000",
                   "synth 5.66 pinknoise gain -24 fade t 3.5 5.66 0.05 highpass 3000",
                   "synth 5.66 sine 2200/3300 gain -20 fade t 5 5.66 0.05 tremolo 20 80"],
        "length": 5.66, "rms_cap": -16},
    "assets/actors/woofrel/sfx/laser_fire": {
        "layers": ["synth 5.5 sawtooth 110 fade q 0.03 5.5 0.3 lowpass 2500",
                   "synth 5.5 sawtooth 110.8 gain -3 fade q 0.03 5.5 0.3 lowpass 2500",
                   "synth 5.5 square 220 gain -12 fade q 0.03 5.5 0.3 tremolo 13 70 lowpass 3000",
                   "synth 5.5 whitenoise gain -20 fade q 0.03 5.5 0.3 bandpass 4000 1q",
                   thump(160, 60, 0.3)],
        "post": "chorus 0.6 0.9 50 0.4 0.25 2 -t", "length": 5.5, "rms_cap": -16},
    "assets/actors/woofrel/sfx/laser_hit": {
        "layers": ["synth 0.2 whitenoise fade q 0.002 0.2 0.17 highpass 2200 tremolo 45 60",
                   "synth 0.2 sine 900/280 gain -6 fade q 0.002 0.2 0.15"]},
    "assets/actors/woofrel/sfx/victory": {
        "layers": vowel(700, 520, 0.12, [(1100, 4, 0), (2400, 5, -6)]) +
        vowel(760, 560, 0.14, [(1100, 4, 0), (2400, 5, -6)], 0.2) +
        ["synth 0.6 sine 1200/3200 gain -10 fade q 0.01 0.6 0.3 tremolo 22 60 pad 0.4"],
        "post": "reverb 25"},

    # --- purrkin: the rage cat --------------------------------------------------------
    # a hiss: bright noise with a little meow-like vowel under it
    "assets/actors/purrkin/sfx/haqi": {
        "layers": ["synth 0.32 whitenoise fade q 0.02 0.32 0.2 highpass 2500 lowpass 9000",
                   "synth 0.32 pinknoise gain -10 fade q 0.02 0.32 0.2 bandpass 5000 2q"]},
    "assets/actors/purrkin/sfx/claw_swipe": {
        "layers": ["synth 0.14 whitenoise fade q 0.004 0.14 0.12 bandpass 3200 1.2q bend -f 80 0,900,0.1",
                   click(0.012, 4000)]},
    "assets/actors/purrkin/sfx/attack": {
        "layers": vowel(520, 900, 0.22, [(900, 4, 0), (1800, 5, -6)]) +
        ["synth 0.22 whitenoise gain -6 fade q 0.004 0.22 0.18 bandpass 2600 1q", thump(160, 70, 0.12)],
        "post": "overdrive 8"},
    "assets/actors/purrkin/sfx/hit": {"layers": [thump(210, 90, 0.1), click(0.03, 2600)]},
    "assets/actors/purrkin/sfx/victory": {
        "layers": vowel(600, 820, 0.3, [(900, 4, 0), (2000, 5, -6)]) +
        vowel(820, 560, 0.45, [(900, 4, 0), (2000, 5, -6)], 0.32),
        "post": "reverb 20"},

    # --- spinzo: the ping-pong master -------------------------------------------------
    # paddle strokes: a hollow wooden tock at three pitches
    "assets/actors/spinzo/sfx/paddle_1": {"layers": ["synth 0.07 sine 1180:700 fade q 0.001 0.07 0.06", click(0.012, 3000)]},
    "assets/actors/spinzo/sfx/paddle_2": {"layers": ["synth 0.07 sine 1040:620 fade q 0.001 0.07 0.06", click(0.012, 2800)]},
    "assets/actors/spinzo/sfx/paddle_3": {"layers": ["synth 0.07 sine 1320:780 fade q 0.001 0.07 0.06", click(0.012, 3200)]},
    "assets/actors/spinzo/sfx/ping_pong_hit": {"layers": [thump(260, 120, 0.08), "synth 0.05 sine 2100 gain -8 fade q 0.001 0.05 0.045"]},
    "assets/actors/spinzo/sfx/ping_pong_wall_bounce": {"layers": ["synth 0.05 sine 1900:1500 fade q 0.001 0.05 0.045", click(0.012, 5000)], "peak": -6},
    "assets/actors/spinzo/sfx/victory": {
        "layers": ["synth 0.06 sine 1500 fade q 0.001 0.06 0.05",
                   "synth 0.06 sine 1500 fade q 0.001 0.06 0.05 pad 0.22",
                   "synth 0.06 sine 1500 fade q 0.001 0.06 0.05 pad 0.38",
                   "synth 0.06 sine 1500 fade q 0.001 0.06 0.05 pad 0.5"] +
        notes([(0.62, 0.12, 783.99), (0.74, 0.3, 1046.5)], "triangle", 0.25, -6),
        "post": "reverb 20"},

    # --- mintra: the wealth character; the two flight sounds set the flights' lengths --
    "assets/actors/mintra/sfx/mintra_fly_1": {
        "layers": notes([(0.4 * i, 0.36, fq) for i, fq in enumerate(
            [523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.0, 698.46,
             523.25, 659.25, 783.99, 1046.5, 987.77, 783.99, 659.25, 523.25])], "triangle", 0.2, -6) +
        ["synth 6.2 sine 130.81 gain -16 fade q 0.3 6.2 0.6 tremolo 5 40"],
        "post": "reverb 20", "length": 6.2, "rms_cap": -18},
    "assets/actors/mintra/sfx/mintra_fly_2": {
        "layers": notes([(0.4 * i, 0.36, fq) for i, fq in enumerate(
            [587.33, 739.99, 880.0, 739.99, 659.25, 783.99, 987.77, 783.99,
             587.33, 739.99, 880.0, 1174.66])], "triangle", 0.2, -6) +
        ["synth 4.8 sine 146.83 gain -16 fade q 0.3 4.8 0.6 tremolo 5 40"],
        "post": "reverb 20", "length": 4.8, "rms_cap": -18},
    # a soft wind-like hum that loops under a flight
    "assets/actors/mintra/sfx/mintra_hum": {
        "layers": ["synth 1.0 pinknoise fade q 0.0 1.0 0.0 bandpass 420 1.2q tremolo 3 30",
                   "synth 1.0 sine 110 gain -12"], "length": 1.0, "rms_cap": -26},
    # jinglo: a little bell shake at three pitches
    "assets/actors/mintra/sfx/mintra_jinglo_1": {
        "layers": notes([(0.0, 0.18, 1568.0), (0.07, 0.18, 1975.5), (0.14, 0.3, 2349.3)], "sine", 0.25, -4) +
        [click(0.02, 5000), click(0.02, 5000, 0.07)], "post": "reverb 25"},
    "assets/actors/mintra/sfx/mintra_jinglo_2": {
        "layers": notes([(0.0, 0.18, 1396.9), (0.07, 0.18, 1760.0), (0.14, 0.3, 2093.0)], "sine", 0.25, -4) +
        [click(0.02, 5000), click(0.02, 5000, 0.07)], "post": "reverb 25"},
    "assets/actors/mintra/sfx/mintra_jinglo_3": {
        "layers": notes([(0.0, 0.18, 1760.0), (0.07, 0.18, 2217.5), (0.14, 0.3, 2637.0)], "sine", 0.25, -4) +
        [click(0.02, 5000), click(0.02, 5000, 0.07)], "post": "reverb 25"},
    "assets/actors/mintra/sfx/victory": {
        "layers": notes([(0.0, 0.14, 783.99), (0.12, 0.14, 987.77), (0.24, 0.14, 1174.66), (0.36, 0.6, 1567.98)],
                        "triangle", 0.4, -4) + [click(0.02, 5000, 0.36)],
        "post": "reverb 30"},
    # the hit of a note, a coin or an ingot: a bright metallic clink (loaded by path, not a library key)
    "assets/actors/mintra/sfx_hit": {
        "layers": ["synth 0.12 sine 2600:1900 fade q 0.001 0.12 0.11", thump(240, 110, 0.06), click(0.015, 4000)]},

    # --- sparring partner: the training dummy's spring --------------------------------
    # a boing: the pitch jumps up, then wobbles back down as the coil settles (bend's finest
    # step is 1/80 s, fine enough for a 40 ms wobble)
    "assets/actors/sparring_partner/sfx/victory": {
        "layers": [f"synth 0.8 {kind} 165 gain {g} fade q 0.004 0.8 0.55 bend -f 80 -o 32 0,1000,0.06 "
                   "0,-400,0.04 0,360,0.04 0,-320,0.04 0,280,0.04 0,-240,0.04 0,200,0.04 "
                   "0,-170,0.04 0,140,0.04 0,-110,0.04 0,80,0.04 0,-60,0.04 0,40,0.04"
                   for kind, g in (("sine", -4), ("triangle", -13))] +
        [thump(140, 70, 0.06), click(0.012, 2500)] +
        notes([(0.62, 0.36, 1318.5), (0.7, 0.3, 1760.0)], "sine", 0.3, -9),
        "post": "reverb 20"},

    # --- agent -----------------------------------------------------------------------
    "assets/actors/agent/sfx/pistol_shot": {
        "layers": ["synth 0.16 whitenoise fade p 0.001 0.16 0.15 highpass 700 lowpass 6000", thump(230, 80, 0.08)],
        "post": "overdrive 8 reverb 15"},
    "assets/actors/agent/sfx/sniper_ready": {
        "layers": [click(0.03, 1200), "synth 0.03 square 600 gain -12 fade q 0.001 0.03 0.025",
                   click(0.04, 900, 0.14), "synth 0.04 square 450 gain -12 fade q 0.001 0.04 0.035 pad 0.14",
                   "synth 0.35 sine 2600 gain -8 fade q 0.002 0.35 0.33 pad 0.22"]},
    "assets/actors/agent/sfx/sniper_shot": {
        "layers": ["synth 0.3 whitenoise fade p 0.001 0.3 0.29 highpass 400 lowpass 7000", thump(160, 40, 0.35),
                   click(0.01, 5000)],
        "post": "overdrive 12 echo 0.8 0.7 180 0.35 echo 0.8 0.7 420 0.2"},
    "assets/actors/agent/sfx/bullet_hit_1": {"layers": [thump(320, 120, 0.08), noise_burst(0.05, 2200)]},
    "assets/actors/agent/sfx/bullet_hit_2": {"layers": [thump(260, 100, 0.09), "synth 0.06 whitenoise fade q 0.001 0.06 0.05 bandpass 1500 1q"]},
    "assets/actors/agent/sfx/bullet_bounce": {
        "layers": ["synth 0.28 sine 3000/1100 fade q 0.002 0.28 0.22", click(0.02, 3000)], "post": "reverb 20"},
    "assets/actors/agent/sfx/victory": {
        "layers": notes([(0.0, 0.16, 329.63), (0.16, 0.16, 392.0), (0.32, 0.16, 493.88), (0.48, 0.7, 466.16)], "pluck", 0.5, -2) +
        ["synth 0.5 whitenoise gain -18 fade p 0.001 0.5 0.48 highpass 7000 pad 0.48",
         "synth 0.7 triangle 116.54 gain -6 fade q 0.01 0.7 0.5 pad 0.48"],
        "post": "reverb 35"},
    # --- kelvo: a bright zap per laser, a crackle on the hit (both fire often) -------
    "assets/actors/kelvo/sfx/shoot": {
        "layers": ["synth 0.14 square 1800/600 gain -6 fade q 0.002 0.14 0.1 lowpass 5000",
                   "synth 0.14 sine 2600/900 fade q 0.002 0.14 0.1", click(0.01, 4000)],
        "rms_cap": -16},
    "assets/actors/kelvo/sfx/laser_hit": {
        "layers": ["synth 0.12 whitenoise fade q 0.001 0.12 0.1 bandpass 3000 1q tremolo 60 70",
                   "synth 0.12 sine 1400/500 gain -6 fade q 0.001 0.12 0.1"], "rms_cap": -16},
    "assets/actors/kelvo/sfx/victory": {
        "layers": ["synth 0.5 square 600/2400 gain -8 fade q 0.005 0.5 0.2 lowpass 4000"] +
        notes([(0.5, 0.12, 1046.5), (0.62, 0.12, 1318.5), (0.74, 0.4, 1568.0)], "square", 0.3, -6),
        "post": "reverb 25"},
    # --- noxley: the countdown music runs the whole 20 s countdown, then the execution -
    "assets/actors/noxley/sfx/vexa_bgm": {"layers": vexa_layers(), "post": "reverb 30 50 60",
                                          "length": 20.5, "rms_cap": -16},
    "assets/actors/noxley/sfx/execute_sfx": {
        "layers": [thump(90, 30, 0.9), noise_burst(0.5, 2500, "pinknoise"),
                   "synth 1.1 sine 196 gain -4 fade q 0.002 1.1 1.0", "synth 1.1 sine 293.7 gain -8 fade q 0.002 1.0 0.9",
                   "synth 1.1 sine 415.3 gain -10 fade q 0.002 0.9 0.8", click(0.02, 3000)],
        "post": "overdrive 5 reverb 50 50 80"},
    "assets/actors/noxley/sfx/victory": {
        "layers": notes([(0.0, 0.18, 440.0), (0.18, 0.18, 523.25), (0.36, 0.18, 622.25), (0.54, 0.6, 880.0)],
                        "triangle", 0.4, -3) + ["synth 0.9 sine 110 gain -8 fade q 0.01 0.9 0.5 pad 0.3"],
        "post": "reverb 35"},
    # --- dorrin_quorv: the hat thrower's whoosh, plop, splash and drowning gurgles ----
    "assets/actors/dorrin_quorv/sfx/hat_throw": {
        "layers": ["synth 0.28 pinknoise fade q 0.02 0.28 0.2 bandpass 1200 2q gain -2",
                   "synth 0.28 sine 380/900 gain -12 fade q 0.01 0.28 0.2"]},
    "assets/actors/dorrin_quorv/sfx/hat_hit": {"layers": [thump(240, 110, 0.09), click(0.02, 1800)]},
    "assets/actors/dorrin_quorv/sfx/dive": {
        "layers": [noise_burst(0.45, 1800, "pinknoise"), "synth 0.18 sine 900/180 gain -4 fade q 0.002 0.18 0.15",
                   thump(120, 50, 0.2)],
        "post": "reverb 30"},
    "assets/actors/dorrin_quorv/sfx/emerge": {
        "layers": ["synth 0.35 sine 160/520 gain -3 fade q 0.01 0.35 0.25",
                   "synth 0.3 brownnoise fade q 0.02 0.3 0.25 lowpass 900"], "post": "reverb 20"},
    "assets/actors/dorrin_quorv/sfx/drown_1": {
        "layers": ["synth 0.16 sine 300/700 fade q 0.002 0.16 0.12 tremolo 30 80"], "rms_cap": -16},
    "assets/actors/dorrin_quorv/sfx/drown_2": {
        "layers": ["synth 0.14 sine 260/620 fade q 0.002 0.14 0.1 tremolo 36 80"], "rms_cap": -16},
    "assets/actors/dorrin_quorv/sfx/drown_3": {
        "layers": ["synth 0.18 sine 340/820 fade q 0.002 0.18 0.14 tremolo 26 80"], "rms_cap": -16},
    "assets/actors/dorrin_quorv/sfx/victory": {
        "layers": notes([(0.0, 0.14, 392.0), (0.14, 0.14, 493.88), (0.28, 0.14, 587.33), (0.42, 0.6, 783.99)],
                        "triangle", 0.35, -4) + ["synth 0.4 pinknoise gain -16 fade q 0.02 0.4 0.3 lowpass 1500 pad 0.42"],
        "post": "reverb 30"},

    # --- kravo: the truck ------------------------------------------------------------
    # a two-tone air horn: two detuned square chords a fourth apart
    "assets/actors/kravo/sfx/horn": {
        "layers": notes([(0.0, 0.55, 233.08), (0.0, 0.55, 293.66), (0.0, 0.55, 349.23)], "square", 0.08, -8) +
        ["synth 0.55 sawtooth 234.5 gain -14 fade q 0.01 0.55 0.08"],
        "post": "lowpass 3200 overdrive 4 reverb 15"},
    # a metal crunch: a low thump under bright clanking noise
    "assets/actors/kravo/sfx/crash": {
        "layers": [thump(120, 45, 0.22), noise_burst(0.18, 4500), click(0.03, 2500),
                   "synth 0.2 square 620:380 gain -14 fade q 0.002 0.2 0.17",
                   "synth 0.16 square 910:520 gain -16 fade q 0.002 0.16 0.14 pad 0.02"],
        "post": "overdrive 10"},
    "assets/actors/kravo/sfx/victory": {
        "layers": notes([(0.0, 0.18, 349.23), (0.0, 0.18, 440.0), (0.26, 0.6, 349.23), (0.26, 0.6, 440.0),
                         (0.26, 0.6, 523.25)], "square", 0.2, -9) +
        [thump(90, 40, 0.3, 0.26)],
        "post": "lowpass 3500 reverb 25"},

    # --- voxelon_zintu: the video reposter (videos finished, taken, thrown, landing) -----
    # a bright two-note "ding" when a video is finished
    "assets/actors/voxelon_zintu/sfx/zintu_video_produce": {
        "layers": notes([(0.0, 0.09, 1174.66), (0.09, 0.16, 1567.98)], "sine", 0.1, -4) + [click(0.01, 5000)],
        "post": "reverb 20"},
    # a soft upward blip when a follower takes one
    "assets/actors/voxelon_zintu/sfx/zintu_video_pickup": {
        "layers": ["synth 0.12 sine 700/1500 fade q 0.002 0.12 0.08", click(0.01, 4000)]},
    # the first throw: a little tape-rewind whirr
    "assets/actors/voxelon_zintu/sfx/zintu_video_attack": {
        "layers": ["synth 0.3 square 300/1400 gain -10 fade q 0.005 0.3 0.1 lowpass 3000",
                   noise_burst(0.25, 3000)]},
    # every later throw: a short whoosh
    "assets/actors/voxelon_zintu/sfx/zintu_video_throw": {
        "layers": [noise_burst(0.14, 2500), "synth 0.14 sine 900/500 gain -10 fade q 0.002 0.14 0.1"]},
    # a plastic clack on a hit
    "assets/actors/voxelon_zintu/sfx/zintu_video_hit": {
        "layers": [click(0.02, 3000), thump(260, 120, 0.1), noise_burst(0.08, 5000)]},
    "assets/actors/voxelon_zintu/sfx/victory": {
        "layers": notes([(0.0, 0.15, 659.25), (0.15, 0.15, 783.99), (0.3, 0.15, 1046.5), (0.45, 0.5, 1318.5)],
                        "sine", 0.3, -4) + ["synth 0.95 triangle 329.6 gain -10 fade q 0.01 0.95 0.5"],
        "post": "reverb 30"},
    # --- grampo: the phone-scrolling old man ---------------------------------------------
    # a quick whoosh of the phone leaving his hand
    "assets/actors/grampo/sfx/phone_throw": {
        "layers": ["synth 0.16 pinknoise fade q 0.01 0.16 0.12 bandpass 1500 2q",
                   "synth 0.16 sine 700/1300 gain -14 fade q 0.005 0.16 0.1"], "rms_cap": -16},
    # a plastic smack of the phone on a fighter
    "assets/actors/grampo/sfx/phone_hit": {
        "layers": [thump(260, 110, 0.1), click(0.02, 2600), noise_burst(0.06, 3800)], "rms_cap": -16},
    # the scroll: swipe after swipe of bright little blips for the whole roll
    "assets/actors/grampo/sfx/scroll_video": {
        "layers": notes([(0.12 * i, 0.07, [660.0, 880.0, 740.0, 990.0][i % 4]) for i in range(15)], "sine", 0.04, -10) +
        ["synth 0.12 pinknoise gain -20 fade q 0.01 0.12 0.1 highpass 3000 pad %.2f" % (0.24 * i) for i in range(8)],
        "length": 1.85, "rms_cap": -18},
    "assets/actors/grampo/sfx/victory": {
        "layers": notes([(0.0, 0.16, 392.0), (0.16, 0.16, 329.63), (0.32, 0.16, 392.0), (0.48, 0.6, 523.25)],
                        "triangle", 0.3, -4) + ["synth 0.6 sine 130.81 gain -10 fade q 0.01 0.6 0.4 pad 0.48"],
        "post": "reverb 30"},
    # --- tiger: roar, claw and bite ----------------------------------------------------
    # a roar: a low growling vowel that swells, with rumbling noise under it
    "assets/actors/tiger/sfx/roar": {
        "layers": vowel(110, 80, 0.9, [(600, 3, 0), (1000, 4, -4), (2400, 5, -14)]) +
        ["synth 0.9 brownnoise gain -4 fade q 0.08 0.9 0.5 lowpass 500 tremolo 18 40", thump(90, 40, 0.5)],
        "post": "overdrive 10 reverb 30"},
    "assets/actors/tiger/sfx/claw_roar": {
        "layers": vowel(160, 120, 0.3, [(700, 4, 0), (1200, 5, -6)]) +
        ["synth 0.2 whitenoise gain -8 fade q 0.004 0.2 0.16 bandpass 2400 1q"],
        "post": "overdrive 8"},
    "assets/actors/tiger/sfx/claw": {
        "layers": ["synth 0.16 whitenoise fade q 0.003 0.16 0.13 bandpass 2600 1.4q bend -f 80 0,-700,0.1",
                   thump(180, 70, 0.1), click(0.02, 3500)]},
    "assets/actors/tiger/sfx/execute_roar": {
        "layers": vowel(150, 70, 0.7, [(650, 3, 0), (1100, 4, -3), (2500, 5, -12)]) +
        ["synth 0.7 brownnoise gain -2 fade q 0.02 0.7 0.4 lowpass 700", thump(120, 35, 0.4)],
        "post": "overdrive 14 reverb 25"},
    "assets/actors/tiger/sfx/execute_bite_1": {
        "layers": [thump(200, 50, 0.18), click(0.04, 1800), noise_burst(0.12, 2500, "pinknoise")],
        "post": "overdrive 10"},
    "assets/actors/tiger/sfx/execute_bite_2": {
        "layers": [thump(170, 45, 0.2), click(0.03, 2400), click(0.03, 1500, 0.05), noise_burst(0.1, 1800)],
        "post": "overdrive 12"},
    "assets/actors/tiger/sfx/victory": {
        "layers": vowel(120, 90, 0.5, [(600, 3, 0), (1000, 4, -4)]) +
        vowel(100, 70, 0.7, [(550, 3, 0), (950, 4, -4)], 0.5),
        "post": "overdrive 6 reverb 30"},

    # --- pelko: the milk-crate thrower ---------------------------------------------
    # gulps: three low bubbly pops
    "assets/actors/pelko/sfx/pelko_drink": {
        "layers": [thump(220, 120, 0.09), thump(200, 110, 0.09, 0.16), thump(240, 120, 0.1, 0.32),
                   "synth 0.45 brownnoise gain -16 fade q 0.02 0.45 0.2 lowpass 900"]},
    # "ugh...": a sinking groan the first time the milk turns
    "assets/actors/pelko/sfx/pelko_poison_voice": {
        "layers": vowel(180, 110, 0.8, UH) + ["synth 0.8 sine 6 gain -30"], "post": "tremolo 7 40"},
    "assets/actors/pelko/sfx/pelko_sick_1": {"layers": vowel(150, 120, 0.16, OH), "post": "overdrive 6"},
    "assets/actors/pelko/sfx/pelko_sick_2": {"layers": vowel(170, 130, 0.14, UH) + [noise_burst(0.08, 900)],
                                             "post": "overdrive 6"},
    # a heave and a whoosh
    "assets/actors/pelko/sfx/pelko_throw": {
        "layers": ["synth 0.3 pinknoise fade q 0.05 0.3 0.2 bandpass 1600 1q",
                   "synth 0.3 sine 300:160 gain -10 fade q 0.01 0.3 0.2"]},
    "assets/actors/pelko/sfx/pelko_throw_voice_1": {"layers": vowel(240, 300, 0.32, AH), "post": "overdrive 4"},
    "assets/actors/pelko/sfx/pelko_throw_voice_2": {"layers": vowel(200, 320, 0.22, OH) + vowel(320, 260, 0.26, AH, 0.2),
                                                    "post": "overdrive 4"},
    "assets/actors/pelko/sfx/pelko_throw_voice_3": {"layers": vowel(280, 200, 0.36, AH), "post": "overdrive 4"},
    # a glass clink
    "assets/actors/pelko/sfx/pelko_pickup": {
        "layers": ["synth 0.15 sine 2350 fade q 0.001 0.15 0.13", "synth 0.15 sine 3520 gain -8 fade q 0.001 0.12 0.1",
                   click(0.01, 5000)]},
    # a plastic crate bursting: a hollow thud, a rattle and breaking glass
    "assets/actors/pelko/sfx/pelko_crate_crash": {
        "layers": [thump(160, 70, 0.16), noise_burst(0.12, 3000), click(0.02, 2000),
                   "synth 0.25 whitenoise gain -6 fade q 0.001 0.25 0.2 highpass 4500 pad 0.03",
                   "synth 0.2 sine 3100 gain -12 fade q 0.001 0.2 0.18 pad 0.04"]},
    "assets/actors/pelko/sfx/victory": {
        "layers": notes([(0.0, 0.15, 392.0), (0.15, 0.15, 493.88), (0.3, 0.15, 587.33), (0.45, 0.55, 783.99)],
                        "triangle", 0.4, -3) + [thump(200, 120, 0.1, 0.45)],
        "post": "reverb 30"},

    # --- total_station: the surveyor's instrument and its shovel-swinging seniors -------
    # a senior burrowing up: a low rumble of earth with a few clods knocking about
    "assets/actors/total_station/summon_burrow": {
        "layers": ["synth 0.7 brownnoise gain -2 fade q 0.05 0.7 0.35 lowpass 600 tremolo 14 50",
                   thump(80, 40, 0.35), thump(120, 60, 0.12, 0.25), noise_burst(0.08, 1500, "pinknoise", 0.45)],
        "rms_cap": -14},
    # the shovel's charge: a blade scraping the ground, rising as it winds up
    "assets/actors/total_station/shovel_charge": {
        "layers": ["synth 1.0 pinknoise fade q 0.1 1.0 0.2 bandpass 1200 2q bend -f 40 0,900,0.9",
                   "synth 1.0 sine 180:420 gain -16 fade q 0.1 1.0 0.2"],
        "rms_cap": -18},
    # the swing: a heavy whoosh
    "assets/actors/total_station/shovel_release": {
        "layers": ["synth 0.26 pinknoise fade q 0.02 0.26 0.18 bandpass 900 1q",
                   "synth 0.26 sine 260:120 gain -12 fade q 0.01 0.26 0.2"]},
    # the blade landing: a metal clang over a thud
    "assets/actors/total_station/shovel_hit": {
        "layers": [thump(150, 60, 0.16), click(0.02, 2500), "synth 0.22 sine 1420 gain -10 fade q 0.001 0.22 0.2",
                   "synth 0.22 sine 2130 gain -16 fade q 0.001 0.18 0.16"]},
    "assets/actors/total_station/sfx/victory": {
        "layers": notes([(0.0, 0.12, 1318.5), (0.16, 0.12, 1318.5), (0.32, 0.12, 1568.0), (0.5, 0.5, 2093.0)],
                        "sine", 0.2, -4) + ["synth 0.9 triangle 523.25 gain -12 fade q 0.01 0.9 0.5 pad 0.1"],
        "post": "reverb 25"},
    # --- rovik: the tomato thrower; each voice line is one throw of the loop ------------
    # a rising whistle from high above, then the wind of the fall
    "assets/actors/rovik/sfx/rovik_entrance": {
        "layers": ["synth 0.7 sine 600:1500 gain -4 fade q 0.05 0.7 0.2",
                   "synth 0.7 pinknoise gain -10 fade q 0.3 0.7 0.1 bandpass 900 1q"]},
    # a heavy boot landing: a low thump with a puff of grit
    "assets/actors/rovik/sfx/rovik_landing": {
        "layers": [thump(120, 40, 0.28), noise_burst(0.2, 1400, "brownnoise"), click(0.03, 1800)],
        "post": "overdrive 6"},
    # "hey-yah!": the combo call before the barrage
    "assets/actors/rovik/sfx/rovik_combo_intro": {
        "layers": vowel(200, 240, 0.22, AH) + vowel(260, 200, 0.38, AH, 0.26), "post": "overdrive 4 reverb 15"},
    # the splat of a ripe tomato
    "assets/actors/rovik/sfx/rovik_tomato_hit": {
        "layers": [noise_burst(0.12, 1800, "pinknoise"), thump(180, 70, 0.08), click(0.02, 2500)]},
    "assets/actors/rovik/sfx/rovik_tomato_voice_01": {
        "layers": vowel(170, 210, 0.34, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.28"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_02": {
        "layers": vowel(207, 177, 0.38, OH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.32"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_03": {
        "layers": vowel(244, 284, 0.42, UH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.36"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_04": {
        "layers": vowel(281, 251, 0.46, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.4"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_05": {
        "layers": vowel(318, 358, 0.5, OH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.44"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_06": {
        "layers": vowel(205, 175, 0.34, UH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.28"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_07": {
        "layers": vowel(242, 282, 0.38, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.32"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_08": {
        "layers": vowel(279, 249, 0.42, OH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.36"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_09": {
        "layers": vowel(316, 356, 0.46, UH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.4"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_10": {
        "layers": vowel(203, 173, 0.5, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.44"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_11": {
        "layers": vowel(240, 280, 0.34, OH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.28"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_12": {
        "layers": vowel(277, 247, 0.38, UH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.32"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_13": {
        "layers": vowel(314, 354, 0.42, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.36"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_14": {
        "layers": vowel(201, 171, 0.46, OH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.4"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_15": {
        "layers": vowel(238, 278, 0.5, UH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.44"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/rovik_tomato_voice_16": {
        "layers": vowel(275, 245, 0.34, AH) + ["synth 0.06 whitenoise gain -14 fade q 0.002 0.06 0.05 highpass 2500 pad 0.28"],
        "post": "overdrive 3"},
    "assets/actors/rovik/sfx/victory": {
        "layers": vowel(220, 280, 0.3, AH) + notes([(0.3, 0.15, 523.25), (0.45, 0.15, 659.25), (0.6, 0.4, 783.99)],
                                                   "triangle", 0.3, -6),
        "post": "reverb 25"},
    # --- hoodlum: the scooter hoodlum and the scooter he leaves behind ---------------
    # an engine revving on the spot: a rising buzzy saw under tyre hiss
    "assets/actors/hoodlum/sfx/burnout": {
        "layers": ["synth 1.0 sawtooth 70:190 gain -4 fade q 0.05 1.0 0.2 tremolo 28 60",
                   "synth 1.0 pinknoise gain -10 fade q 0.2 1.0 0.3 highpass 2500"],
        "post": "overdrive 8 lowpass 3500"},
    # the wheelie: the engine screams off
    "assets/actors/hoodlum/sfx/drive": {
        "layers": ["synth 0.8 sawtooth 190:320 gain -4 fade q 0.01 0.8 0.4 tremolo 40 40",
                   "synth 0.8 square 95:160 gain -12 fade q 0.01 0.8 0.4"],
        "post": "overdrive 6 lowpass 4000"},
    "assets/actors/hoodlum/sfx/scooter_damage": {"layers": [thump(160, 70, 0.12), click(0.03, 2200)]},
    "assets/actors/hoodlum/sfx/crash": {
        "layers": [thump(110, 40, 0.3), noise_burst(0.25, 4000), click(0.03, 2600),
                   "synth 0.22 square 700:300 gain -14 fade q 0.002 0.22 0.2"],
        "post": "overdrive 8"},
    "assets/actors/hoodlum/sfx/stab": {
        "layers": ["synth 0.12 whitenoise fade q 0.005 0.12 0.1 bandpass 3500 2q", "synth 0.08 sine 900:300 gain -8 fade q 0.002 0.08 0.07"]},
    # his DJ track: 16 s at 120 BPM, kick on every beat, hats between, a bouncing bass and a stab riff
    "assets/actors/hoodlum/sfx/scooter_dj": {"layers": dj_layers(), "length": 16.0, "rms_cap": -16},
    "assets/actors/hoodlum/sfx/victory": {
        "layers": notes([(0.0, 0.12, 392.0), (0.12, 0.12, 466.16), (0.24, 0.12, 523.25), (0.36, 0.5, 698.46)],
                        "sawtooth", 0.3, -8) + [thump(80, 40, 0.2, 0.36)],
        "post": "lowpass 3000 reverb 20"},
    # the scooter never wins alone; its data still carries a victory toot like every fighter's
    "assets/actors/hoodlum_scooter/sfx/victory": {
        "layers": notes([(0.0, 0.12, 659.25), (0.18, 0.3, 659.25)], "square", 0.1, -8), "post": "lowpass 3000"},
    "assets/actors/hoodlum_scooter/sfx/scooter_hit": {"layers": [thump(220, 120, 0.08), click(0.02, 3000)]},
    "assets/actors/hoodlum_scooter/sfx/bomb_planted": {
        "layers": ["synth 0.1 square 1200 gain -6 fade q 0.002 0.1 0.05", "synth 0.1 square 1600 gain -6 fade q 0.002 0.1 0.05 pad 0.14"]},
    # the countdown: beeps quickening over exactly 3.5 s, its length is the bomb's fuse
    "assets/actors/hoodlum_scooter/sfx/bomb_countdown": {"layers": countdown_beeps(3.5), "length": 3.5},
    # the blast and its long rumble: exactly 4.5 s, the battle's end waits for it
    "assets/actors/hoodlum_scooter/sfx/bomb_explosion": {
        "layers": [thump(80, 25, 1.6), noise_burst(1.2, 3000), "synth 4.5 brownnoise gain -6 fade q 0.01 4.5 4.0 lowpass 400"],
        "post": "overdrive 10 reverb 60", "length": 4.5},
    "assets/actors/hoodlum_scooter/sfx/bomb_defused": {
        "layers": notes([(0.0, 0.1, 880.0), (0.12, 0.1, 660.0), (0.24, 0.3, 440.0)], "sine", 0.2, -4)},
    # --- starveil: the evolving gunner ---------------------------------------------------
    # a quick arm swing and a whoosh of the thrown weapon
    "assets/actors/starveil/sfx/throw": {
        "layers": ["synth 0.22 pinknoise fade q 0.03 0.22 0.16 bandpass 1800 0.8q bend -f 60 0,500,0.12",
                   "synth 0.18 sine 260:150 gain -12 fade q 0.01 0.18 0.12"]},
    # the rifle: a hard crack over a short low boom
    "assets/actors/starveil/sfx/ak_fire": {
        "layers": [click(0.02, 2500), noise_burst(0.09, 4200), thump(150, 55, 0.12),
                   "synth 0.06 square 90:60 gain -10 fade q 0.001 0.06 0.05"],
        "post": "overdrive 12"},
    # evolving: a rising shimmer of bright notes
    "assets/actors/starveil/sfx/evolve": {
        "layers": notes([(0.0, 0.16, 523.25), (0.09, 0.16, 659.25), (0.18, 0.16, 783.99), (0.27, 0.4, 1046.5)],
                        "triangle", 0.3, -4) +
        ["synth 0.65 sine 900:2400 gain -18 fade q 0.05 0.65 0.3 tremolo 18 50"],
        "post": "reverb 35"},
    # a rock thudding into a body
    "assets/actors/starveil/sfx/stone_hit": {
        "layers": [thump(140, 60, 0.12), noise_burst(0.07, 1600, "brownnoise"), click(0.015, 2200)]},
    # a blade biting in: a bright metal ring over a slice
    "assets/actors/starveil/sfx/blade_hit": {
        "layers": ["synth 0.12 whitenoise fade q 0.002 0.12 0.1 bandpass 3200 1.2q",
                   "synth 0.18 sine 1870 gain -10 fade q 0.001 0.18 0.16",
                   "synth 0.16 sine 2790 gain -14 fade q 0.001 0.14 0.12", thump(160, 80, 0.06)]},
    # a bullet's small smack
    "assets/actors/starveil/sfx/ak_hit": {
        "layers": [click(0.012, 3000), thump(200, 90, 0.05), noise_burst(0.04, 2600)]},
    "assets/actors/starveil/sfx/victory": {
        "layers": notes([(0.0, 0.12, 392.0), (0.12, 0.12, 523.25), (0.24, 0.12, 659.25), (0.36, 0.6, 783.99)],
                        "square", 0.45, -8) + [click(0.02, 2500, 0.36), thump(150, 60, 0.1, 0.36)],
        "post": "reverb 30"},
}

# --- orvan: a looping beam hum, the hit crackle, the overheat hiss, six zither plucks -
ORVAN_PENTATONIC = [293.66, 329.63, 369.99, 440.0, 493.88, 587.33]


def orvan_pluck(fq, pad=0.0):
    """A plucked zither string: the pluck voice with a faint octave and a soft body thump."""
    return [f"synth 0.7 pluck {fq} fade q 0.001 0.7 0.6 pad {pad}",
            f"synth 0.5 pluck {round(fq * 2, 2)} gain -10 fade q 0.001 0.5 0.45 pad {pad}",
            f"synth 0.06 sine {round(fq / 2, 2)} gain -8 fade q 0.001 0.06 0.05 pad {pad}"]


ORVAN_SOUNDS = {
    # whole cycles of every tone and of the tremolo in exactly 1 s, and no fades, so it loops without a seam
    "assets/actors/orvan/sfx/laser": {
        "layers": ["synth 1.0 sawtooth 110 gain -14 lowpass 1400",
                   "synth 1.0 sine 440 gain -6 tremolo 12 35",
                   "synth 1.0 sine 880 gain -16"], "length": 1.0, "rms_cap": -22},
    "assets/actors/orvan/sfx/laser_hit": {
        "layers": ["synth 0.11 whitenoise fade q 0.001 0.11 0.09 bandpass 2400 1q tremolo 70 80",
                   "synth 0.11 sine 900/300 gain -6 fade q 0.001 0.11 0.09"], "rms_cap": -18},
    "assets/actors/orvan/sfx/overheat": {
        "layers": ["synth 0.9 whitenoise fade q 0.01 0.9 0.7 highpass 2500 lowpass 9000",
                   "synth 0.5 square 660/180 gain -10 fade q 0.005 0.5 0.3 lowpass 3000",
                   click(0.02, 3000)], "rms_cap": -16},
    "assets/actors/orvan/sfx/victory": {
        "layers": [layer for i, fq in enumerate([293.66, 369.99, 440.0, 587.33])
                   for layer in orvan_pluck(fq, round(0.12 * i, 2))], "post": "reverb 30"},
}
for _i, _fq in enumerate(ORVAN_PENTATONIC, start=1):
    ORVAN_SOUNDS[f"assets/actors/orvan/sfx/guzheng_{_i}"] = {"layers": orvan_pluck(_fq), "post": "reverb 20"}
RECIPES.update(ORVAN_SOUNDS)
# --- dealer_guy: the card dealer (a card dealt, a card striking, his win) ----------
RECIPES.update({
    # a quick paper flick: a short bright noise swish with a tiny snap
    "assets/actors/dealer_guy/sfx/deal": {
        "layers": ["synth 0.07 whitenoise fade q 0.002 0.07 0.06 bandpass 3800 1.5q", click(0.012, 6000)],
        "rms_cap": -18},
    # a card edge slicing in: a thin high swish ending on a dry tap
    "assets/actors/dealer_guy/sfx/card_hit": {
        "layers": ["synth 0.1 whitenoise fade q 0.001 0.1 0.08 highpass 2500 bend -f 80 0,-600,0.08",
                   thump(300, 140, 0.05, 0.04), click(0.01, 3500, 0.04)], "rms_cap": -16},
    # a riffle of cards, then a bright little fanfare
    "assets/actors/dealer_guy/sfx/victory": {
        "layers": [click(0.012, 4000, round(0.025 * i, 3)) for i in range(12)] +
        notes([(0.34, 0.12, 659.25), (0.46, 0.12, 830.61), (0.58, 0.45, 987.77)], "triangle", 0.35, -4),
        "post": "reverb 25"},
})

# --- french_gambler: cards flicked, a shoe flung, and the taunts of his recall --------
# the taunt and the shoe taunt set how long the recall waits, so their lengths are fixed
RECIPES.update({
    # a stiff card snapping into a body
    "assets/actors/french_gambler/sfx/french_card_hit": {
        "layers": [click(0.015, 3000), thump(280, 130, 0.06), "synth 0.05 whitenoise fade q 0.001 0.05 0.04 bandpass 2800 2q"],
        "rms_cap": -16},
    # a heavy whoosh of a shoe leaving his hand
    "assets/actors/french_gambler/sfx/french_shoe_fire": {
        "layers": ["synth 0.22 pinknoise fade q 0.02 0.22 0.16 bandpass 900 1.5q", thump(150, 90, 0.12)]},
    # "hoh-hoh-hon": three smug low chuckles
    "assets/actors/french_gambler/sfx/french_taunt_1": {
        "layers": vowel(180, 150, 0.13, OH) + vowel(170, 140, 0.13, OH, 0.16) + vowel(200, 130, 0.16, UH, 0.32),
        "post": "overdrive 4 reverb 15", "length": 0.5},
    # a riffle: the lying cards answering his call
    "assets/actors/french_gambler/sfx/french_check_cards": {
        "layers": [click(0.012, 3500, round(0.02 * i, 3)) for i in range(14)], "length": 0.32, "rms_cap": -16},
    # "ah-HA!": a rising call as the shoes fly
    "assets/actors/french_gambler/sfx/french_taunt_shoe": {
        "layers": vowel(170, 200, 0.2, AH) + vowel(260, 340, 0.3, AH, 0.22),
        "post": "overdrive 5 reverb 20", "length": 0.6},
    "assets/actors/french_gambler/sfx/victory": {
        "layers": notes([(0.0, 0.14, 523.25), (0.14, 0.14, 659.25), (0.28, 0.14, 783.99), (0.42, 0.55, 1046.5)],
                        "triangle", 0.35, -4) + vowel(200, 240, 0.3, AH, 0.45),
        "post": "reverb 25"},
})
