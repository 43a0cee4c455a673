#!/usr/bin/env python3
"""A stand-in for `gemlore --headless --autoplay` that answers in the bot's JSON without
playing: each level "needs" a number of moves worked out from its targets (more for the
casual and the novice player), and a playout wins when a noisy copy of that need fits in
the level's moves. `--screenshot` writes a stub picture. Used to test the balancing loop and
the measure command; deterministic for a given seed.
"""
import argparse
import json
import math
import os
import random
import sys


def need_of(entry):
    need = 6.0
    for t in entry['targets']:
        code, count = t['target'], t['count']
        if count <= 0:
            continue
        need += count * {17: 0.3, 18: 1.0, 19: 0.1, 20: 1.5, 21: 0.8, 22: 2.0, 23: 2.5,
                         24: 0.5, 16: 0.6}.get(code, 0.08 if code > 8 else 0.12)
    return need


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--headless', action='store_true')
    ap.add_argument('--autoplay', action='store_true')
    ap.add_argument('--json', action='store_true')
    ap.add_argument('--levels')
    ap.add_argument('--runs', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=1)
    ap.add_argument('--seed', type=int, default=0)
    ap.add_argument('--policy', default='mixed')
    ap.add_argument('--data')
    ap.add_argument('--screenshot')
    ap.add_argument('--level', type=int)
    ap.add_argument('--writable')
    a = ap.parse_args()
    if a.screenshot:  # a picture of the level: the PNG signature is enough for the tests
        with open(a.screenshot, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
        return 0
    with open(os.path.join(a.data, 'levels.txt')) as f:
        pack = json.load(f)['levels']
    lo, _, hi = a.levels.partition('-')
    out = []
    for n in range(int(lo), int(hi or lo) + 1):
        e = pack[n - 1]
        # FAKEBOT_NEED fixes every level's need (a level too easy or too hard for any knob).
        need = float(os.environ.get('FAKEBOT_NEED', need_of(e)))
        # Players with less practice need more moves for the same targets.
        need *= {'casual': 1.2, 'novice': 1.45}.get(a.policy, 1.0)
        wins, lefts, scores = 0, [], []
        for r in range(a.runs):
            rnd = random.Random('%d-%d-%d-%s-%s' % (a.seed, n, r, a.policy,
                                                    json.dumps(e['targets'])))
            used = math.ceil(need * rnd.lognormvariate(0, 0.25))
            won = used <= e['movecount']
            # As the game: a win is judged before its move is counted.
            left = e['movecount'] - used + 1 if won else 0
            wins += won
            lefts.append(left)
            scores.append(int(300 * need + 600 * left + rnd.randint(0, 1500)))
        n_runs = max(1, a.runs)
        out.append({'level': n, 'runs': a.runs, 'win_rate': wins / n_runs,
                    'win_rate_ci': [0, 1], 'moves_left_mean': sum(lefts) / n_runs,
                    'moves_left_p10': 0, 'moves_left_p90': 0,
                    'score_mean': sum(scores) / n_runs, 'stars': [0, 0, 0, 0],
                    'frames_mean': 1000, 'stalled': 0})
    json.dump({'levels': out, 'speed': {'frames_per_second': 0, 'playouts_per_second': 0,
                                        'per_core': True, 'cpu_seconds': 0,
                                        'wall_seconds': 0, 'jobs': a.jobs}}, sys.stdout)
    return 0


if __name__ == '__main__':
    sys.exit(main())
