"""Gemlore's sounds, synthesised from tones, envelopes and filtered noise.

    synth.py OUT_DIR

writes the 46 effects of the sound table and the two music loops under OUT_DIR/sounds/
with the game's file names (.mp3 through lame, .ogg through oggenc). Effects are mono
22050 Hz, the music mono 44100 Hz. Every sound is normalised to the same loudness (RMS
over its audible part) and limited below full scale, so none is much louder than another.
The music is rendered as a circular buffer, so note tails that run past the end wrap
around to the start and the loop is seamless. Randomness comes from fixed seeds.
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 22050
MUSIC_SR = 44100


# ---------------------------------------------------------------- building blocks


def t_of(d, sr=SR):
    return np.arange(int(d * sr)) / sr


def env(d, a=0.005, dec=None, s_level=1.0, r=0.05, sr=SR, curve=4.0):
    """Attack, exponential decay to a sustain level, release to zero at the end."""
    t = t_of(d, sr)
    e = np.ones_like(t)
    if a > 0:
        e = np.minimum(e, t / a)
    if dec:
        e = e * (s_level + (1 - s_level) * np.exp(-np.maximum(t - a, 0) / dec))
    if r > 0:
        e = e * np.clip((d - t) / r, 0, 1)
    return e


def tone(f, d, harm=(1.0,), sr=SR, phase=0.0):
    """A tone of frequency f (a number or an array per sample) with harmonics."""
    n = int(d * sr)
    if np.ndim(f) == 0:
        f = np.full(n, float(f))
    else:
        f = np.asarray(f, dtype=float)[:n]
        if len(f) < n:  # a sweep shorter than the tone holds its last frequency
            f = np.concatenate([f, np.full(n - len(f), f[-1])])
    ph = 2 * np.pi * np.cumsum(f) / sr + phase
    out = np.zeros(n)
    for k, amp in enumerate(harm, start=1):
        out += amp * np.sin(k * ph)
    return out


def sweep(f0, f1, d, sr=SR, kind="exp"):
    t = t_of(d, sr)
    if kind == "exp":
        return f0 * (f1 / f0) ** (t / d)
    return f0 + (f1 - f0) * t / d


def noise(d, seed, sr=SR):
    return np.random.default_rng(seed).uniform(-1, 1, int(d * sr))


def band(x, lo, hi, sr=SR):
    """Band-pass (or low-pass with lo=0) by shaping the spectrum with soft edges."""
    X = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / sr)
    g = np.ones_like(f)
    if lo > 0:
        g *= 1 / (1 + (lo / np.maximum(f, 1e-3)) ** 4)
    if hi:
        g *= 1 / (1 + (f / hi) ** 4)
    return np.fft.irfft(X * g, len(x))


def bell(f, d, decay=0.25, sr=SR):
    """A bright bell: inharmonic partials decaying at their own rates."""
    t = t_of(d, sr)
    out = np.zeros_like(t)
    for ratio, amp, dk in ((1.0, 1.0, 1.0), (2.0, 0.5, 0.7), (2.76, 0.3, 0.5), (4.07, 0.18, 0.35), (5.4, 0.1, 0.25)):
        out += amp * np.sin(2 * np.pi * f * ratio * t) * np.exp(-t / (decay * dk))
    return out * env(d, 0.002, r=0.02, sr=sr)


def pluck(f, d, decay=0.3, sr=SR, bright=0.6):
    t = t_of(d, sr)
    out = np.zeros_like(t)
    for k in range(1, 7):
        out += (bright ** (k - 1)) / k * np.sin(2 * np.pi * f * k * t) * np.exp(-t * k / decay)
    return out * env(d, 0.003, r=0.03, sr=sr)


def place(d, events):
    """A buffer of d seconds with (start time, signal) events added in."""
    out = np.zeros(int(d * SR))
    for at, sig in events:
        i = int(at * SR)
        j = min(len(out), i + len(sig))
        out[i:j] += sig[:j - i]
    return out


def note(n):
    """Frequency of a MIDI note number."""
    return 440.0 * 2 ** ((n - 69) / 12)


# ---------------------------------------------------------------- effects


def fx_button():
    d = 0.09
    return tone(sweep(900, 1500, d), d, (1, 0.2)) * env(d, 0.002, 0.03, 0.0, 0.01) + \
        0.3 * band(noise(d, 1), 2000, 8000) * env(d, 0.001, 0.008, 0, 0.01)


def fx_drop():
    d = 0.16
    return tone(sweep(520, 220, d), d, (1, 0.3)) * env(d, 0.003, 0.05, 0.0, 0.02)


def explosion(d, seed, lo_hz, thump_hz, crunch=0.0):
    n = band(noise(d, seed), 0, lo_hz) * env(d, 0.003, d * 0.28, 0.0, 0.05)
    thump = tone(sweep(thump_hz, 35, d * 0.6), d, (1, 0.3)) * env(d, 0.002, d * 0.18, 0.0, 0.05)
    out = n * 1.4 + thump * 1.2
    if crunch:
        c = band(noise(d, seed + 1), 1500, 6000) * env(d, 0.001, 0.05, 0.0, 0.02)
        out += crunch * c
    return out


def fx_bigbomb():
    return explosion(1.3, 2, 900, 120, 0.5)


def fx_blockbomb():
    return explosion(0.9, 3, 1500, 150, 0.9)


def fx_bomb():
    return explosion(0.6, 4, 1800, 170, 0.4)


def shimmer(d, f0, f1, seed, n=10):
    rng = np.random.default_rng(seed)
    ev = []
    for i in range(n):
        at = d * 0.8 * i / n
        f = f0 * (f1 / f0) ** (i / max(1, n - 1)) * rng.uniform(0.98, 1.02)
        ev.append((at, bell(f, min(0.35, d - at), 0.12)))
    return place(d, ev)


def fx_bomb3():
    d = 0.8
    zap = tone(sweep(300, 2400, d * 0.7), d, (1, 0.5, 0.25)) * env(d, 0.01, 0.3, 0.0, 0.1)
    return 0.6 * zap + shimmer(d, 900, 2600, 5, 8)


def fx_rainbow():
    d = 0.95
    ev = [(i * 0.06, bell(note(72 + s), 0.4, 0.15)) for i, s in enumerate((0, 4, 7, 12, 16, 19, 24, 28))]
    return place(d, ev) + 0.2 * band(noise(d, 6), 4000, 9000) * env(d, 0.05, 0.3, 0.0, 0.2)


def whoosh(d, seed, up=True):
    n = noise(d, seed)
    lo, hi = (400, 3000) if up else (3000, 400)
    # a sweeping band made of three overlapping bands faded across
    parts = []
    for k, c in enumerate(np.linspace(lo, hi, 4)):
        w = np.exp(-((np.linspace(0, 3, len(n)) - k) ** 2) * 1.5)
        parts.append(band(n, c * 0.6, c * 1.5) * w)
    return sum(parts) * env(d, d * 0.3, None, 1.0, d * 0.5)


def fx_booster():
    d = 0.7
    return 0.8 * whoosh(d, 7) + place(d, [(0.2, bell(note(84), 0.45, 0.2)), (0.3, bell(note(91), 0.4, 0.2))])


PENTA = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21]


def fx_clear(level):
    """Match chimes; each cascade step is a note higher on a pentatonic scale."""
    d = 0.45
    base = 67 + PENTA[min(level, len(PENTA) - 1)]
    a = bell(note(base), d, 0.16)
    b = bell(note(base + 7), d - 0.06, 0.14)
    return place(d, [(0, a), (0.06, 0.6 * b)]) + 0.15 * band(noise(d, 10 + level), 3000, 8000) * env(d, 0.001, 0.04, 0, 0.05)


def fx_clear_rock():
    d = 0.45
    thud = tone(sweep(180, 60, d), d, (1, 0.4)) * env(d, 0.002, 0.08, 0.0, 0.05)
    crack = band(noise(d, 11), 800, 5000) * env(d, 0.001, 0.03, 0.0, 0.05)
    crackle = band(noise(d, 12), 2000, 7000) * (np.random.default_rng(13).random(int(d * SR)) > 0.985) * 3
    return thud + 0.8 * crack + 0.4 * crackle * env(d, 0.01, 0.15, 0, 0.05)


def fx_create(k):
    d = 0.55
    f0 = (400, 500, 600)[k - 1]
    rise = tone(sweep(f0, f0 * 4, d * 0.6), d, (1, 0.4, 0.2)) * env(d, 0.01, 0.2, 0.0, 0.1)
    return 0.5 * rise + shimmer(d, f0 * 2, f0 * 6, 14 + k, 6)


def fx_create_cream():
    d = 0.4
    ev = [(i * 0.07, tone(sweep(300 + 120 * i, 700 + 150 * i, 0.08), 0.08) * env(0.08, 0.005, 0.03, 0, 0.02))
          for i in range(5)]
    return place(d, ev)


def fx_diamond_drop():
    d = 0.55
    return place(d, [(0, bell(note(96), 0.5, 0.18)), (0.08, 0.7 * bell(note(91), 0.45, 0.16)),
                     (0.16, 0.5 * bell(note(88), 0.38, 0.14))])


def fx_eat_cream():
    d = 0.3
    f = sweep(600, 180, d)
    wob = 1 + 0.2 * np.sin(2 * np.pi * 30 * t_of(d))
    return tone(f * wob, d, (1, 0.5, 0.3)) * env(d, 0.01, 0.12, 0, 0.05) + \
        0.3 * band(noise(d, 17), 300, 2000) * env(d, 0.01, 0.1, 0, 0.05)


def fx_eat_hex():
    """The rope of a tied gem snapping."""
    d = 0.35
    snap = band(noise(d, 18), 1000, 6000) * env(d, 0.001, 0.015, 0, 0.01)
    twang = pluck(196, d, 0.12, bright=0.8) * (1 + 0.05 * np.sin(2 * np.pi * 7 * t_of(d)))
    return snap * 1.2 + twang


def fanfare(notes, step, d, decay=0.35):
    ev = []
    for i, n in enumerate(notes):
        ev.append((i * step, pluck(note(n), min(d - i * step, 0.8), decay, bright=0.7)))
        ev.append((i * step, 0.4 * bell(note(n + 12), min(d - i * step, 0.6), 0.2)))
    return place(d, ev)


def fx_excellent():
    return fanfare([72, 76, 79, 84, 88], 0.08, 1.0)


def fx_game_star(k):
    d = 0.7
    base = (76, 79, 84)[k - 1]
    return place(d, [(0, bell(note(base), 0.65, 0.25)), (0.05, 0.6 * bell(note(base + 12), 0.6, 0.2))]) + \
        shimmer(d, note(base + 12), note(base + 24), 20 + k, 5) * 0.5


def fx_game_failed():
    d = 1.5
    ev = []
    for i, n in enumerate((67, 66, 65, 62)):
        ln = 0.34 if i < 3 else 0.6
        f = note(n) * (1 + 0.012 * np.sin(2 * np.pi * 5 * t_of(ln)))
        ev.append((i * 0.3, tone(f, ln, (1, 0.6, 0.4, 0.25, 0.1)) * env(ln, 0.03, 0.3, 0.5, 0.1)))
    return place(d, ev)


def fx_get_diamond():
    d = 0.5
    return place(d, [(0, bell(note(88), 0.3, 0.12)), (0.09, bell(note(95), 0.4, 0.16))])


def fx_jelly():
    d = 0.35
    t = t_of(d)
    f = 260 * (1 + 0.35 * np.sin(2 * np.pi * 14 * t) * np.exp(-t / 0.15))
    return tone(f, d, (1, 0.3)) * env(d, 0.004, 0.12, 0.0, 0.05)


def fx_last_hilarity():
    notes = [72, 76, 79, 84, 79, 84, 88, 91]
    return fanfare(notes, 0.1, 1.3, 0.25)


def fx_last_moves():
    d = 0.6
    b = tone(880, 0.14, (1, 0.3, 0.1)) * env(0.14, 0.005, None, 1.0, 0.04)
    return place(d, [(0, b), (0.22, b)])


def fx_line_bomb():
    d = 0.5
    zap = tone(sweep(2400, 200, d * 0.8), d, (1, 0.5, 0.3, 0.2)) * env(d, 0.003, 0.15, 0.0, 0.05)
    return zap + 0.4 * band(noise(d, 25), 1000, 5000) * env(d, 0.002, 0.08, 0, 0.05)


def fx_misoperation():
    d = 0.28
    return tone(150, d, (1, 0.6, 0.5, 0.4, 0.3)) * env(d, 0.005, None, 1.0, 0.06) * \
        (0.7 + 0.3 * np.sign(np.sin(2 * np.pi * 18 * t_of(d))))


def fx_board_in():
    d = 0.65
    return 0.7 * whoosh(d, 26, True) + place(d, [(0.3, bell(note(84), 0.35, 0.15)), (0.38, bell(note(88), 0.27, 0.15))])


def fx_board_out():
    return 0.8 * whoosh(0.5, 27, False)


def fx_move():
    d = 0.16
    return band(noise(d, 28), 800, 4000) * env(d, 0.03, None, 1.0, 0.1) * 0.8 + \
        0.2 * tone(sweep(300, 600, d), d) * env(d, 0.02, 0.05, 0, 0.05)


def fx_open_comic():
    d = 0.85
    flip = band(noise(d, 29), 1500, 6000) * env(d, 0.01, 0.08, 0, 0.1)
    return 0.6 * flip + shimmer(d, 600, 2000, 30, 9)


def fx_showtime():
    d = 1.5
    fan = fanfare([67, 72, 76, 79, 84, 88, 91], 0.09, d, 0.4)
    roll = band(noise(d, 31), 200, 3000) * env(d, 0.02, 0.5, 0.0, 0.3) * 0.3
    return fan + roll


def fx_xbomb():
    d = 0.75
    a = tone(sweep(2000, 250, 0.4), 0.4, (1, 0.5, 0.3)) * env(0.4, 0.003, 0.12, 0, 0.05)
    b = tone(sweep(2600, 300, 0.4), 0.4, (1, 0.5, 0.3)) * env(0.4, 0.003, 0.12, 0, 0.05)
    return place(d, [(0, a), (0.14, b)]) + 0.3 * explosion(d, 32, 2500, 160)


def fx_moss_spread():
    """Moss creeping into a cell: a soft leafy rustle with a low, rising, hollow pop."""
    d = 0.5
    rustle = band(noise(d, 40), 1500, 6000) * env(d, 0.06, 0.18, 0.0, 0.1)
    grains = band(noise(d, 41), 2500, 8000) * (np.random.default_rng(42).random(int(d * SR)) > 0.97) * 2
    pop = tone(sweep(140, 320, 0.18), 0.18, (1, 0.5, 0.2)) * env(0.18, 0.01, 0.06, 0.0, 0.04)
    return 0.6 * rustle + 0.3 * grains * env(d, 0.02, 0.2, 0, 0.1) + place(d, [(0.12, 0.7 * pop)])


def fx_relic_out():
    """A relic leaving the board: a low temple gong, then a falling run of chimes."""
    d = 1.2
    t = t_of(d)
    gong = np.zeros_like(t)
    for ratio, amp, dk in ((1.0, 1.0, 0.9), (1.48, 0.45, 0.6), (2.03, 0.3, 0.45), (2.9, 0.15, 0.3)):
        gong += amp * np.sin(2 * np.pi * 110 * ratio * t * (1 - 0.01 * t)) * np.exp(-t / dk)
    gong *= env(d, 0.004, r=0.1)
    chimes = [(0.1 + 0.07 * i, 0.45 * bell(note(n), 0.6, 0.2)) for i, n in enumerate((91, 88, 84, 79))]
    return 0.8 * gong + place(d, chimes)


def fx_countdown_tick():
    """A countdown gem counting one down: a wooden clock tick and its tock."""
    d = 0.26
    tick = band(noise(0.03, 43), 2000, 7000) * env(0.03, 0.0005, 0.006, 0, 0.005)
    knock = tone(1250, 0.05, (1, 0.4)) * env(0.05, 0.001, 0.012, 0, 0.01)
    tock = tone(830, 0.06, (1, 0.4)) * env(0.06, 0.001, 0.015, 0, 0.01)
    return place(d, [(0, tick), (0, 0.6 * knock), (0.13, 0.55 * tock)])


def fx_countdown_alarm():
    """A countdown run out: a quick ringing alarm bell that fades."""
    d = 1.0
    t = t_of(d)
    ring = bell(note(88), d, 0.35) + 0.6 * bell(note(93), d, 0.3)
    clapper = (0.55 + 0.45 * np.sign(np.sin(2 * np.pi * 16 * t)))
    return ring * clapper * env(d, 0.003, 0.5, 0.0, 0.2)


EFFECTS = [
    ("Button.mp3", fx_button), ("Drop.mp3", fx_drop), ("BigBomb.mp3", fx_bigbomb),
    ("BlockBomb.mp3", fx_blockbomb), ("Bomb.mp3", fx_bomb), ("bomb_3.mp3", fx_bomb3),
    ("Bomb_RainbowShot.mp3", fx_rainbow), ("Booster.mp3", fx_booster),
] + [("clear_lev%d.mp3" % i, (lambda i=i: fx_clear(i))) for i in range(1, 9)] + [
    ("clear_normal.mp3", lambda: fx_clear(0)), ("Clear_Rock.mp3", fx_clear_rock),
] + [("create_%d.mp3" % i, (lambda i=i: fx_create(i))) for i in range(1, 4)] + [
    ("CreateCream.mp3", fx_create_cream), ("DiamondDrop.mp3", fx_diamond_drop), ("EatCream.mp3", fx_eat_cream),
    ("EatHex.mp3", fx_eat_hex), ("Excellent.mp3", fx_excellent),
] + [("Game_Star_%d.mp3" % i, (lambda i=i: fx_game_star(i))) for i in range(1, 4)] + [
    ("GameFailed.ogg", fx_game_failed), ("GetDiamond.ogg", fx_get_diamond), ("Jelly.mp3", fx_jelly),
    ("Last_Hilarity.mp3", fx_last_hilarity), ("Last_moves_5.mp3", fx_last_moves), ("LineBomb.mp3", fx_line_bomb),
    ("misoperation.mp3", fx_misoperation), ("Mission_Board_in.mp3", fx_board_in),
    ("Mission_Board_out.mp3", fx_board_out), ("move.mp3", fx_move), ("opencomic.ogg", fx_open_comic),
    ("Showtime.ogg", fx_showtime), ("XBomb.mp3", fx_xbomb),
    ("MossSpread.mp3", fx_moss_spread), ("RelicOut.mp3", fx_relic_out),
    ("CountdownTick.mp3", fx_countdown_tick), ("CountdownAlarm.mp3", fx_countdown_alarm),
]


# ---------------------------------------------------------------- music


def music(bpm, bars, chords, melody, seed, swing=0.0, drums=True, sr=MUSIC_SR):
    """A loop of `bars` bars of 4/4: chords (one per bar, MIDI root and quality), an
    arpeggio, a bass line, a melody (list of (beat, midi, beats)) and light drums. Events
    are added into a circular buffer, so the loop has no seam."""
    beat = 60.0 / bpm
    total = int(round(bars * 4 * beat * sr))
    out = np.zeros(total)

    def add(at, sig, gain=1.0):
        i = int(round(at * sr)) % total
        n = len(sig)
        first = min(n, total - i)
        out[i:i + first] += gain * sig[:first]
        if n > first:
            out[:n - first] += gain * sig[first:]

    quality = {"maj": (0, 4, 7, 12), "min": (0, 3, 7, 12), "sus": (0, 5, 7, 12), "7": (0, 4, 7, 10)}
    for b in range(bars):
        root, q = chords[b % len(chords)]
        iv = quality[q]
        t0 = b * 4 * beat
        # pad: soft chord with slow attack
        pd = 4 * beat
        for k in iv[:3]:
            f = note(root + k)
            sig = (tone(f, pd, (1, 0.25, 0.1), sr) + tone(f * 1.003, pd, (1, 0.2), sr)) * \
                env(pd, 0.4, None, 1.0, 0.6, sr)
            add(t0, sig, 0.05)
        # arpeggio in eighths
        for i in range(8):
            n = root + 12 + iv[(i * 3) % 4] if i % 2 else root + 12 + iv[i % 4]
            add(t0 + i * beat / 2 + (swing * beat / 2 if i % 2 else 0), pluck(note(n), 0.5, 0.22, sr, 0.5), 0.1)
        # bass on beats 1 and 3, a passing note on 4
        for at, n, ln in ((0, root - 12, 1.8), (2, root - 12 + iv[2], 1.8), (3.5, root - 12 + 12, 0.5)):
            d = ln * beat
            sig = tone(note(n), d, (1, 0.45, 0.15), sr) * env(d, 0.01, 0.4, 0.5, 0.1, sr)
            add(t0 + at * beat, sig, 0.22)
        if drums:
            for i in range(4):
                at = t0 + i * beat
                if i in (0, 2):
                    d = 0.25
                    k = tone(sweep(150, 45, d, sr), d, (1,), sr) * env(d, 0.002, 0.07, 0, 0.05, sr)
                    add(at, k, 0.35)
                else:
                    d = 0.2
                    sn = band(noise(d, seed + b * 4 + i, sr), 800, 6000, sr) * env(d, 0.001, 0.05, 0, 0.05, sr)
                    add(at, sn, 0.12)
                for h in (0, 0.5):
                    d = 0.06
                    hh = band(noise(d, seed + 1000 + b * 8 + i * 2 + int(h * 2), sr), 6000, 0, sr) * \
                        env(d, 0.001, 0.015, 0, 0.02, sr)
                    add(at + h * beat, hh, 0.06)
    for at, n, ln in melody:
        d = ln * beat
        sig = pluck(note(n), d + 0.3, 0.45, sr, 0.55)
        sig[:int((d + 0.2) * sr)] += 0.35 * bell(note(n + 12), d + 0.2, 0.25, sr)
        add(at * beat, sig, 0.16)
    return out


def game_music():
    chords = [(60, "maj"), (57, "min"), (65, "maj"), (67, "7")] * 2 + [(65, "maj"), (67, "maj"), (64, "min"), (69, "min")] + \
        [(62, "min"), (67, "7"), (60, "maj"), (67, "sus")]
    mel = []
    phrase = [(0, 76, 1), (1, 79, 1), (2, 81, 0.5), (2.5, 79, 0.5), (3, 76, 1), (4, 74, 1), (5, 72, 1), (6, 74, 2)]
    phrase2 = [(0, 72, 0.5), (0.5, 74, 0.5), (1, 76, 1), (2, 79, 1), (3, 84, 1), (4, 83, 1), (5, 79, 1), (6, 76, 2)]
    for rep in range(8):
        ph = phrase if rep % 2 == 0 else phrase2
        for at, n, ln in ph:
            mel.append((rep * 8 + at, n, ln))
    return music(112, 16, chords, mel, 40)


def map_music():
    chords = [(65, "maj"), (62, "min"), (58, "maj"), (60, "sus"), (65, "maj"), (69, "min"), (58, "maj"), (60, "7")] + \
        [(62, "min"), (58, "maj"), (60, "maj"), (65, "maj")]
    mel = []
    phrase = [(0, 77, 1.5), (1.5, 76, 0.5), (2, 74, 1), (3, 72, 1), (4, 74, 2), (6, 69, 2)]
    phrase2 = [(0, 72, 1), (1, 74, 1), (2, 77, 1), (3, 81, 1), (4, 79, 2), (6, 77, 2)]
    for rep in range(6):
        ph = phrase if rep % 2 == 0 else phrase2
        for at, n, ln in ph:
            mel.append((rep * 8 + at, n, ln))
    return music(96, 12, chords, mel, 50, swing=0.15, drums=True)


# ---------------------------------------------------------------- output


def normalise(x, target_rms_db, sr=SR, peak=0.89):
    """Scales so the RMS of the audible part (above -40 dB of the peak) hits the target,
    then limits peaks softly below `peak`."""
    x = x - np.mean(x)
    a = np.abs(x)
    if a.max() == 0:
        return x
    frame = max(1, sr // 100)
    n = len(x) // frame * frame
    rms = np.sqrt(np.mean(x[:n].reshape(-1, frame) ** 2, axis=1)) if n else np.array([np.sqrt(np.mean(x ** 2))])
    loud = rms[rms > a.max() * 0.01]
    cur = np.sqrt(np.mean(loud ** 2)) if len(loud) else np.sqrt(np.mean(x ** 2))
    y = x * (10 ** (target_rms_db / 20) / cur)
    # soft limiter: tanh above the knee
    knee = peak * 0.7
    over = np.abs(y) > knee
    y[over] = np.sign(y[over]) * (knee + (peak - knee) * np.tanh((np.abs(y[over]) - knee) / (peak - knee)))
    return y


def fade_edges(x, sr=SR, ms=4):
    n = int(sr * ms / 1000)
    if len(x) > 2 * n:
        x[:n] *= np.linspace(0, 1, n)
        x[-n:] *= np.linspace(1, 0, n)
    return x


def write_wav(path, x, sr):
    data = (np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(data)


def encode(wav, out, sr, music_=False):
    if out.endswith(".mp3"):
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64" if not music_ else "96", "--noreplaygain",
                        wav, out], check=True)
    else:
        subprocess.run(["oggenc", "-Q", "--serial", "1", "-q", "2" if music_ else "3", "-o", out, wav], check=True)


def main(out):
    d = os.path.join(out, "sounds")
    os.makedirs(d, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, fn in EFFECTS:
            x = fade_edges(normalise(fn(), -16.0))
            wav = os.path.join(tmp, "x.wav")
            write_wav(wav, x, SR)
            encode(wav, os.path.join(d, name), SR)
        for name, fn in (("GameMusic.ogg", game_music), ("MapMusic.ogg", map_music)):
            x = normalise(fn(), -19.0, MUSIC_SR)
            wav = os.path.join(tmp, "m.wav")
            write_wav(wav, x, MUSIC_SR)
            encode(wav, os.path.join(d, name), MUSIC_SR, True)
    assert len(EFFECTS) == 46


if __name__ == "__main__":
    main(sys.argv[1])
