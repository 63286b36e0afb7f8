#!/usr/bin/env python3
"""Writes the rewards screens' sounds to assets/sounds/ with the synthesis helpers of
make_sounds.py (mono, 16-bit, 22050 Hz, from a fixed seed): the wheel's tick as a sector edge
passes the pointer, the chime of a prize shown and the coins of a claim.
    python3 tools/make_rewards_sounds.py [OUTPUT_DIR]
"""
import os
import random
import sys

from make_sounds import RATE, bell, echo, env, fade_edges, gain, highpass, lowpass, mix, mul, normalise, place, seconds, silence, write

rng = random.Random(20261230)


def noise(n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def reward_tick():
    # A peg flicking the pointer: a short bright knock with a little wooden body, over in 40 ms.
    n = seconds(0.04)
    knock = mul(highpass(noise(n), 1800), env(n, 0.0005, 0.02))
    body = mul(lowpass(noise(n), 900), env(n, 0.001, 0.015))
    ping = gain(bell(2400.0, 0.04), 0.25)
    return fade_edges(normalise(mix(gain(knock, 0.7), gain(body, 0.5), ping), 0.6), 0.001, 0.005)


def reward_prize():
    # The prize: a quick rising arpeggio of bells that lands on a held octave.
    track = silence(1.3)
    for k, (note, at) in enumerate([(523.3, 0.0), (659.3, 0.08), (784.0, 0.16), (1046.5, 0.26)]):
        place(track, gain(bell(note, 0.9 if k == 3 else 0.45), 0.5 if k == 3 else 0.35), at)
    place(track, gain(bell(2093.0, 0.7), 0.12), 0.3)
    return fade_edges(normalise(echo(track, 0.09, 0.25), 0.8))


def reward_claim():
    # Coins into the purse: a patter of small bright clinks thinning out.
    track = silence(0.9)
    at = 0.0
    for k in range(11):
        clink = bell(rng.uniform(2800, 4200), rng.uniform(0.12, 0.22), detune=rng.uniform(0.99, 1.01))
        place(track, gain(clink, rng.uniform(0.18, 0.3) * (1.0 - k / 14)), at)
        at += rng.uniform(0.03, 0.07) * (1 + k / 8)
    thud = mul(lowpass(noise(seconds(0.06)), 500), env(seconds(0.06), 0.002, 0.04))
    place(track, gain(thud, 0.3), 0.0)
    return fade_edges(normalise(track, 0.75))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in (("reward_tick", reward_tick), ("reward_prize", reward_prize), ("reward_claim", reward_claim)):
        samples = make()
        write(os.path.join(out, name + ".wav"), samples)
        print(f"{name}.wav {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
