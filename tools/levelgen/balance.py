"""Balancing: play each level with the autoplay bot and choose its moves and star scores.

For each level the move count is chosen so that the bot's win rate (policy `mixed`, 200
playouts per measurement; the first, generous probe uses 100) falls inside the band of
curriculum.target_win_rate.

Every playout gets its own entry in a temporary pack (a level copied once per run, each
copy played once), so the bot's JSON gives each playout's win, moves left at the win and
score. A first measurement with generous moves gives the whole win-rate curve: the bot
plays the same way whatever the moves left, so a playout won with k moves to spare is won
with k fewer moves. The move count the curve puts nearest the wanted rate is then played
again with fresh seeds; that measurement is the one reported, and if it misses the band
the curve is corrected and the next count tried (at most --rounds measurements).

Star scores come from the scores of the won playouts of that measurement: one star at
three quarters of the lowest winning score (so every win earns a star), two at their
median, three at their 85th percentile.

A level the bot cannot bring into its band even with 60 moves gets its targets eased (a
knob below 1); one it wins too easily at the fewest allowed moves gets them raised.
"""
import datetime
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import curriculum as C
import synth

# More moves than this make a level a slog: its targets are eased instead.
MAX_MOVES = 45


def min_moves(n):
    return 20 if n <= 5 else 8


def wilson(wins, runs, z=1.96):
    if runs <= 0:
        return (0.0, 0.0)
    p = wins / runs
    z2 = z * z
    centre = (p + z2 / (2 * runs)) / (1 + z2 / runs)
    half = z / (1 + z2 / runs) * math.sqrt(p * (1 - p) / runs + z2 / (4 * runs * runs))
    return (max(0.0, centre - half), min(1.0, centre + half))


def logit(p):
    return math.log(p / (1 - p))


def percentile(values, q):
    if not values:
        return 0.0
    v = sorted(values)
    rank = q / 100.0 * (len(v) - 1)
    lo = int(math.floor(rank))
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (rank - lo)


def parse_range(text):
    a, _, b = text.partition('-')
    return int(a), int(b or a)


def curve(playouts, m_probe):
    """Win rate at each move count up to m_probe, read off playouts made with m_probe moves:
    the bot's play does not depend on the moves left, so a playout won with k moves to
    spare is won the same way with k fewer moves."""
    runs = len(playouts)
    used = sorted(m_probe - left for won, left, _ in playouts if won)
    return {m: sum(1 for u in used if u <= m) / runs for m in range(1, m_probe + 1)}


def choose_moves(rates, target, lo, tried):
    """The move count whose predicted win rate is nearest the target; among equals, the
    fewest moves above the target and the most below it (a plateau at 100% takes its
    first step, not the generous end of the probe)."""
    best = None
    for m in sorted(rates):
        if m < lo or m in tried:
            continue
        key = (abs(rates[m] - target), m if rates[m] >= target else -m)
        if best is None or key < best[0]:
            best = (key, m)
    return best[1] if best else None


def stars_from(scores, mean=None):
    """Star scores from the won playouts' scores (or from a mean when only that is known)."""
    if scores:
        one = max(100, int(0.75 * min(scores)) // 100 * 100)
        two = int(percentile(scores, 50)) // 100 * 100
        three = int(percentile(scores, 85)) // 100 * 100
    else:
        mean = mean or 1000
        one, two, three = (int(mean * f) // 100 * 100 for f in (0.5, 1.0, 1.35))
    two = max(two, one + 100)
    three = max(three, two + 100)
    return [one, two, three]


def make_data_dir(root, pack_entries):
    """An asset folder for the bot: links to the real assets, with our own levels.txt."""
    d = tempfile.mkdtemp(prefix='levelgen-')
    assets = os.path.join(root, 'assets')
    for name in os.listdir(assets):
        if name != 'levels.txt':
            os.symlink(os.path.join(assets, name), os.path.join(d, name))
    with open(os.path.join(d, 'levels.txt'), 'w') as f:
        json.dump({'levels': pack_entries}, f, separators=(',', ':'))
    return d


def run_bot(args, root, entries):
    d = make_data_dir(root, entries)
    try:
        cmd = [args.bot, '--headless', '--autoplay', '--levels', '1-%d' % len(entries),
               '--runs', '1', '--jobs', str(args.jobs), '--seed', str(args.seed),
               '--json', '--policy', args.policy, '--data', d]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if p.returncode != 0:
            raise RuntimeError('bot failed (%d): %s' % (p.returncode, ' '.join(cmd)))
        return json.loads(p.stdout)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def probe_moves(lv, n):
    """A generous first move count: the curve is read below it."""
    return min(MAX_MOVES, max(min_moves(n) + 6, int(lv.moves * 1.25) + 3))


def main(args, lg):
    rec = lg.load_record(args.record)
    rec['policy'], rec['runs'] = args.policy, args.runs
    first, last = parse_range(args.levels)
    todo = [n for n in range(first, last + 1)
            if not (args.only_unbalanced and
                    rec['levels'].get(str(n), {}).get('status') == 'balanced')]
    starter = lg.load_starter()
    seed = rec.get('seed', lg.SEED)
    t_start = time.time()
    playouts = 0
    for b0 in range(0, len(todo), args.batch):
        batch = todo[b0:b0 + args.batch]
        t_batch = time.time()
        state = {}
        for n in batch:
            e = rec['levels'].get(str(n), {})
            knob = e.get('knob', 1.0)
            lv, problems = synth.build_level(n, seed, knob, starter)
            if problems:
                print('\n'.join(problems), file=sys.stderr)
                continue
            state[n] = {'lv': lv, 'knob': knob, 'probe': probe_moves(lv, n), 'rates': None,
                        'verified': [], 'm': None, 'done': False, 'rounds': 0}
        while True:
            live = [n for n in batch if n in state and not state[n]['done']]
            if not live:
                break
            entries, owner = [], []
            for n in live:
                s = state[n]
                s['lv'].moves = s['m'] if s['rates'] is not None else s['probe']
                e = s['lv'].to_json()
                probing = s['rates'] is None
                for _ in range(args.probe_runs if probing else args.runs):
                    entries.append(e)
                    owner.append(n)
            out = run_bot(args, lg.ROOT, entries)
            results = {n: [] for n in live}
            for k, item in enumerate(out['levels']):
                results[owner[k]].append(item)
            for n in live:
                s = state[n]
                s['rounds'] += 1
                items = results[n]
                errors = [i['error'] for i in items if 'error' in i]
                if errors:
                    s['done'], s['error'] = True, errors[0]
                    continue
                playouts += len(items)
                pl = [(i['win_rate'] >= 0.5, int(round(i['moves_left_mean'])), i['score_mean'])
                      for i in items]
                target, lo = C.target_win_rate(n), min_moves(n)
                if s['rates'] is None:
                    # A probe with generous moves: read the curve, or go higher, or ease.
                    rates = curve(pl, s['probe'])
                    if rates[s['probe']] < target - C.BAND:
                        if s['probe'] < MAX_MOVES:
                            s['probe'] = MAX_MOVES
                            continue
                        if can_retune(s, 0.75):
                            retune(s, n, seed, starter, 0.75)
                            continue
                        # Easing is spent: measure the best the curve offers.
                    m = choose_moves(rates, target, lo, set())
                    if m == lo and rates[lo] > target + C.BAND and can_retune(s, 1.6):
                        retune(s, n, seed, starter, 1.6)
                        continue
                    s['rates'], s['m'] = rates, m
                    continue
                # A measurement at the chosen moves.
                m = s['m']
                wins = sum(1 for p in pl if p[0])
                s['verified'].append((m, wins, len(pl), [p[2] for p in pl if p[0]]))
                rate = wins / len(pl)
                # At most --rounds measurements of the level as it now is (a retune starts
                # the count again), and a bound on all rounds, probes and retunes included.
                if (abs(rate - target) <= C.BAND and wins > 0) or \
                        len(s['verified']) >= args.rounds or s['rounds'] >= 4 * args.rounds:
                    s['done'] = True
                    continue
                if m == lo and rate > target + C.BAND and can_retune(s, 1.6):
                    retune(s, n, seed, starter, 1.6)  # too easy even at the fewest moves
                    continue
                # Off the band: this measurement's own curve corrects the next guess.
                fresh = curve(pl, m)
                for k in list(s['rates']):
                    if k <= m:
                        s['rates'][k] = (s['rates'][k] + fresh[k]) / 2
                if rate < target:
                    for k in list(s['rates']):
                        if k > m:
                            s['rates'][k] = max(s['rates'][k] - (fresh[m] - rate), 0)
                tried = set(v[0] for v in s['verified'])
                m2 = choose_moves(s['rates'], target, lo, tried)
                if m2 is None or (rate < target and m2 < m) or (rate > target and m2 > m):
                    m2 = m + (1 if rate < target else -1)
                if m2 < lo or m2 > MAX_MOVES or m2 in tried:
                    s['done'] = True
                else:
                    s['m'] = m2
            # Record each level as soon as it is done: an interrupted run keeps it.
            for n in live:
                if state[n]['done']:
                    finish(rec, n, state[n])
                    lg.save_record(rec, args.record)
        print('batch %d-%d: %.0f s' % (batch[0], batch[-1], time.time() - t_batch), flush=True)
    seconds = time.time() - t_start
    rec.setdefault('timings', []).append({
        'date': datetime.datetime.utcnow().strftime('%Y-%m-%d %H:%M'),
        'range': args.levels, 'levels': len(todo), 'playouts': playouts,
        'seconds': round(seconds, 1), 'jobs': args.jobs})
    lg.save_record(rec, args.record)
    print('balanced %d levels, %d playouts, %.0f s' % (len(todo), playouts, seconds))
    if not args.no_write:
        levels, problems = lg.build_pack(rec)
        if problems:
            print('\n'.join(problems), file=sys.stderr)
            return 1
        lg.write_pack(levels)
        import report
        report.write_report(levels, rec, lg.REPORT)
    return 0


def can_retune(s, factor):
    """Whether the level's targets may be scaled once more: at most three times, within
    a fifth and four times the curriculum's."""
    return s.get('retunes', 0) < 3 and 0.2 <= s['knob'] * factor <= 4


def retune(s, n, seed, starter, factor):
    """Moves alone cannot bring the level into its band: scale its targets and start over.
    A level whose scaled targets fail the pack's checks keeps its last version."""
    lv, problems = synth.build_level(n, seed, s['knob'] * factor, starter)
    s['retunes'] = s.get('retunes', 0) + 1
    if problems:
        s['rates'] = None  # probe the kept version again
        return
    s['knob'] *= factor
    s['lv'] = lv
    s['probe'], s['rates'], s['verified'] = probe_moves(lv, n), None, []


def finish(rec, n, s):
    target = C.target_win_rate(n)
    e = rec['levels'].setdefault(str(n), {})
    e['knob'] = round(s['knob'], 4)
    if s.get('error'):
        e['status'], e['error'] = 'error', s['error']
        return
    won = [v for v in s['verified'] if v[1] > 0]
    if not won:
        e['status'] = 'unwon'
        e.pop('knob', None)  # easing did not help: keep the level as the curriculum made it
        print('level %d: the bot did not win it' % n)
        return
    m, wins, runs, scores = min(won, key=lambda v: abs(v[1] / v[2] - target))
    e['moves'] = m
    e['wins'], e['runs'] = wins, runs
    e['win_rate'] = round(wins / runs, 4)
    e['ci'] = [round(x, 4) for x in wilson(wins, runs)]
    e['scores'] = stars_from(scores)
    e['wanted'] = round(target, 3)
    e['status'] = 'balanced' if abs(wins / runs - target) <= C.BAND else 'out-of-band'
    e.pop('error', None)
    print('level %d: %d moves, win rate %.1f%% (wanted %.0f%%), stars %s, %s'
          % (n, m, 100 * wins / runs, 100 * target, e['scores'], e['status']), flush=True)
