#!/usr/bin/env python3
"""Writes the game's sound effects and ambience loops to assets/sounds/ (mono, 16-bit, 22050 Hz).

Everything is synthesised from a fixed seed, so a rerun gives the same files:
    python3 tools/make_sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
rng = random.Random(20240613)


def seconds(s):
    return int(s * RATE)


def silence(s):
    return [0.0] * seconds(s)


def noise(n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(x, cutoff):
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, centre, q, sweep=None):
    """Resonant band-pass (RBJ biquad); sweep(i) may move the centre per sample."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    coeffs = None
    for i, v in enumerate(x):
        if coeffs is None or (sweep and i % 32 == 0):
            f = sweep(i) if sweep else centre
            w = 2.0 * math.pi * max(20.0, min(f, RATE * 0.45)) / RATE
            alpha = math.sin(w) / (2.0 * q)
            a0 = 1.0 + alpha
            coeffs = (alpha / a0, -alpha / a0, -2.0 * math.cos(w) / a0, (1.0 - alpha) / a0)
        b0, b2, a1, a2 = coeffs
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out.append(y)
    return out


def saw(freq_at, n, phase=0.0):
    out = []
    for i in range(n):
        phase = (phase + freq_at(i) / RATE) % 1.0
        out.append(2.0 * phase - 1.0)
    return out


def sine(freq_at, n, phase=0.0):
    out = []
    for i in range(n):
        phase += 2.0 * math.pi * freq_at(i) / RATE
        out.append(math.sin(phase))
    return out


def env(n, attack, release, hold=None):
    """Linear attack, optional hold, exponential-ish release over the rest."""
    a, out = seconds(attack), []
    h = seconds(hold) if hold is not None else 0
    r = max(1, seconds(release))
    for i in range(n):
        if i < a:
            out.append(i / max(1, a))
        elif i < a + h:
            out.append(1.0)
        else:
            t = (i - a - h) / r
            out.append(max(0.0, math.exp(-4.0 * t) * (1.0 - min(1.0, t / 1.5))))
    return out


def mul(x, y):
    return [a * b for a, b in zip(x, y)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def place(track, clip, at):
    start = seconds(at)
    for i, v in enumerate(clip):
        if start + i < len(track):
            track[start + i] += v
    return track


def gain(x, g):
    return [v * g for v in x]


def drive(x, amount):
    return [math.tanh(v * amount) / math.tanh(amount) for v in x]


def echo(x, delay, feedback, taps=4):
    out = list(x)
    d = seconds(delay)
    for k in range(1, taps + 1):
        g = feedback ** k
        for i in range(len(x)):
            j = i + d * k
            if j < len(out):
                out[j] += x[i] * g
    return out


def normalise(x, peak=0.85):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def rms_db(x):
    return 10.0 * math.log10(max(1e-12, sum(v * v for v in x) / max(1, len(x))))


def loudness(x, target_db, ceiling=0.97):
    """Scales to a target RMS level in dBFS; peaks above the ceiling are rounded off softly, so a
    quiet bed can be brought up to a level one hears without clipping."""
    g = 10.0 ** ((target_db - rms_db(x)) / 20.0)
    out = []
    for v in x:
        v *= g
        if abs(v) > 0.7:
            over = abs(v) - 0.7
            v = math.copysign(0.7 + (ceiling - 0.7) * math.tanh(over / (ceiling - 0.7)), v)
        out.append(v)
    return out


def fade_edges(x, fin=0.005, fout=0.02):
    n, a, b = len(x), seconds(fin), seconds(fout)
    return [v * min(1.0, i / max(1, a), (n - 1 - i) / max(1, b)) for i, v in enumerate(x)]


def loop(make, length, overlap=0.5):
    """Renders length + overlap seconds and folds the tail over the head, so the clip loops."""
    x = make(length + overlap)
    n, f = seconds(length), seconds(overlap)
    out = x[:n]
    for i in range(f):
        w = i / f
        out[i] = x[i] * math.sqrt(w) + x[n + i] * math.sqrt(1.0 - w)
    return out


def bell(freq, dur, detune=1.0):
    n = seconds(dur)
    partials = [(1.0, 1.0, 1.0), (2.76, 0.45, 2.2), (5.40, 0.25, 3.5), (8.93, 0.12, 5.0)]
    out = [0.0] * n
    for ratio, amp, damp in partials:
        f = freq * ratio * detune
        for i in range(n):
            t = i / RATE
            out[i] += amp * math.sin(2 * math.pi * f * t) * math.exp(-damp * 3.0 * t / dur)
    return out


# ---- effects -------------------------------------------------------------------------------------


def toy():
    # Picking up a toy: the grab, a wind-up ratchet, then a music box running up a minor chord to a
    # held high note with a little glitter round it. It rewards the find and still sounds wrong.
    track = silence(1.6)
    grab = mul(lowpass(noise(seconds(0.08)), 700), env(seconds(0.08), 0.002, 0.05))
    place(track, gain(grab, 0.5), 0.0)
    clicks = mul(highpass(noise(seconds(0.02)), 3000), env(seconds(0.02), 0.001, 0.012))
    for k in range(6):
        place(track, gain(clicks, 0.22), 0.02 + 0.045 * k - 0.002 * k * k)
    notes = [(440.0, 0.22), (523.3, 0.29), (659.3, 0.36), (830.6, 0.43), (880.0, 0.50)]
    for k, (note, at) in enumerate(notes):
        last = k == len(notes) - 1
        place(track, gain(bell(note, 1.1 if last else 0.5, detune=1.0 + 0.01 * (k % 2)), 0.5 if last else 0.35), at)
    for k in range(7):
        place(track, gain(bell(rng.uniform(2600, 4200), 0.25), 0.05), 0.52 + 0.06 * k)
    return fade_edges(normalise(echo(track, 0.11, 0.3)))


def win():
    # Relief that does not quite arrive: a swelling detuned chord that sours at the end, with chimes.
    n = seconds(2.6)
    pad = [0.0] * n
    for f in (220.0, 277.2, 329.6, 440.0):
        for d in (0.995, 1.0, 1.006):
            bend = lambda i, f=f, d=d: f * d * (1.0 - 0.03 * max(0.0, (i / n) - 0.6))
            pad = mix(pad, gain(saw(bend, n, rng.random()), 0.08))
    pad = lowpass(lowpass(pad, 1400), 2200)
    pad = mul(pad, env(n, 0.5, 1.6, hold=0.5))
    chimes = silence(2.6)
    for k, at in enumerate((0.2, 0.45, 0.7, 1.0)):
        place(chimes, gain(bell(1318.5 * (1.0, 1.26, 1.5, 1.335)[k], 1.2), 0.18), at)
    return fade_edges(normalise(mix(pad, echo(chimes, 0.17, 0.4))))


def ghawta():
    # The creature's scream: a rising, wavering buzz through throat formants, torn with hiss.
    n = seconds(1.5)

    def pitch(i):
        t = i / RATE
        rise = 180 + 620 * min(1.0, t / 0.35) - 120 * max(0.0, t - 0.9)
        return rise * (1.0 + 0.06 * math.sin(2 * math.pi * 7.3 * t) + 0.02 * rng.uniform(-1, 1))

    src = mix(saw(pitch, n), gain(saw(lambda i: pitch(i) * 1.013, n, 0.3), 0.7))
    hiss = gain(highpass(noise(n), 1500), 0.6)
    voiced = mix(src, hiss)
    formants = mix(
        gain(bandpass(voiced, 900, 6, sweep=lambda i: 700 + 400 * min(1.0, i / seconds(0.3))), 1.0),
        gain(bandpass(voiced, 1500, 8), 0.7),
        gain(bandpass(voiced, 2900, 10), 0.45),
    )
    out = drive(formants, 3.0)
    out = mul(out, env(n, 0.04, 0.9, hold=0.45))
    return fade_edges(normalise(echo(out, 0.09, 0.3, taps=3), 0.95))


def step():
    # A footfall on an old wooden floor: a dull thump and a scuff.
    n = seconds(0.32)
    thump = mul(sine(lambda i: 95 - 45 * i / n, n), env(n, 0.003, 0.12))
    scuff = mul(lowpass(bandpass(noise(n), 600, 1.2), 1800), env(n, 0.002, 0.08))
    return fade_edges(normalise(mix(gain(thump, 0.9), gain(scuff, 1.4))))


def stepa():
    # A heavier step that makes a board creak.
    n = seconds(0.42)
    thump = mul(sine(lambda i: 80 - 35 * i / n, n), env(n, 0.003, 0.15))
    pulses = [1.0 if (i % int(RATE / (38 + 25 * i / n))) == 0 else 0.0 for i in range(n)]
    creak = bandpass(bandpass(pulses, 1150, 9, sweep=lambda i: 1000 + 500 * i / n), 1300, 4)
    creak = mul(creak, env(n, 0.05, 0.25, hold=0.05))
    scuff = mul(lowpass(noise(n), 900), env(n, 0.002, 0.06))
    return fade_edges(normalise(mix(gain(thump, 0.8), gain(normalise(creak), 0.5), gain(scuff, 0.6))))


# ---- ambience loops ------------------------------------------------------------------------------


def heartbeat(track, length, freq, beat, release, gap, period, levels, start=0.0):
    """Lub-dub pairs into track: a low thump and a softer one `gap` later, every `period` s."""
    thump = mul(sine(lambda i: freq, seconds(beat)), env(seconds(beat), 0.004, release))
    t = start
    while t < length:
        place(track, gain(thump, levels[0]), t)
        place(track, gain(thump, levels[1]), t + gap)
        t += period


def amb_drone(length):
    # Low detuned drone with a slow beating, like a building humming to itself.
    n = seconds(length)
    out = [0.0] * n
    for f, g in ((55.0, 0.5), (55.37, 0.5), (82.6, 0.3), (110.9, 0.18), (41.2, 0.4)):
        out = mix(out, gain(saw(lambda i, f=f: f * (1 + 0.004 * math.sin(i / RATE * 0.7)), n, rng.random()), g))
    out = lowpass(lowpass(out, 380), 500)
    air = gain(lowpass(noise(n), 250), 0.6)
    return normalise(mix(out, air), 0.5)


def amb_wind(length):
    # Wind through a gap in a window: noise through a slowly wandering resonance.
    n = seconds(length)
    src = noise(n)
    howl = bandpass(src, 500, 7, sweep=lambda i: 420 + 260 * math.sin(i / RATE * 1.3) + 90 * math.sin(i / RATE * 3.1))
    body = lowpass(src, 300)
    swell = [0.6 + 0.4 * math.sin(i / RATE * 0.9) ** 2 for i in range(n)]
    return normalise(mul(mix(gain(howl, 1.0), gain(body, 0.8)), swell), 0.5)


def amb_creaks(length):
    # An empty house settling: rumble, and boards creaking here and there.
    n = seconds(length)
    out = gain(lowpass(lowpass(noise(n), 120), 160), 3.0)
    for at in (0.4, 1.7, 2.6, 3.6):
        d = rng.uniform(0.35, 0.7)
        m = seconds(d)
        rate = rng.uniform(25, 55)
        pulses = [1.0 if i % int(RATE / (rate + 20 * math.sin(i / m * math.pi))) == 0 else 0.0 for i in range(m)]
        c = bandpass(pulses, rng.uniform(700, 1500), 10)
        c = mul(normalise(c), env(m, d * 0.3, d * 0.6))
        place(out, gain(c, rng.uniform(0.15, 0.3)), at)
    return normalise(out, 0.5)


def amb_musicbox(length):
    # A music box somewhere far off, winding down and out of tune, in a hollow room.
    track = silence(length + 0.6)
    notes = [659.3, 622.3, 523.3, 493.9, 415.3, 440.0, 392.0]
    t, k = 0.2, 0
    while t < length:
        place(track, gain(bell(notes[k % len(notes)], 0.9, detune=1.0 - 0.004 * k), 0.2), t)
        t += 0.42 + 0.05 * k
        k += 1
    far = lowpass(echo(track, 0.23, 0.5, taps=5), 1800)
    hiss = gain(lowpass(noise(len(far)), 400), 0.08)
    return normalise(mix(far, hiss)[: seconds(length + 0.5)], 0.4)


def amb_breath(length):
    # Something breathing in the dark, with a slow heartbeat under it.
    n = seconds(length)
    out = [0.0] * n
    heartbeat(out, length, 48.0, 0.25, 0.18, 0.28, 1.25, (0.9, 0.6), start=0.3)
    for at, d in ((0.6, 1.1), (2.4, 1.2)):
        m = seconds(d)
        br = bandpass(noise(m), 1100, 2, sweep=lambda i, m=m: 800 + 700 * i / m)
        place(out, gain(mul(br, [math.sin(math.pi * i / m) ** 2 for i in range(m)]), 0.5), at)
    return normalise(lowpass(out, 3000), 0.5)


# The ambience beds play at full volume in the levels; -20 dBFS RMS sits under the effects.
AMBIENCE_DB = -20.0


# ---- doors, chase and menu -------------------------------------------------------------------------


def creak(n, low, high, rate_low, rate_high, q=9):
    """A hinge or board creaking: a train of stick-slip pulses through a sweeping resonance."""
    pulses, phase = [], 0.0
    for i in range(n):
        phase += (rate_low + (rate_high - rate_low) * math.sin(math.pi * i / n)) / RATE
        if phase >= 1.0:
            phase -= 1.0
            pulses.append(rng.uniform(0.6, 1.0))
        else:
            pulses.append(0.0)
    c = bandpass(pulses, low, q, sweep=lambda i: low + (high - low) * (i / n) ** 0.7)
    return mix(c, gain(bandpass(pulses, low * 2.1, q * 1.5, sweep=lambda i: 2.1 * (low + (high - low) * i / n)), 0.4))


def door_open():
    # A latch clicks, then an old door swings open on a dry hinge.
    n = seconds(1.6)
    latch = mul(highpass(noise(seconds(0.04)), 1800), env(seconds(0.04), 0.001, 0.03))
    hinge = mul(normalise(creak(seconds(1.3), 520, 880, 30, 85)), env(seconds(1.3), 0.12, 0.7, hold=0.4))
    out = silence(1.6)
    place(out, gain(latch, 0.8), 0.0)
    place(out, gain(hinge, 0.7), 0.12)
    room = echo(lowpass(out, 5000), 0.07, 0.3, taps=3)
    return fade_edges(normalise(room[:n], 0.8))


def door_close():
    # The door falls shut: a wooden thud with a rattle and the latch.
    n = seconds(0.9)
    thud = mul(sine(lambda i: 70 - 30 * i / n, n), env(n, 0.002, 0.25))
    body = mul(lowpass(noise(n), 500), env(n, 0.001, 0.12))
    rattle = mul(bandpass(noise(n), 2200, 5), env(n, 0.01, 0.2))
    latch = mul(highpass(noise(seconds(0.03)), 2500), env(seconds(0.03), 0.001, 0.02))
    out = mix(gain(thud, 1.0), gain(body, 1.2), gain(rattle, 0.25))
    place(out, gain(latch, 0.5), 0.05)
    return fade_edges(normalise(echo(out, 0.06, 0.25, taps=2), 0.85))


def tension(length):
    # Under a chase: a fast double heartbeat, a trembling low cluster and a thin rising whine.
    n = seconds(length)
    out = [0.0] * n
    heartbeat(out, length, 52.0, 0.2, 0.14, 0.22, 0.5, (1.0, 0.7))
    cluster = [0.0] * n
    for f in (73.4, 77.8, 110.0, 116.5):
        cluster = mix(cluster, gain(saw(lambda i, f=f: f * (1 + 0.01 * math.sin(i / RATE * 2 * math.pi * 5.5)), n, rng.random()), 0.12))
    cluster = lowpass(lowpass(cluster, 700), 900)
    tremolo = [0.55 + 0.45 * math.sin(2 * math.pi * 8.0 * i / RATE) for i in range(n)]
    whine = gain(mul(sine(lambda i: 1760 + 120 * i / n, n), [0.5 + 0.5 * math.sin(math.pi * i / n) for i in range(n)]), 0.05)
    return mix(out, mul(cluster, tremolo), whine)


def menu_music(length):
    # A lullaby on a music box that has sat in the attic too long, over a cold, slow pad.
    track = silence(length + 1.5)
    beat = 0.6
    # Two phrases of A minor: the melody (semitones from A4, None a rest) and the bass under it.
    melody = [0, 3, 7, 12, 10, 7, 8, 7, 3, 5, 3, 2, 0, None, -2, 0,
              0, 3, 7, 12, 15, 14, 12, 10, 8, 7, 5, 3, 2, None, 0, None]
    bass = [-24, -24, -19, -19, -21, -21, -17, -17]
    for k, note in enumerate(melody):
        if note is None:
            continue
        f = 440.0 * 2 ** (note / 12.0)
        place(track, gain(bell(f, 1.4, detune=1.0 - 0.003 * (k % 3)), 0.22), k * beat)
    for k, note in enumerate(bass):
        f = 440.0 * 2 ** (note / 12.0)
        place(track, gain(bell(f, 2.6, detune=1.004), 0.16), k * beat * 4)
    n = len(track)
    pad = [0.0] * n
    for f in (110.0, 130.8, 164.8):
        for d in (0.996, 1.004):
            pad = mix(pad, gain(saw(lambda i, f=f, d=d: f * d, n, rng.random()), 0.03))
    pad = lowpass(lowpass(pad, 600), 800)
    swell = [0.6 + 0.4 * math.sin(2 * math.pi * i / (RATE * length)) ** 2 for i in range(n)]
    room = echo(lowpass(track, 4000), 0.21, 0.45, taps=5)
    hiss = gain(lowpass(noise(n), 3000), 0.01)
    return mix(room, mul(pad, swell), hiss)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    clips = {
        "toy": toy(),
        "win": win(),
        "ghawta": ghawta(),
        "step": step(),
        "stepa": stepa(),
        "amb_drone": loudness(loop(amb_drone, 5.0), AMBIENCE_DB),
        "amb_wind": loudness(loop(amb_wind, 5.0), AMBIENCE_DB),
        "amb_creaks": loudness(loop(amb_creaks, 4.5), AMBIENCE_DB),
        "amb_musicbox": loudness(loop(amb_musicbox, 4.5), AMBIENCE_DB),
        "amb_breath": loudness(loop(amb_breath, 4.0), AMBIENCE_DB),
        "door_open": door_open(),
        "door_close": door_close(),
        "tension": loudness(loop(tension, 4.0), -17.0),
        "menu_music": loudness(loop(menu_music, 19.2, overlap=1.0), -19.0),
    }
    for name, samples in clips.items():
        write(os.path.join(out, name + ".wav"), samples)
        print(f"{name}.wav {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
