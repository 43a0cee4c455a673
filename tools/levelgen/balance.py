"""Balancing: play each level with the autoplay bot and choose its moves and star scores.

For each level the move count is searched so that the bot's win rate (policy `mixed`, at
least 200 playouts per measurement) falls inside the band of curriculum.target_win_rate.
The win rate is modelled as a logistic curve in the moves; each measurement refines the
curve's slope and the next guess. Levels are measured in batches: one bot invocation plays
every unfinished level of the batch at its current guess, so the bot's workers stay busy.

By default every playout gets its own pack entry (a level copied once per run, each copy
played once), so the bot's JSON gives each playout's win, score and moves left. That is
what the star scores are set from: one star at the lowest winning score, two at the median
of the won playouts' scores, three at their 85th percentile. With --aggregate the bot adds
up the runs itself and the stars fall back to multiples of the mean score.

A level the bot cannot win even with many moves gets its targets eased (a knob below 1); a
level it wins too easily at the fewest allowed moves gets them raised.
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

MAX_MOVES = 60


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


def next_moves(obs, target, lo, hi):
    """The next move count to measure, from the observations so far (moves, wins, runs)."""
    pts = []
    for m, w, r, *_ in obs:
        p = min(max(w / r, 0.5 / r), 1 - 0.5 / r)
        pts.append((m, logit(p)))
    slope = 0.2
    ms = set(m for m, _ in pts)
    if len(ms) >= 2:
        mean_m = sum(m for m, _ in pts) / len(pts)
        mean_y = sum(y for _, y in pts) / len(pts)
        sxx = sum((m - mean_m) ** 2 for m, _ in pts)
        sxy = sum((m - mean_m) * (y - mean_y) for m, y in pts)
        if sxx > 0 and sxy > 0:
            slope = min(1.5, max(0.04, sxy / sxx))
    best = min(pts, key=lambda p: abs(p[1] - logit(target)))
    guess = best[0] + (logit(target) - best[1]) / slope
    m = int(round(min(hi, max(lo, guess))))
    tried = set(ms)
    if m in tried:
        # Step towards the band from the nearest measurement.
        up = logit(target) > best[1]
        m = best[0] + (1 if up else -1)
        while m in tried and lo <= m <= hi:
            m += 1 if up else -1
    if m < lo or m > hi or m in tried:
        return None
    return m


def predict_from_left(ob, target, lo):
    """With each playout's moves left at its win, the win rate at fewer moves can be read
    off the same playouts: a game won with k moves to spare is won with k fewer moves.
    Returns the fewest moves whose predicted rate still reaches the target, or None."""
    m, wins, runs, scores, lefts = ob
    if not lefts or wins == 0 or sum(lefts) == 0:
        return None  # the bot did not report moves left at the win
    best = None
    for cut in range(0, m - lo + 1):
        rate = sum(1 for x in lefts if x >= cut) / runs
        if rate >= target:
            best = m - cut
    return best


def stars_from(scores, mean=None):
    """Star scores from the won playouts' scores (or from a mean when only that is known)."""
    if scores:
        one = max(100, int(min(scores)) // 100 * 100)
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


def run_bot(args, root, entries, runs):
    d = make_data_dir(root, entries)
    try:
        cmd = [args.bot, '--headless', '--autoplay', '--levels', '1-%d' % len(entries),
               '--runs', str(runs), '--jobs', str(args.jobs), '--seed', str(args.seed),
               '--json', '--policy', args.policy, '--data', d]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if p.returncode != 0:
            raise RuntimeError('bot failed (%d): %s' % (p.returncode, ' '.join(cmd)))
        return json.loads(p.stdout)
    finally:
        shutil.rmtree(d, ignore_errors=True)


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
        state = {}
        for n in batch:
            e = rec['levels'].get(str(n), {})
            knob = e.get('knob', 1.0)
            lv, problems = synth.build_level(n, seed, knob, starter)
            if problems:
                print('\n'.join(problems), file=sys.stderr)
                continue
            start = max(min_moves(n), e.get('moves') or lv.moves)
            state[n] = {'lv': lv, 'knob': knob, 'obs': [], 'm': start, 'done': False}
        for rnd in range(args.rounds + 4):
            live = [n for n in batch if n in state and not state[n]['done']]
            if not live:
                break
            entries, owner = [], []
            copies = 1 if args.aggregate else args.runs
            for n in live:
                s = state[n]
                s['lv'].moves = s['m']
                e = s['lv'].to_json()
                for _ in range(copies):
                    entries.append(e)
                    owner.append(n)
            out = run_bot(args, lg.ROOT, entries, args.runs if args.aggregate else 1)
            results = {n: [] for n in live}
            for k, item in enumerate(out['levels']):
                results[owner[k]].append(item)
            for n in live:
                s = state[n]
                items = results[n]
                errors = [i['error'] for i in items if 'error' in i]
                if errors:
                    s['done'], s['error'] = True, errors[0]
                    continue
                runs = sum(i['runs'] for i in items)
                wins = int(round(sum(i['win_rate'] * i['runs'] for i in items)))
                playouts += runs
                won = [i for i in items if i['win_rate'] >= 0.5] if not args.aggregate else []
                scores = [i['score_mean'] for i in won]
                lefts = [i['moves_left_mean'] if i['win_rate'] >= 0.5 else -1 for i in items] \
                    if not args.aggregate else []
                ob = (s['m'], wins, runs, scores, lefts)
                if args.aggregate:
                    s.setdefault('means', {})[s['m']] = items[0]['score_mean'] if items else 0
                s['obs'].append(ob)
                target = C.target_win_rate(n)
                rate = wins / runs
                if abs(rate - target) <= C.BAND and wins > 0:
                    s['done'] = True
                    continue
                lo = min_moves(n)
                if wins == 0 and s['m'] >= MAX_MOVES or \
                        rate > target + C.BAND and s['m'] <= lo:
                    # Moves alone cannot do it: ease or tighten the targets and start over.
                    s['knob'] *= 0.75 if wins == 0 else 1.3
                    s['lv'], problems = synth.build_level(n, seed, s['knob'], starter)
                    s['obs'], s['m'] = [], max(lo, s['lv'].moves)
                    if problems or s['knob'] < 0.2 or s['knob'] > 4:
                        s['done'] = True
                    continue
                if len(s['obs']) >= args.rounds:
                    s['done'] = True
                    continue
                guess = None
                if rate > target and len(s['obs']) == 1:
                    guess = predict_from_left(ob, target, lo)
                    if guess == s['m']:
                        guess = None
                if guess is None:
                    guess = next_moves([o[:3] for o in s['obs']], target, lo, MAX_MOVES)
                if guess is None:
                    s['done'] = True
                else:
                    s['m'] = guess
        for n in batch:
            if n not in state:
                continue
            s = state[n]
            target = C.target_win_rate(n)
            e = rec['levels'].setdefault(str(n), {})
            e['knob'] = round(s['knob'], 4)
            if s.get('error'):
                e['status'], e['error'] = 'error', s['error']
                continue
            won_obs = [o for o in s['obs'] if o[1] > 0]
            if not won_obs:
                e['status'] = 'unwon'
                continue
            m, wins, runs, scores, _ = min(won_obs, key=lambda o: abs(o[1] / o[2] - target))
            e['moves'] = m
            e['wins'], e['runs'] = wins, runs
            e['win_rate'] = round(wins / runs, 4)
            e['ci'] = [round(x, 4) for x in wilson(wins, runs)]
            e['scores'] = stars_from(scores, s.get('means', {}).get(m))
            e['wanted'] = round(target, 3)
            e['status'] = 'balanced' if abs(wins / runs - target) <= C.BAND else 'out-of-band'
            e.pop('error', None)
            print('level %d: %d moves, win rate %.1f%% (wanted %.0f%%), stars %s, %s'
                  % (n, m, 100 * wins / runs, 100 * target, e['scores'], e['status']))
        lg.save_record(rec, args.record)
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
