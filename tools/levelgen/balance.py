"""Balancing: play each level with the autoplay bot and set its difficulty, moves and stars.

Moves are the player's budget: each level gets its moves from a window of its own
(curriculum.moves_window, inside 13 to 39). Difficulty comes from the level's knob, which
scales its target counts and obstacle counts and strengths (synth.py), and from its number
of colours. The balancer searches both, and the moves within the window, so that the main
policy's win rate lands within curriculum.BAND of the wanted rate, and so that the pack
keeps its promises to other players (curriculum.NOVICE_STEP and the lines after it).

One measurement is a sequence of chunks of seeded playouts at the window's most moves.
The bot plays the same whatever the moves left, so a playout won with k moves to spare is
won the same way with k fewer: the playouts give the win rate at every move count of the
window at once. After each chunk a sequential test looks at the move count nearest the
wanted rate. When its 80% interval lies inside the band, that move count is put to a fresh
sample (--confirm-runs playouts with seeds of their own): the level is done only when the
fresh sample's rate lies inside the band too and the interval of all the playouts still
does, so the choice of a move count that fits one sample is not taken for the level's
rate. When the 90% interval lies above the band at the fewest moves or below it at the
most, the knob moves (a step sized by how far off the rate is, then halving between the
knobs known too easy and too hard); otherwise another chunk, up to --max-runs playouts. A
knob at its end of the range that is still off moves the colours instead: a colour more or
fewer, and the knob searched again. A generated level whose knob jumps over its band (the
knobs known too easy and too hard are next to each other) or runs out is drawn anew: the
same features and colours on another board. Every search starts from the level's previous
knob, colours and draw.

Then the novice and the casual policy play the level at the window's most moves as well
(--people-runs playouts each), so their win rates too are known at every move count. The
first level of a new idea that the novice wins less than INTRO_NOVICE at every move count
the main policy allows is made easier and measured again.

Once every level is measured, the moves of the whole pack are chosen together: each level
may take any move count whose main-policy interval lies inside its band, and a search over
the chain of levels (each step looking at one pair of neighbours) picks the ones nearest
the wanted rates for which the novice's rate moves at most NOVICE_STEP from a level to the
next and every breather is easier than both neighbours for the main policy and the novice.
Where no choice of moves can do that, one level of the pair is changed (another draw, a
colour fewer or more, or a main-policy rate aimed higher or lower inside its band),
measured again and kept when the pack has fewer such breaks with it; up to --rounds rounds.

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

`remeasure` plays every level again at its chosen moves with a seed the balancing never
used, for all three policies, and keeps those figures apart in the record: they are what a
fresh player population would see, and the report lists them beside the tuned ones.
"""
import copy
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
MAX_EASINGS = 4  # easier knobs a first level of an idea may try for the novice
CLOSE = 1.05  # knobs known too easy and too hard this close: the knob has no grip left
PEOPLE = ('novice', 'casual')  # the policies measured beside the main one
AIM_STEP = 0.05  # how far a constraint moves a level's aim inside its band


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


def moves_used(m_played, left):
    """The moves a won playout took: the game judges a win before it counts the winning
    move (the counter shows one move more than the player has left to make), so a win with
    `left` on the counter took m_played - left + 1 moves."""
    return m_played - left + 1


def wins_at(playouts, m_played, m):
    """How many of the playouts (played with m_played moves) win with m moves."""
    return sum(1 for won, left, _ in playouts if won and moves_used(m_played, left) <= m)


def curve(playouts, m_probe):
    """Win rate at each move count up to m_probe, read off playouts made with m_probe moves:
    the bot's play does not depend on the moves left, so a playout won in k moves is won
    the same way with any budget of k moves or more."""
    runs = len(playouts)
    return {m: wins_at(playouts, m_probe, m) / runs for m in range(1, m_probe + 1)}


def spare_of(playouts, m_probe):
    """The wins by moves to spare (entry k: won with k moves left on the counter), which is
    all the record needs to give the win rate at any move count up to m_probe."""
    spare = [0] * (m_probe + 1)
    for won, left, _ in playouts:
        if won:
            spare[max(0, min(m_probe, left))] += 1
    return spare


def rate_from_spare(spare, runs, m_probe, m):
    """The win rate with m moves of playouts made with m_probe, from their spare counts: the
    wins that took m moves or fewer (moves_used)."""
    if runs <= 0:
        return 0.0
    return sum(spare[max(0, m_probe - m + 1):]) / float(runs)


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
    return [s - slope * cut for left, s in won if moves_used(m_played, left) <= m]


def level_key(lv, n, aim=None, span=None):
    """What a measurement of level n depends on besides the build: its board and targets
    (not its moves or stars), its aim (the wanted rate, or where a constraint moved it)
    and its window of moves (or the part of it a constraint keeps it to)."""
    e = lv.to_json()
    e.pop('movecount', None)
    e.pop('scores', None)
    wanted = C.aim(n) if aim is None else aim
    window = list(span) if span else C.moves_window(n, lv.features)
    text = json.dumps([e, round(wanted, 4), window, C.BAND], sort_keys=True)
    return hashlib.sha256(text.encode()).hexdigest()[:16]


def inside(ci, band):
    return band[0] <= ci[0] and ci[1] <= band[1]


class LevelSearch:
    """The search of one level: asks for chunks of playouts and reads their answers.

    `force` asks for another level than the record's: 'draw' (the next draw), 'fewer' or
    'more' (a colour fewer or more), as the pack's constraints want; `aim` moves the main
    policy's aim inside the band; `span` keeps the moves to a part of the window (the
    fewest moves with smaller targets bring the novice nearer the main policy, the most
    moves with bigger ones take it further away)."""

    def __init__(self, n, seed, starter, entry, args, force=None, aim=None, span=None):
        self.n, self.seed, self.starter, self.args = n, seed, starter, args
        self.band = C.band(n)
        aim = entry.get('aim') if aim is None else aim
        self.aim = aim
        span = entry.get('moves_range') if span is None else span
        self.wanted_span = tuple(span) if span else None
        self.target = C.aim(n) if aim is None else aim
        known = 'window' in entry
        self.knob = entry.get('knob', 1.0) if known else 1.0
        self.knob = min(KNOB_RANGE[1], max(KNOB_RANGE[0], self.knob))
        self.colours = entry.get('colours') if known else None
        self.draw = entry.get('draw', 0) if known else 0
        self.draws = 0
        self.too_easy, self.too_hard = None, None  # nearest knobs known off the band
        self.colour_step = 0  # the way the colours moved: +1 more, -1 fewer
        self.retunes = 0
        self.easings = 0
        self.path = []  # (knob, colours, runs, win rate at the fewest and most moves)
        self.error = None
        self.measured = 0
        self.result = None
        self.people = None
        self.finished = False
        self.colour_range = synth.colour_range(n, synth.build_level(n, seed, 1.0, starter)[0])
        if self.colours:
            self.colours = min(self.colour_range[1], max(self.colour_range[0], self.colours))
        if force == 'draw' and n not in C.PLACED_STARTERS:
            self.draw += 1
            self.path.append('draw %d' % self.draw)
        elif force in ('fewer', 'more') and self.colours:
            colours = self.colours + (1 if force == 'more' else -1)
            if self.colour_range[0] <= colours <= self.colour_range[1]:
                self.colours = colours
                self.colour_step = 1 if force == 'more' else -1
                self.knob = min(KNOB_RANGE[1], max(KNOB_RANGE[0], self.knob *
                                                   (0.5 if force == 'more' else 2)))
                self.path.append('%d colours' % colours)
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
        self.window = C.moves_window(self.n, lv.features)
        lo, hi = self.window
        if self.wanted_span:
            a, b = max(lo, self.wanted_span[0]), min(hi, self.wanted_span[1])
            self.span = (a, b) if a <= b else self.window
        else:
            self.span = self.window
        self.key = level_key(lv, self.n, self.aim, self.span if self.span != self.window
                             else None)
        self.playouts = []
        self.confirming = None  # the move count a fresh sample is asked to confirm
        self.fresh_from = 0

    @property
    def done(self):
        return self.error is not None or self.finished

    def request(self):
        """[(policy, level entry, playouts, what seeds them)] wanted next. The seeds name
        the level as it is played (its key and moves) and the chunk's place in its
        measurement, so a level measured again from its record plays the same games."""
        self.lv.moves = self.window[1]
        base = '%s-%d' % (self.key, self.lv.moves)
        if self.result is None:
            if self.confirming is not None:
                return [(self.args.policy, self.lv.to_json(), self.args.confirm_runs,
                         '%s-fresh-%d' % (base, len(self.playouts)))]
            chunk = len(self.playouts) // self.args.chunk_runs
            return [(self.args.policy, self.lv.to_json(), self.args.chunk_runs,
                     '%s-%d' % (base, chunk))]
        return [(p, self.lv.to_json(), self.args.people_runs, '%s-people' % base)
                for p in PEOPLE]

    def feed(self, answered):
        """The playouts of each request of the last request(), in its order."""
        self.measured += sum(len(a) for a in answered)
        if self.result is None:
            self.playouts += answered[0]
            self.decide()
            return
        hi = self.window[1]
        self.people = {p: {'runs': len(a), 'spare': spare_of(a, hi)}
                       for p, a in zip(PEOPLE, answered)}
        self.check_first_level()

    def rate(self, policy, m):
        hi = self.window[1]
        if policy == self.args.policy:
            return wins_at(self.playouts, hi, m) / max(1, len(self.playouts))
        got = self.people[policy]
        return rate_from_spare(got['spare'], got['runs'], hi, m)

    def decide(self):
        probe = self.window[1]
        lo, hi = self.span
        t, band = self.target, self.band
        pl, runs = self.playouts, len(self.playouts)
        if self.confirming is not None:
            m, fresh = self.confirming, pl[self.fresh_from:]
            self.confirming = None
            fresh_rate = wins_at(fresh, probe, m) / len(fresh)
            if band[0] <= fresh_rate <= band[1] and \
                    inside(wilson(wins_at(pl, probe, m), runs, Z_INSIDE), band):
                return self.accept(m)
            # The fresh sample disagrees: it joins the others and the test goes on.
        rates = curve(pl, probe)
        m = choose_moves(rates, t, lo, hi=hi)
        ci = wilson(wins_at(pl, probe, m), runs, Z_INSIDE)
        ci_hi = wilson(wins_at(pl, probe, hi), runs, Z_OUTSIDE)
        ci_lo = wilson(wins_at(pl, probe, lo), runs, Z_OUTSIDE)
        if inside(ci, band):
            if runs + self.args.confirm_runs <= self.args.max_runs:
                self.confirming, self.fresh_from = m, runs
                return None  # a fresh sample decides
            return self.accept(m)
        if ci_hi[1] < band[0]:
            return self.retune(easier=True, rate=rates[hi]) or self.accept(m)
        if ci_lo[0] > band[1]:
            return self.retune(easier=False, rate=rates[lo]) or self.accept(m)
        if runs < self.args.max_runs:
            return None  # not clear yet: another chunk
        if band[0] <= rates[m] <= band[1]:
            return self.accept(m)
        if rates[hi] < band[0]:
            return self.retune(easier=True, rate=rates[hi]) or self.accept(m)
        if rates[lo] > band[1]:
            return self.retune(easier=False, rate=rates[lo]) or self.accept(m)
        return self.accept(m)

    def check_first_level(self):
        """The first level of an idea: the novice must win INTRO_NOVICE at a move count
        where the main policy stays in its band. Else the level is made easier (its band
        reaches 100%, so easing keeps it there) and measured again."""
        self.finished = True
        if not C.is_first_of_idea(self.n):
            return
        lo, hi = self.span
        fits = [m for m in range(lo, hi + 1) if self.rate('novice', m) >= C.INTRO_NOVICE and
                self.band[0] <= self.rate(self.args.policy, m) <= self.band[1]]
        if fits:
            self.accept(min(fits, key=lambda m: abs(self.rate(self.args.policy, m) -
                                                     self.target)))
            self.finished = True
            return
        if self.easings >= MAX_EASINGS or self.result['wins'] == 0:
            return  # the report shows the level as one that does not keep its promise
        self.easings += 1
        self.path.append('novice %.0f%% at %d moves: easier' % (
            100 * self.rate('novice', hi), hi))
        knob = round(max(KNOB_RANGE[0], self.knob * 0.6), 4)
        if abs(knob - self.knob) < 0.01:
            if not self.recolour(-1):
                return
        elif not self.rebuild(knob, self.colours):
            return
        self.result, self.people, self.finished = None, None, False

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
        lo, hi = self.span
        probe, runs = self.window[1], len(self.playouts)
        self.path.append('%.2f/%d: %.0f-%.0f%%' % (
            self.knob, self.colours, 100 * wins_at(self.playouts, probe, lo) / runs,
            100 * wins_at(self.playouts, probe, hi) / runs))

    def accept(self, m):
        lo, hi = self.window
        wins, runs = wins_at(self.playouts, hi, m), len(self.playouts)
        self.result = {'moves': m, 'wins': wins, 'runs': runs,
                       'stars': {str(k): stars_from(scores_at(self.playouts, hi, k))
                                 for k in range(lo, hi + 1)},
                       'spare': spare_of(self.playouts, hi)}
        if wins == 0:
            self.finished = True  # never won: nothing more to learn from other players
        return True


def task_seed(seed, n, policy, what):
    h = hashlib.sha256(('%d-%d-%s-%s' % (seed, n, policy, what)).encode()).digest()
    return int.from_bytes(h[:4], 'big') & 0x7fffffff


def tasks_of(requests, n, args, assets):
    """The tasks of a search's requests: [(index of the request, task)], at most
    --task-runs playouts a task."""
    out = []
    for i, (policy, entry, count, what) in enumerate(requests):
        for k in range(0, count, args.task_runs):
            out.append((i, {'bot': args.worker_bot or args.bot, 'assets': assets,
                            'entries': [entry] * min(args.task_runs, count - k),
                            'policy': policy,
                            'seed': task_seed(args.seed, n, policy, '%s-%d' % (what, k))}))
    return out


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


class Playing:
    """Runs searches (anything with request(), feed() and done) on a runner, --batch at a
    time, each asking for its next playouts as soon as the last ones are answered."""

    def __init__(self, runner, args, assets, build):
        self.runner, self.args, self.assets, self.build = runner, args, assets, build
        self.playouts = 0

    def run(self, searches, on_done):
        pending, waiting = list(searches), {}
        while pending or waiting:
            while pending and len(waiting) < self.args.batch:
                s = pending.pop(0)
                if s.done:
                    on_done(s)
                else:
                    waiting[s] = self.submit(s)
            if not waiting:
                continue
            ready = self.runner.wait_any([f for fs in waiting.values() for _, f in fs])
            for s in [s for s, fs in waiting.items() if all(f in ready for _, f in fs)]:
                futures = waiting.pop(s)
                got = [[] for _ in range(1 + max(i for i, _ in futures))]
                for i, f in futures:
                    got[i] += answers([self.runner.result(f)], self.build)
                self.playouts += sum(len(g) for g in got)
                s.feed(got)
                if s.done:
                    on_done(s)
                else:
                    waiting[s] = self.submit(s)

    def submit(self, s):
        return [(i, self.runner.submit(t))
                for i, t in tasks_of(s.request(), s.n, self.args, self.assets)]


def children_cpu():
    """CPU seconds (user and system) of the finished local bot processes."""
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def reusable(e, n, seed, starter, build, args):
    if e.get('build') != build or e.get('status') not in ('balanced', 'out-of-band'):
        return False
    if e.get('policy') != args.policy or set(e.get('spare', {})) != {args.policy, *PEOPLE}:
        return False
    lv, problems = synth.build_level(n, seed, e.get('knob', 1.0), starter, e.get('colours'),
                                     e.get('draw', 0))
    return not problems and e.get('key') == level_key(lv, n, e.get('aim'),
                                                      e.get('moves_range'))


def summary(wins, runs):
    return {'wins': wins, 'runs': runs, 'win_rate': round(wins / runs, 4) if runs else 0.0,
            'ci': [round(x, 4) for x in wilson(wins, runs)]}


def rate_of(e, policy, m):
    """Level entry e's win rate for `policy` with m moves, from its recorded spare counts."""
    spare, runs = e['spare'][policy], e['runs_of'][policy]
    return rate_from_spare(spare, runs, e['probe'], m)


def set_moves(e, n, m, policy):
    """Level n's entry e at m moves: its rates, intervals, stars and status."""
    e['moves'] = m
    wins = int(round(rate_of(e, policy, m) * e['runs_of'][policy]))
    e['wins'], e['runs'] = wins, e['runs_of'][policy]
    e['win_rate'] = round(wins / e['runs'], 4)
    e['ci'] = [round(x, 4) for x in wilson(wins, e['runs'])]
    e['scores'] = e['stars'][str(m)]
    for p in PEOPLE:
        if p in e['spare']:
            runs = e['runs_of'][p]
            e[p] = summary(int(round(rate_of(e, p, m) * runs)), runs)
    lo, hi = C.band(n)
    if wins == 0:
        e['status'] = 'unwon'
    else:
        e['status'] = 'balanced' if lo <= e['win_rate'] <= hi else 'out-of-band'


def finish(rec, s, build, log):
    n = s.n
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
    for old in ('casual', 'remeasure', 'spot') + PEOPLE:  # figures of the level it was
        e.pop(old, None)
    e['window'] = list(s.window)
    e['probe'] = s.window[1]
    e['spare'] = {s.args.policy: r['spare']}
    e['runs_of'] = {s.args.policy: r['runs']}
    for p, got in (s.people or {}).items():
        e['spare'][p], e['runs_of'][p] = got['spare'], got['runs']
    e['stars'] = r['stars']
    e['wanted'] = round(C.target_win_rate(n), 3)
    if s.aim is not None:
        e['aim'] = round(s.aim, 4)
    else:
        e.pop('aim', None)
    if s.span != s.window:
        e['moves_range'] = list(s.span)
    else:
        e.pop('moves_range', None)
    e['playouts'] = s.measured
    e['policy'] = s.args.policy
    e['build'] = build
    e['key'] = level_key(s.lv, n, s.aim, e.get('moves_range'))
    set_moves(e, n, r['moves'], s.args.policy)
    people = ', '.join('%s %.1f%%' % (p, 100 * e[p]['win_rate']) for p in PEOPLE if p in e)
    log('level %d: knob %.2f, %d colours, %d moves, win rate %.1f%% (wanted %.0f%%), '
        '%s, %d playouts, %s%s' % (
            n, s.knob, s.colours, r['moves'], 100 * e['win_rate'], 100 * e['wanted'],
            people or 'never won', s.measured, e['status'],
            '; tried ' + ', '.join(s.path) if s.path else ''))


# ---- the pack's promises to other players ---------------------------------------------------

def usable(e):
    return bool(e) and e.get('status') in ('balanced', 'out-of-band') and \
        set(PEOPLE) <= set(e.get('spare', {}))


def candidates(e, n, policy):
    """The move counts level n may take: those whose main-policy 80% interval lies inside
    its band (the recorded moves when none does); a first level of an idea also needs the
    novice's INTRO_NOVICE when some move count gives it."""
    lo, hi = e.get('moves_range', e['window'])
    band, runs = C.band(n), e['runs_of'][policy]
    inband = [m for m in range(lo, hi + 1)
              if inside(wilson(int(round(rate_of(e, policy, m) * runs)), runs, Z_INSIDE), band)]
    if C.is_first_of_idea(n):
        kind = [m for m in inband if rate_of(e, 'novice', m) >= C.INTRO_NOVICE]
        inband = kind or inband
    return inband or [e['moves']]


def pair_problems(a, ea, ma, eb, mb, policy):
    """The promises levels a and a + 1 break at ma and mb moves."""
    out = []
    na, nb = rate_of(ea, 'novice', ma), rate_of(eb, 'novice', mb)
    if abs(na - nb) > C.NOVICE_STEP + 1e-9:
        out.append('novice step')
    for br, (eb_, mb_, nbr), (eo, mo, no) in ((a, (ea, ma, na), (eb, mb, nb)),
                                               (a + 1, (eb, mb, nb), (ea, ma, na))):
        if not C.is_breather(br):
            continue
        if not rate_of(eb_, policy, mb_) > rate_of(eo, policy, mo):
            out.append('breather %d main' % br)
        if not nbr > no:
            out.append('breather %d novice' % br)
    return out


def level_problems(n, e, m, policy):
    """The promises level n breaks on its own at m moves."""
    out = []
    if C.is_first_of_idea(n):
        if rate_of(e, policy, m) < C.INTRO_MAIN:
            out.append('first level main')
        if rate_of(e, 'novice', m) < C.INTRO_NOVICE:
            out.append('first level novice')
    return out


def pack_moves(rec, policy, count):
    """Chooses every level's moves at once: among each level's candidates, those nearest
    its wanted rate for which no pair of neighbours breaks a promise, by a search along
    the chain (Viterbi). Where no choice can keep a pair's promises the chain is cut there
    and goes on. Returns {level: moves}."""
    chosen = {}
    table, back = None, {}  # moves -> cost, and for each level moves -> previous moves

    def close(last):
        if not table:
            return
        m = min(table, key=lambda k: (table[k], k))
        n = last
        while n is not None:
            chosen[n] = m
            m = back[n].get(m)
            n = n - 1 if m is not None else None

    for n in range(1, count + 1):
        e = rec['levels'].get(str(n))
        if not usable(e):
            close(n - 1)
            table = None
            continue
        target = e.get('aim', C.aim(n))
        cost = {m: abs(rate_of(e, policy, m) - target) for m in candidates(e, n, policy)}
        back[n] = {}
        if table is not None:
            prev = rec['levels'][str(n - 1)]
            new = {}
            for m, c in cost.items():
                options = [(table[pm] + c, pm) for pm in table
                           if not pair_problems(n - 1, prev, pm, e, m, policy)]
                if options:
                    best = min(options)
                    new[m], back[n][m] = best
            if not new:  # no moves keep this pair's promises: the chain starts again here
                close(n - 1)
                back[n] = {}
                new = dict(cost)
            table = new
        else:
            table = dict(cost)
    close(count)
    return chosen


def broken_promises(rec, policy, count):
    """[(levels, what)] for every promise the pack breaks at its chosen moves."""
    out = []
    for n in range(1, count + 1):
        e = rec['levels'].get(str(n))
        if not usable(e):
            continue
        out += [((n,), p) for p in level_problems(n, e, e['moves'], policy)]
        f = rec['levels'].get(str(n + 1))
        if n < count and usable(f):
            out += [((n, n + 1), p) for p in
                    pair_problems(n, e, e['moves'], f, f['moves'], policy)]
    return out


def gap(e, policy):
    return e['win_rate'] - e['novice']['win_rate']


def what_to_change(rec, levels, problem, policy, count):
    """[(level, wish)] for a broken promise, the likeliest fix first: which level of the
    pair to play again, and what it should become. A novice step blames first the level
    whose gap between the main policy and the novice is further from its neighbourhood's;
    a breather is changed before its neighbour."""
    if len(levels) == 1:
        return [(levels[0], 'easier')]
    a, b = levels
    ea, eb = rec['levels'][str(a)], rec['levels'][str(b)]
    if problem.startswith('breather'):
        br = int(problem.split()[1])
        other = b if br == a else a
        if problem.endswith('novice'):
            return [(br, 'novice up'), (other, 'novice down')]
        return [(br, 'aim up'), (other, 'aim down')]  # a neighbour is no breather
    near = [gap(rec['levels'][str(k)], policy) for k in range(max(1, a - 7), min(count, b + 7) + 1)
            if k not in (a, b) and usable(rec['levels'].get(str(k)))]
    typical = sorted(near)[len(near) // 2] if near else 0.0
    ga, gb = gap(ea, policy), gap(eb, policy)
    na, nb = ea['novice']['win_rate'], eb['novice']['win_rate']
    high, low = (a, b) if na > nb else (b, a)
    g_high, g_low = (ga, gb) if na > nb else (gb, ga)
    options = [(low, 'novice up'), (high, 'novice down')]
    if g_low - typical < typical - g_high:
        options.reverse()
    # A breather and the first level of an idea are meant to be easier: they are not the
    # ones made harder.
    return [(n, wish) for n, wish in options if wish == 'novice up' or
            not (C.is_breather(n) or C.is_first_of_idea(n))]


CHANGES = {  # what a level may try for each wish, in order
    'novice up': ['fewer moves', 'fewer', 'aim up', 'draw', 'draw', 'aim up', 'draw', 'draw'],
    'novice down': ['more moves', 'more', 'aim down', 'draw', 'draw', 'aim down', 'draw',
                    'draw'],
    'aim up': ['aim up', 'draw'],
    'aim down': ['aim down', 'draw'],
    'easier': ['aim up', 'fewer', 'draw'],
}


def next_change(e, n, wish, colour_range=None):
    """The first change for `wish` that level n has not tried yet and can make, or None:
    no other draw of a hand-made level, no colour beyond the level's range
    (synth.colour_range), no aim beyond its band."""
    tried = e.get('tried', [])
    lo, hi = C.band(n)
    aim = e.get('aim', C.aim(n))
    for change in CHANGES[wish]:
        if change == 'draw' and n in C.PLACED_STARTERS:
            continue
        if colour_range and change in ('fewer', 'more'):
            colours = e.get('colours', 0) + (1 if change == 'more' else -1)
            if not colour_range[0] <= colours <= colour_range[1]:
                continue
        if change == 'aim up' and aim >= hi - 0.03 - 1e-9:
            continue
        if change in ('fewer moves', 'more moves') and 'moves_range' in e:
            continue  # one part of the window at a time
        if change == 'aim down' and aim <= lo + 0.03 + 1e-9:
            continue
        if tried.count(change) < CHANGES[wish].count(change):
            return change
    return None


def search_for_change(n, e, change, seed, starter, args):
    if change in ('fewer moves', 'more moves'):
        lo, hi = e['window']
        third = max(2, (hi - lo) // 3)
        span = (lo, lo + third) if change == 'fewer moves' else (hi - third, hi)
        return LevelSearch(n, seed, starter, e, args, span=span)
    if change in ('aim up', 'aim down'):
        lo, hi = C.band(n)
        aim = e.get('aim', C.aim(n))
        aim = min(hi - 0.03, aim + AIM_STEP) if change == 'aim up' else \
            max(lo + 0.03, aim - AIM_STEP)
        return LevelSearch(n, seed, starter, e, args, aim=aim)
    return LevelSearch(n, seed, starter, e, args, force=change)


def keep_promises(rec, numbers, playing, seed, starter, build, args, log, save):
    """Chooses the pack's moves, then changes the levels of broken promises and keeps each
    change that leaves fewer promises broken around its level; up to --rounds rounds."""
    count = max(int(k) for k in rec['levels'])
    policy = args.policy
    allowed = set(numbers)

    def apply():
        for n, m in pack_moves(rec, policy, count).items():
            set_moves(rec['levels'][str(n)], n, m, policy)
        return broken_promises(rec, policy, count)

    def around(broken, n):
        return sum(1 for levels, _ in broken if n in levels)

    broken = apply()
    for round_ in range(args.rounds):
        log('promises: %d broken%s' % (len(broken), ''.join(
            '; %s %s' % ('-'.join(map(str, lv)), p) for lv, p in broken[:12])))
        plans = {}
        for levels, problem in broken:
            # The likeliest fix whose level has tried least so far: a pair one level of
            # which could not mend goes to the other.
            options = []
            for rank, (n, wish) in enumerate(what_to_change(rec, levels, problem, policy,
                                                            count)):
                if n not in allowed:
                    continue
                drawn = synth.build_level(n, seed, 1.0, starter)[0]
                change = next_change(rec['levels'][str(n)], n, wish,
                                     synth.colour_range(n, drawn))
                if change:
                    options.append((len(rec['levels'][str(n)].get('tried', [])), rank, n,
                                    change))
            for _, _, n, change in sorted(options):
                if not any(abs(n - k) < 2 for k in plans):
                    plans[n] = change
                break
        if not plans:
            break
        log('round %d: %s' % (round_ + 1, ', '.join('%d %s' % kv for kv in sorted(plans.items()))))
        backup = {n: copy.deepcopy(rec['levels'][str(n)]) for n in plans}
        before = {n: around(broken, n) for n in plans}
        searches = [search_for_change(n, rec['levels'][str(n)], change, seed, starter, args)
                    for n, change in sorted(plans.items())]
        playing.run(searches, lambda s: finish(rec, s, build, log))
        broken = apply()
        for n, change in plans.items():
            e = rec['levels'][str(n)]
            if around(broken, n) >= before[n] or e.get('status') not in ('balanced',):
                tried = backup[n].get('tried', []) + [change]
                rec['levels'][str(n)] = backup[n]
                backup[n]['tried'] = tried
                log('level %d: %s kept nothing better; back as it was' % (n, change))
            else:
                e['tried'] = backup[n].get('tried', []) + [change]
        broken = apply()
        save()
    return broken


class Remeasure:
    """Level n at its chosen moves, played `runs` times by every policy with a seed the
    balancing never used; the figures go to the record's entry under `name`."""

    def __init__(self, n, lv, e, args, name):
        self.n, self.lv, self.e, self.args, self.name = n, lv, e, args, name
        self.done = False

    def request(self):
        return [(p, self.lv.to_json(), self.args.runs, '%s-%d' % (self.name, self.lv.moves))
                for p in (self.args.policy,) + PEOPLE]

    def feed(self, answered):
        got = {'seed': self.args.seed, 'moves': self.lv.moves}
        for p, a in zip((self.args.policy,) + PEOPLE, answered):
            got[p] = summary(sum(1 for w, _, _ in a if w), len(a))
        self.e[self.name] = got
        self.done = True


def start(args, lg):
    """What every run needs: the record, the build, the log and a runner. A scheduler
    address that is not safe to use is refused before anything is touched."""
    security = P.scheduler_security(args.scheduler, args.tls_ca_file, args.tls_cert,
                                    args.tls_key) if args.scheduler else None
    rec = lg.load_record(args.record)
    assets = args.worker_assets or os.path.join(lg.ROOT, 'assets')
    # The build is the bot and the assets the playouts use: the local workers' own folder,
    # or this checkout's, which every worker of a cluster must match.
    build = P.build_id(args.bot, assets if not args.scheduler else
                       os.path.join(lg.ROOT, 'assets'))
    log = Log(args.log)
    runner = make_runner(args, security)
    return rec, assets, build, log, runner


def timing(rec, args, what, levels, reused, playouts, seconds, cpu):
    rec.setdefault('timings', []).append({
        'date': datetime.datetime.utcnow().strftime('%Y-%m-%d %H:%M'), 'what': what,
        'range': args.levels, 'levels': levels, 'reused': reused, 'playouts': playouts,
        'seconds': round(seconds, 1), 'jobs': args.jobs, 'cpu_seconds': round(cpu, 1),
        'where': 'dask' if args.scheduler else 'local', 'fresh': bool(getattr(args, 'fresh',
                                                                                False)),
        'cores': len(os.sched_getaffinity(0))})


def write_out(rec, args, lg):
    if args.no_write:
        return 0
    levels, problems = lg.build_pack(rec)
    if problems:
        print('\n'.join(problems), file=sys.stderr)
        return 1
    lg.write_pack(levels)
    import report
    report.write_report(levels, rec, lg.REPORT)
    return 0


def main(args, lg):
    rec, assets, build, log, runner = start(args, lg)
    rec['policy'], rec['people'] = args.policy, list(PEOPLE)
    rec['playout_seed'] = args.seed
    rec.pop('casual_policy', None)
    rec.pop('runs', None)
    numbers = parse_levels(args.levels)
    seed = rec.get('seed', lg.SEED)
    starter = lg.load_starter()
    t_start, cpu_start = time.time(), children_cpu()
    playing = Playing(runner, args, assets, build)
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
            if args.fresh:
                e.pop('tried', None)
            todo.append(n)
        log('%d levels to measure, %d kept from the record (level and build unchanged)'
            % (len(todo), reused))
        finished = [0]

        def done(s):
            finish(rec, s, build, log)
            finished[0] += 1
            lg.save_record(rec, args.record)
            elapsed = time.time() - t_start
            log('  %d/%d levels, %d playouts, %.0f s, about %.0f s to go' % (
                finished[0], len(todo), playing.playouts, elapsed,
                elapsed / finished[0] * (len(todo) - finished[0])))

        playing.run([LevelSearch(n, seed, starter, rec['levels'].get(str(n), {}), args)
                     for n in todo], done)
        if args.rounds and len(rec['levels']) >= C.LEVELS:
            broken = keep_promises(rec, numbers, playing, seed, starter, build, args, log,
                                   lambda: lg.save_record(rec, args.record))
            log('promises: %d broken at the end%s' % (len(broken), ''.join(
                '; %s %s' % ('-'.join(map(str, lv)), p) for lv, p in broken)))
    finally:
        runner.close()
    seconds, cpu = time.time() - t_start, children_cpu() - cpu_start
    if playing.playouts:  # a run that measured nothing leaves no line
        timing(rec, args, 'balance', len(todo), reused, playing.playouts, seconds, cpu)
    lg.save_record(rec, args.record)
    log('balanced %d levels (%d kept), %d playouts, %.0f s (the local bot processes: %.0f s '
        'of CPU)' % (len(todo), reused, playing.playouts, seconds, cpu))
    log.close()
    return write_out(rec, args, lg)


def remeasure(args, lg):
    """Every level of --levels at its chosen moves, --runs playouts of each policy with
    --seed; into the record under --as."""
    rec, assets, build, log, runner = start(args, lg)
    args.policy = rec.get('policy', 'mixed')
    seed = rec.get('seed', lg.SEED)
    starter = lg.load_starter()
    if args.seed == rec.get('playout_seed', 1):
        raise RuntimeError('--seed %d is the seed the balancing played with: a re-measure '
                           'needs one of its own' % args.seed)
    t_start, cpu_start = time.time(), children_cpu()
    playing = Playing(runner, args, assets, build)
    jobs = []
    for n in parse_levels(args.levels):
        e = rec['levels'].get(str(n))
        if not e or 'moves' not in e:
            continue
        lv, problems = synth.build_level(n, seed, e.get('knob', 1.0), starter, e.get('colours'),
                                         e.get('draw', 0))
        if problems:
            raise RuntimeError('; '.join(problems))
        lv.moves, lv.scores = e['moves'], e['scores']
        jobs.append(Remeasure(n, lv, e, args, args.name))
    try:
        runner.check_build(build, args.worker_bot or args.bot, assets)
        log('re-measuring %d levels with seed %d, %d playouts a policy, on %s' % (
            len(jobs), args.seed, args.runs, runner.where))
        finished = [0]

        def done(s):
            finished[0] += 1
            if finished[0] % 10 == 0 or finished[0] == len(jobs):
                lg.save_record(rec, args.record)
                elapsed = time.time() - t_start
                log('  %d/%d levels, %.0f s, about %.0f s to go' % (
                    finished[0], len(jobs), elapsed,
                    elapsed / finished[0] * (len(jobs) - finished[0])))

        playing.run(jobs, done)
    finally:
        runner.close()
    timing(rec, args, args.name, len(jobs), 0, playing.playouts, time.time() - t_start,
           children_cpu() - cpu_start)
    lg.save_record(rec, args.record)
    log.close()
    return write_out(rec, args, lg)
