"""Balancing: play each level with the autoplay bot and set its difficulty, moves and stars.

Moves are the player's budget: each level gets its moves from a window of its own
(curriculum.moves_window, inside 13 to 39). Difficulty comes from the level's knob, which
scales its target counts and obstacle counts and strengths (synth.py), and from its number
of colours. The balancer searches both, and the moves within the window, so that the main
policy's win rate lands within curriculum.BAND of the wanted rate.

One measurement is a sequence of chunks of seeded playouts at the window's most moves.
The bot plays the same whatever the moves left, so a playout won with k moves to spare is
won the same way with k fewer: the playouts give the win rate at every move count of the
window at once. After each chunk a sequential test looks at the move count nearest the
wanted rate: its 80% interval inside the band, the level is done; the 90% interval above
the band at the fewest moves or below it at the most, the knob moves (a step sized by how
far off the rate is, then halving between the knobs known too easy and too hard);
otherwise another chunk, up to --max-runs playouts. A knob at its end of the range that
is still off moves the colours instead: a colour more or fewer, and the knob searched
again. A generated level whose knob jumps over its band (the knobs known too easy and too
hard are next to each other) or runs out is drawn anew: the same features and colours on
another board. Every search starts from the level's previous knob, colours and draw.

A level is then played by the casual policy at the chosen moves, and both results go to
the record. A level whose board, wanted rate and window are unchanged, played by the same
build of the game, keeps its recorded measurement without a playout.

Star scores come from the won playouts' scores, corrected to the chosen moves (a win with
more moves to spare scores more in bonus time: the correction is the slope of score over
moves left among the wins): one star at three quarters of the lowest, two at their median,
three at their 85th percentile.

Playouts run as tasks, one chunk of one level each (playouts.py): on --jobs local bot
processes, or on the workers of a Dask scheduler (--scheduler: plain TCP on this machine's
loopback, TLS with certificates to any other, see playouts.py). Up to --batch levels are
measured at a time, each asking for its next chunk as soon as the last one is answered.
A task's seed depends only on the run's --seed, the level as played (its board, targets
and moves), the policy and the chunk's place in the measurement, so a level's result
depends on nothing but the record it starts from and the run sizes: not on the other
levels, nor on where or how fast the tasks run. A cluster gives the local run's results,
and a level measured again from its record plays the same games.
"""
import datetime
import hashlib
import json
import math
import os
import resource
import sys
import time

import curriculum as C
import playouts as P
import synth

Z_INSIDE = 1.28  # the sequential test: an 80% interval inside the band ends a measurement
Z_OUTSIDE = 1.645  # and a 90% one outside it at the window's edge moves the knob
Z_REPORT = 1.96  # the reported interval: 95%
KNOB_RANGE = (0.25, 10.0)
MAX_RETUNES = 8  # knob steps and colour changes of one draw of a level
MAX_DRAWS = 2  # other draws of a generated level a search may try
CLOSE = 1.05  # knobs known too easy and too hard this close: the knob has no grip left


def min_moves(n):
    return C.moves_window(n, [])[0] if n <= 5 else C.MOVES_RANGE[0] + 1


def wilson(wins, runs, z=Z_REPORT):
    if runs <= 0:
        return (0.0, 0.0)
    p = wins / runs
    z2 = z * z
    centre = (p + z2 / (2 * runs)) / (1 + z2 / runs)
    half = z / (1 + z2 / runs) * math.sqrt(p * (1 - p) / runs + z2 / (4 * runs * runs))
    return (max(0.0, centre - half), min(1.0, centre + half))


def logit(p):
    p = min(0.98, max(0.02, p))
    return math.log(p / (1 - p))


def percentile(values, q):
    if not values:
        return 0.0
    v = sorted(values)
    rank = q / 100.0 * (len(v) - 1)
    lo = int(math.floor(rank))
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (rank - lo)


def parse_levels(text):
    """The level numbers of '120-135', '33' or a comma-separated list of both."""
    out = []
    for part in text.split(','):
        a, _, b = part.strip().partition('-')
        out += [n for n in range(int(a), int(b or a) + 1) if n not in out]
    return out


def wins_at(playouts, m_played, m):
    """How many of the playouts (played with m_played moves) win with m moves."""
    return sum(1 for won, left, _ in playouts if won and m_played - left <= m)


def curve(playouts, m_probe):
    """Win rate at each move count up to m_probe, read off playouts made with m_probe moves:
    the bot's play does not depend on the moves left, so a playout won with k moves to
    spare is won the same way with k fewer moves."""
    runs = len(playouts)
    return {m: wins_at(playouts, m_probe, m) / runs for m in range(1, m_probe + 1)}


def choose_moves(rates, target, lo, tried=(), hi=None):
    """The move count whose predicted win rate is nearest the target; among equals, the
    fewest moves above the target and the most below it (a plateau at 100% takes its
    first step, not the generous end of the probe)."""
    best = None
    for m in sorted(rates):
        if m < lo or m in tried or (hi is not None and m > hi):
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


def scores_at(playouts, m_played, m):
    """The scores the playouts that win with m moves would make with m: a win's bonus
    time pays for the moves left, so each score loses the slope of score over moves left
    (among the wins, never negative) times the moves taken away."""
    won = [(left, score) for w, left, score in playouts if w]
    slope = 0.0
    if len(won) >= 5:
        ml = sum(l for l, _ in won) / len(won)
        ms = sum(s for _, s in won) / len(won)
        var = sum((l - ml) ** 2 for l, _ in won)
        if var > 0:
            slope = max(0.0, sum((l - ml) * (s - ms) for l, s in won) / var)
    cut = m_played - m
    return [s - slope * cut for left, s in won if left >= cut]


def level_key(lv, n):
    """What a measurement of level n depends on besides the build: its board and targets
    (not its moves or stars), its wanted rate and its window of moves."""
    e = lv.to_json()
    e.pop('movecount', None)
    e.pop('scores', None)
    text = json.dumps([e, round(C.target_win_rate(n), 4), C.moves_window(n, lv.features),
                       C.BAND], sort_keys=True)
    return hashlib.sha256(text.encode()).hexdigest()[:16]


class LevelSearch:
    """The search of one level: asks for chunks of playouts and reads their answers."""

    def __init__(self, n, seed, starter, entry, args):
        self.n, self.seed, self.starter, self.args = n, seed, starter, args
        self.target = C.target_win_rate(n)
        known = 'window' in entry
        self.knob = entry.get('knob', 1.0) if known else 1.0
        self.knob = min(KNOB_RANGE[1], max(KNOB_RANGE[0], self.knob))
        self.colours = entry.get('colours') if known else None
        self.draw = entry.get('draw', 0) if known else 0
        self.draws = 0
        self.too_easy, self.too_hard = None, None  # nearest knobs known off the band
        self.colour_step = 0  # the way the colours moved: +1 more, -1 fewer
        self.retunes = 0
        self.path = []  # (knob, colours, runs, win rate at the fewest and most moves)
        self.error = None
        self.measured = 0
        self.result = None
        self.casual = None
        self.colour_range = synth.colour_range(n, synth.build_level(n, seed, 1.0, starter)[0])
        if self.colours:
            self.colours = min(self.colour_range[1], max(self.colour_range[0], self.colours))
        lv, problems = synth.build_level(n, seed, self.knob, starter, self.colours, self.draw)
        if problems and (self.knob != 1.0 or self.colours or self.draw):
            self.knob, self.colours, self.draw = 1.0, None, 0
            lv, problems = synth.build_level(n, seed, 1.0, starter)
        if problems:
            self.error = '; '.join(problems)
        self.colours = len(lv.colors)
        self.set_level(lv)

    def set_level(self, lv):
        self.lv = lv
        self.key = level_key(lv, self.n)
        self.window = C.moves_window(self.n, lv.features)
        self.playouts = []

    @property
    def done(self):
        return self.error is not None or self.casual is not None

    def request(self):
        """(policy, level entry, playouts, what seeds them) wanted next. The seeds name the
        level as it is played (its key and moves) and the chunk's place in its
        measurement, so a level measured again from its record plays the same games."""
        if self.result is None:
            self.lv.moves = self.window[1]
            count = self.args.chunk_runs
            policy, chunk = self.args.policy, len(self.playouts) // count
        else:
            self.lv.moves = self.result['moves']
            count = self.args.casual_runs
            policy, chunk = self.args.casual_policy, 0
        return (policy, self.lv.to_json(), count,
                '%s-%d-%d' % (self.key, self.lv.moves, chunk))

    def feed(self, playouts):
        self.measured += len(playouts)
        if self.result is not None:
            wins = sum(1 for p in playouts if p[0])
            self.casual = {'wins': wins, 'runs': len(playouts),
                           'win_rate': round(wins / len(playouts), 4),
                           'ci': [round(x, 4) for x in wilson(wins, len(playouts))]}
            return
        self.playouts += playouts
        self.decide()

    def decide(self):
        lo, hi = self.window
        t, band = self.target, C.BAND
        pl, runs = self.playouts, len(self.playouts)
        rates = curve(pl, hi)
        m = choose_moves(rates, t, lo, hi=hi)
        ci = wilson(wins_at(pl, hi, m), runs, Z_INSIDE)
        ci_hi = wilson(wins_at(pl, hi, hi), runs, Z_OUTSIDE)
        ci_lo = wilson(wins_at(pl, hi, lo), runs, Z_OUTSIDE)
        if t - band <= ci[0] and ci[1] <= t + band:
            return self.accept(m)
        if ci_hi[1] < t - band:
            return self.retune(easier=True, rate=rates[hi]) or self.accept(m)
        if ci_lo[0] > t + band:
            return self.retune(easier=False, rate=rates[lo]) or self.accept(m)
        if runs < self.args.max_runs:
            return None  # not clear yet: another chunk
        if abs(rates[m] - t) <= band:
            return self.accept(m)
        if rates[hi] < t - band:
            return self.retune(easier=True, rate=rates[hi]) or self.accept(m)
        if rates[lo] > t + band:
            return self.retune(easier=False, rate=rates[lo]) or self.accept(m)
        return self.accept(m)

    def retune(self, easier, rate):
        """Moves the knob, or the colours when the knob is at its end, or draws the level
        anew when neither helps; False when nothing is left to try."""
        self.note()
        if easier:
            self.too_hard = self.knob if self.too_hard is None else min(self.too_hard, self.knob)
        else:
            self.too_easy = self.knob if self.too_easy is None else max(self.too_easy, self.knob)
        if self.retunes >= MAX_RETUNES:
            return self.redraw()
        end = KNOB_RANGE[0] if easier else KNOB_RANGE[1]
        if abs(self.knob - end) < 0.01:
            return self.recolour(-1 if easier else 1) or self.redraw()
        if self.too_easy is not None and self.too_hard is not None:
            if self.too_hard < CLOSE * self.too_easy:
                return self.redraw()
            knob = math.sqrt(self.too_easy * self.too_hard)
        else:
            # Aim the window's edge a little inside the band: the step grows with the
            # distance on the logit scale, within 0.4 and 2.5 times.
            aim = self.target + (0.1 if easier else -0.1)
            factor = math.exp(0.4 * (logit(rate) - logit(aim)))
            factor = min(2.5, max(0.4, factor))
            knob = self.knob * factor
        knob = round(min(KNOB_RANGE[1], max(KNOB_RANGE[0], knob)), 4)
        if abs(knob - self.knob) < 0.01:
            return self.redraw()
        return self.rebuild(knob, self.colours) or self.redraw()

    def redraw(self):
        """Another draw of a generated level (the same features and colours on a board
        drawn anew), searched from the same knob: for a level whose knob jumps over its
        band or runs out. False for a hand-made level or when the draws are spent."""
        if self.n in C.PLACED_STARTERS or self.draws >= MAX_DRAWS:
            return False
        self.draws += 1
        self.retunes, self.colour_step = 0, 0
        self.too_easy = self.too_hard = None
        self.path.append('draw %d' % (self.draw + 1))
        lv, problems = synth.build_level(self.n, self.seed, self.knob, self.starter,
                                         self.colours, self.draw + 1)
        if problems or len(lv.colors) != self.colours:
            return False
        self.draw += 1
        self.set_level(lv)
        return True

    def recolour(self, step):
        """A colour more (step +1) or fewer (-1), and the knob searched again from the
        middle of its range; the colours move one way only in a search."""
        lo, hi = self.colour_range
        colours = self.colours + step
        if self.colour_step == -step or not lo <= colours <= hi:
            return False
        self.colour_step = step
        self.too_easy = self.too_hard = None
        # A colour moves a level about as far as halving or doubling its counts.
        knob = min(KNOB_RANGE[1], max(KNOB_RANGE[0], self.knob * (0.5 if step > 0 else 2)))
        return self.rebuild(round(knob, 4), colours)

    def rebuild(self, knob, colours):
        lv, problems = synth.build_level(self.n, self.seed, knob, self.starter, colours,
                                         self.draw)
        self.retunes += 1
        if problems or len(lv.colors) != colours:
            return False
        self.knob, self.colours = knob, colours
        self.set_level(lv)
        return True

    def note(self):
        lo, hi = self.window
        runs = len(self.playouts)
        self.path.append('%.2f/%d: %.0f-%.0f%%' % (
            self.knob, self.colours, 100 * wins_at(self.playouts, hi, lo) / runs,
            100 * wins_at(self.playouts, hi, hi) / runs))

    def accept(self, m):
        hi = self.window[1]
        wins, runs = wins_at(self.playouts, hi, m), len(self.playouts)
        self.result = {'moves': m, 'wins': wins, 'runs': runs,
                       'scores': stars_from(scores_at(self.playouts, hi, m))}
        if wins == 0:
            self.casual = {'wins': 0, 'runs': 0, 'win_rate': 0.0, 'ci': [0.0, 0.0]}
        return True


def task_seed(seed, n, policy, what):
    h = hashlib.sha256(('%d-%d-%s-%s' % (seed, n, policy, what)).encode()).digest()
    return int.from_bytes(h[:4], 'big') & 0x7fffffff


def task_for(search, args, assets):
    """The tasks of a search's next chunk: its playouts, at most --task-runs a task."""
    policy, entry, count, what = search.request()
    return [{'bot': args.worker_bot or args.bot, 'assets': assets,
             'entries': [entry] * min(args.task_runs, count - k), 'policy': policy,
             'seed': task_seed(args.seed, search.n, policy, '%s-%d' % (what, k))}
            for k in range(0, count, args.task_runs)]


def answers(outs, build):
    playouts = []
    for out in outs:
        if out['build'] != build:
            raise RuntimeError('a worker answered from another build (%s, not %s)' %
                               (out['build'], build))
        playouts += out['playouts']
    return playouts


def make_runner(args, security):
    if args.scheduler:
        return P.DaskRunner(args.scheduler, security)
    return P.LocalRunner(args.jobs)


class Log:
    """The run's log: printed, and written to --log when one is given."""

    def __init__(self, path):
        self.f = open(path, 'w') if path else None

    def __call__(self, text):
        print(text, flush=True)
        if self.f:
            self.f.write(text + '\n')
            self.f.flush()

    def close(self):
        if self.f:
            self.f.close()


def main(args, lg):
    # A scheduler address that is not safe to use is refused before anything is touched.
    security = P.scheduler_security(args.scheduler, args.tls_ca_file, args.tls_cert,
                                    args.tls_key) if args.scheduler else None
    rec = lg.load_record(args.record)
    rec['policy'], rec['casual_policy'] = args.policy, args.casual_policy
    rec.pop('runs', None)
    numbers = parse_levels(args.levels)
    seed = rec.get('seed', lg.SEED)
    starter = lg.load_starter()
    assets = args.worker_assets or os.path.join(lg.ROOT, 'assets')
    build = P.build_id(args.bot, os.path.join(lg.ROOT, 'assets'))
    log = Log(args.log)
    runner = make_runner(args, security)
    try:
        runner.check_build(build, args.worker_bot or args.bot, assets)
        log('balancing levels %s on %s, build %s' % (args.levels, runner.where, build))
        todo, reused = [], 0
        for n in numbers:
            e = rec['levels'].get(str(n), {})
            if args.only_unbalanced and e.get('status') == 'balanced':
                continue
            if not args.fresh and reusable(e, n, seed, starter, build, args):
                reused += 1
                continue
            todo.append(n)
        log('%d levels to measure, %d kept from the record (level and build unchanged)'
            % (len(todo), reused))
        t_start = time.time()
        cpu_start = children_cpu()
        total = 0
        pending = list(todo)
        waiting = {}  # search -> its chunk's futures
        finished = 0
        while pending or waiting:
            while pending and len(waiting) < args.batch:
                n = pending.pop(0)
                s = LevelSearch(n, seed, starter, rec['levels'].get(str(n), {}), args)
                if s.done:
                    finish(rec, s, build, log)
                    finished += 1
                    continue
                waiting[s] = [runner.submit(t) for t in task_for(s, args, assets)]
            if not waiting:
                continue
            ready = runner.wait_any([f for fs in waiting.values() for f in fs])
            for s in [s for s, fs in waiting.items() if all(f in ready for f in fs)]:
                got = answers([runner.result(f) for f in waiting.pop(s)], build)
                total += len(got)
                s.feed(got)
                if not s.done:
                    waiting[s] = [runner.submit(t) for t in task_for(s, args, assets)]
                    continue
                finish(rec, s, build, log)
                finished += 1
                lg.save_record(rec, args.record)
                elapsed = time.time() - t_start
                log('  %d/%d levels, %d playouts, %.0f s, about %.0f s to go' % (
                    finished, len(todo), total, elapsed,
                    elapsed / finished * (len(todo) - finished)))
    finally:
        runner.close()
    seconds = time.time() - t_start
    cpu = children_cpu() - cpu_start
    if todo:  # a run that measured nothing leaves no line
        rec.setdefault('timings', []).append({
            'date': datetime.datetime.utcnow().strftime('%Y-%m-%d %H:%M'),
            'range': args.levels, 'levels': len(todo), 'reused': reused, 'playouts': total,
            'seconds': round(seconds, 1), 'jobs': args.jobs, 'cpu_seconds': round(cpu, 1),
            'where': 'dask' if args.scheduler else 'local', 'fresh': bool(args.fresh),
            'cores': len(os.sched_getaffinity(0))})
    lg.save_record(rec, args.record)
    log('balanced %d levels (%d kept), %d playouts, %.0f s (the local bot processes: %.0f s '
        'of CPU)' % (len(todo), reused, total, seconds, cpu))
    log.close()
    if not args.no_write:
        levels, problems = lg.build_pack(rec)
        if problems:
            print('\n'.join(problems), file=sys.stderr)
            return 1
        lg.write_pack(levels)
        import report
        report.write_report(levels, rec, lg.REPORT)
    return 0


def children_cpu():
    """CPU seconds (user and system) of the finished local bot processes."""
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def reusable(e, n, seed, starter, build, args):
    if e.get('build') != build or e.get('status') not in ('balanced', 'out-of-band'):
        return False
    if e.get('policy') != args.policy or 'casual' not in e:
        return False
    lv, problems = synth.build_level(n, seed, e.get('knob', 1.0), starter, e.get('colours'),
                                     e.get('draw', 0))
    return not problems and e.get('key') == level_key(lv, n)


def finish(rec, s, build, log):
    n, target = s.n, s.target
    e = rec['levels'].setdefault(str(n), {})
    e['knob'] = round(s.knob, 4)
    e['colours'] = s.colours
    e['draw'] = s.draw
    if s.error:
        e['status'], e['error'] = 'error', s.error
        log('level %d: %s' % (n, s.error))
        return
    r = s.result
    e.pop('error', None)
    e['moves'] = r['moves']
    e['window'] = list(s.window)
    e['wins'], e['runs'] = r['wins'], r['runs']
    e['win_rate'] = round(r['wins'] / r['runs'], 4)
    e['ci'] = [round(x, 4) for x in wilson(r['wins'], r['runs'])]
    e['scores'] = r['scores']
    e['wanted'] = round(target, 3)
    e['casual'] = s.casual
    e['playouts'] = s.measured
    e['policy'] = s.args.policy
    e['build'] = build
    e['key'] = level_key(s.lv, n)
    if r['wins'] == 0:
        e['status'] = 'unwon'
    else:
        e['status'] = 'balanced' if abs(e['win_rate'] - target) <= C.BAND else 'out-of-band'
    log('level %d: knob %.2f, %d colours, %d moves, win rate %.1f%% (wanted %.0f%%), '
        'casual %.1f%%, %d playouts, %s%s' % (
            n, s.knob, s.colours, r['moves'], 100 * e['win_rate'], 100 * target,
            100 * s.casual['win_rate'], s.measured, e['status'],
            '; tried ' + ', '.join(s.path) if s.path else ''))
