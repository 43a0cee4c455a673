"""Tests of the level generator and of the balancing loop (on the fake bot).

    python3 -m unittest discover -s tools/levelgen
"""
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balance as balance_mod  # noqa: E402
import board as B  # noqa: E402
import curriculum as C  # noqa: E402
import levelgen  # noqa: E402
import playouts  # noqa: E402
import synth  # noqa: E402


class Generation(unittest.TestCase):
    def test_a_seed_gives_the_same_levels_and_every_level_passes_its_checks(self):
        starter = levelgen.load_starter()
        for n in (4, 30, 116, 200, 375, 450):
            a, pa = synth.build_level(n, 11, 1.0, starter)
            b, pb = synth.build_level(n, 11, 1.0, starter)
            self.assertEqual(pa, [], 'level %d' % n)
            self.assertEqual(a.to_json(), b.to_json(), 'level %d repeats' % n)
        other, _ = synth.build_level(30, 12, 1.0, starter)
        self.assertNotEqual(other.to_json(), synth.build_level(30, 11, 1.0, starter)[0].to_json())

    def test_the_curriculum_introduces_clouds_at_115_and_blackholes_at_374(self):
        rec = {'seed': levelgen.SEED, 'levels': {}}
        levels, problems = levelgen.build_pack(rec)
        self.assertEqual(problems, [])
        self.assertEqual(len(levels), 450)
        first = {}
        for n, lv in enumerate(levels, start=1):
            for f in synth.starter_features(lv):
                first.setdefault(f, n)
        self.assertEqual(first['cloud'], 115)
        self.assertEqual(first['blackhole'], 374)
        order = [first[f] for f in C.MIXABLE]
        self.assertEqual(order, sorted(order), 'features arrive in curriculum order')
        # After their own sections, no generated breather asks for what only special gems
        # do (a hand-made one keeps its board).
        late = [n for n, lv in enumerate(levels, start=1) if C.is_breather(n) and
                lv.section == 'mix' and n not in C.PLACED_STARTERS and
                set(lv.features) & set(C.NEEDS_SPECIALS)]
        self.assertEqual(late, [])
        most = sum(1 for lv in levels if 4 <= len(lv.colors) <= 6)
        self.assertGreater(most, 0.95 * len(levels))

    def test_colours_change_and_the_rest_of_the_level_stays(self):
        starter = levelgen.load_starter()
        # (level, colours): a generated level, and hand-made ones with three colours and
        # with a colour-2 target that must keep its colour.
        for n, colours in ((200, 6), (200, 3), (33, 3)):
            base, _ = synth.build_level(n, 11, 1.0, starter)
            lv, problems = synth.build_level(n, 11, 1.0, starter, colours)
            self.assertEqual(problems, [], 'level %d' % n)
            self.assertEqual(len(lv.colors), colours, 'level %d' % n)
            self.assertEqual((lv.kind, lv.layer, lv.piece, lv.targets),
                             (base.kind, base.layer, base.piece, base.targets), 'level %d' % n)
            self.assertTrue(synth.needed_colours(lv) <= set(lv.colors), 'level %d' % n)
        # Level 33 needs colour 2 and may go from three to seven; the first levels keep
        # their four and level 50, made for three colours, its three.
        for n, wanted in ((33, (3, 7)), (10, (4, 4)), (50, (3, 3))):
            lv, _ = synth.build_level(n, 11, 1.0, starter)
            self.assertEqual(synth.colour_range(n, lv), wanted, 'level %d' % n)

    def test_a_one_target_level_gets_a_colour_target_that_grows_with_the_knob(self):
        # A generated sky level and the hand-made rock level made for three colours.
        for n, feature in ((410, 'sky'), (50, 'rock')):
            counts = []
            for knob in (1.5, 3.0, 10.0):
                lv, _ = synth.build_level(n, levelgen.SEED, knob, levelgen.load_starter())
                self.assertEqual(lv.features, [feature])
                counts.append([k for code, k in lv.targets if code <= 7])
            self.assertEqual(counts[0], [], 'level %d' % n)
            self.assertLess(counts[1][0], counts[2][0], 'level %d' % n)

    def test_the_checks_catch_a_broken_level(self):
        lv = B.Level(8, 8)
        lv.targets = [(B.T_CRYSTAL, 3)]
        lv.layer[4][4] = 1
        lv.belt[2][2] = 1  # a lone belt tile
        lv.block[5][5] = 1
        lv.blocks = [(1, 2)]  # moves to a block that does not exist
        text = ' '.join(B.check(lv, 1))
        for words in ('wants 3, the board holds 1', 'on rings', 'missing block'):
            self.assertIn(words, text)


def small_level(picture, **fields):
    """A level from a picture of rows: '.' playable, 'x' closed hole, 'o' open hole, 'E' a
    relic exit, 'R' a relic, 'm' moss, 'c' wall (a layer), 'C' a countdown gem."""
    lv = B.Level(len(picture), len(picture[0]))
    codes = {'x': ('kind', B.CLOSED_HOLE), 'o': ('kind', B.OPEN_HOLE), 'E': ('kind', B.RELIC_EXIT),
             'R': ('piece', B.RELIC), 'm': ('layer', B.MOSS), 'c': ('layer', B.WALL1),
             'C': ('piece', B.COUNTDOWN_RANDOM)}
    for r, row in enumerate(picture):
        for c, ch in enumerate(row):
            if ch in codes:
                field, value = codes[ch]
                getattr(lv, field)[r][c] = value
    lv.targets = [(1, 10)]
    for k, v in fields.items():
        setattr(lv, k, v)
    return lv


class LaterIdeas(unittest.TestCase):
    def tearDown(self):
        C.use_new_ideas(False)

    def test_behind_the_switch_the_pack_is_the_pack_without_them(self):
        C.use_new_ideas(False)
        self.assertNotIn('moss', C.MIXABLE)
        self.assertEqual(C.section_of(151), (145, 'mix'))

    def test_moss_relics_and_countdowns_open_their_groups_and_every_level_passes(self):
        C.use_new_ideas(True)
        levels, problems = levelgen.build_pack({'seed': levelgen.SEED, 'levels': {}})
        self.assertEqual(problems, [])
        first = {}
        for n, lv in enumerate(levels, start=1):
            for f in synth.starter_features(lv):
                first.setdefault(f, n)
        self.assertEqual([first['moss'], first['relic'], first['countdown']], [151, 196, 241])
        order = [first[f] for f in C.MIXABLE]
        self.assertEqual(order, sorted(order), 'features arrive in curriculum order')
        # After their own sections, no generated breather asks for what only special gems
        # do (a hand-made one keeps its board).
        late = [n for n, lv in enumerate(levels, start=1) if C.is_breather(n) and
                lv.section == 'mix' and n not in C.PLACED_STARTERS and
                set(lv.features) & set(C.NEEDS_SPECIALS)]
        self.assertEqual(late, [])
        for n in (151, 196, 241):
            lv = levels[n - 1]
            self.assertEqual((lv.features, lv.shape), ([C.section_of(n)[1]], 'rect'),
                             'level %d opens its idea alone on a plain board' % n)
        later = [n for n, lv in enumerate(levels, start=1) if n > 260 and
                 set(lv.features) & set(C.IDEAS) and len(lv.features) > 1]
        self.assertGreater(len(later), 30, 'the ideas come back mixed with the others')
        relic = levels[196 - 1].to_json()
        self.assertEqual(B.Level.from_json(relic).to_json(), relic, 'the new keys are kept')
        self.assertIn('relics', relic)
        self.assertIn('countdown', levels[241 - 1].to_json())

    def test_the_checks_catch_relics_moss_and_countdowns_that_cannot_play_fairly(self):
        cases = [
            # a relic above a row of closed holes never gets down to the exit under it
            (small_level(['.R..', 'xxxx', '....', '.E..'], targets=[(B.T_RELIC, 1)]),
             'can never reach an exit'),
            (small_level(['.R..', '....', '....'], targets=[(B.T_RELIC, 1)]), 'no exit on the bottom row'),
            (small_level(['.R..', '..E.', '.E..'], targets=[(B.T_RELIC, 1)]), 'off the bottom row'),
            (small_level(['.R..', '....', '.E..'], targets=[(B.T_RELIC, 3)]), 'no column drops more'),
            (small_level(['.R..', '....', '.E..'], targets=[(B.T_RELIC, 1)],
                         relics={'columns': [9], 'atOnce': 1}), 'without a cell new gems come in at'),
            (small_level(['....', '.mm.', '....'], targets=[(B.T_ALL_MOSS, 3)]), 'wants 3, the board holds 2'),
            (small_level(['cccc', 'cmmc', 'cccc'], targets=[(B.T_MOSS, 2)]), 'no room to spread'),
            (small_level(['mmmm', 'mmm.', '....'], targets=[(B.T_MOSS, 2)]), 'more than half'),
            (small_level(['....', '.C..', '....'], countdown={'start': 3, 'perTurn': 1, 'every': 1}),
             'too few moves'),
            (small_level(['.' * 8] * 8, countdown={'start': 9, 'perTurn': 2, 'every': 1}),
             'countdown gems at once'),
        ]
        for lv, words in cases:
            text = ' '.join(B.check(lv, 7))
            self.assertIn(words, text, words)
        fine = small_level(['.R..', '.xx.', '....', 'E..E'], targets=[(B.T_RELIC, 1)])
        self.assertEqual(B.check(fine, 7), [], 'a relic goes round the holes')
        fine = small_level(['xRx.', 'xox.', 'xox.', 'xEx.'], targets=[(B.T_RELIC, 1)])
        self.assertEqual(B.check(fine, 7), [], 'a relic falls through open holes')
        # the game reads an exit code as a plain cell where no relic can use it; the
        # generator never writes one there
        plain = small_level(['....', '...E'])
        self.assertIn('in a level without relics', ' '.join(B.check(plain, 7)))


FAKEBOT = os.path.join(HERE, 'fakebot.py')


def balance_args(record, levels, *more):
    return levelgen.parse_args(['balance', '--levels', levels, '--bot', FAKEBOT,
                                '--record', record, '--log', '', '--jobs', '2',
                                '--no-write', *more])


def balance(args, need=None):
    if need is not None:
        os.environ['FAKEBOT_NEED'] = need
    try:
        return balance_mod.main(args, levelgen)
    finally:
        os.environ.pop('FAKEBOT_NEED', None)


class LevelFiles(unittest.TestCase):
    # Level files as the level editor saves them (its C++ tests write these same files back
    # unchanged); the generator reads them as it reads the pack. The second has the later
    # ideas: relics with their exits and columns, countdown gems, moss.
    FILES = [os.path.join(HERE, 'testdata', name) for name in ('editor-level.json',
                                                               'editor-ideas.json')]

    def test_a_level_file_of_the_editor_reads_checks_and_writes_back_byte_for_byte(self):
        for path in self.FILES:
            lv = B.read_level_file(path)
            self.assertEqual(B.check(lv, 1), [], path)
            with open(path) as f:
                original = f.read()
            with tempfile.TemporaryDirectory() as d:
                out = os.path.join(d, 'level.json')
                levelgen.write_pack([lv], out)
                with open(out) as f:
                    self.assertEqual(f.read(), original, path)
        with self.assertRaises(ValueError):
            B.read_level_file(self.FILES[0], 2)


class Balancing(unittest.TestCase):
    def test_levels_land_in_their_band_within_their_moves_and_a_rerun_plays_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            record = os.path.join(d, 'balance.json')
            self.assertEqual(balance(balance_args(record, '7-10')), 0)
            with open(record) as f:
                rec = json.load(f)
            for n in range(7, 11):
                e = rec['levels'][str(n)]
                self.assertEqual(e['status'], 'balanced', 'level %d: %s' % (n, e))
                self.assertLessEqual(abs(e['win_rate'] - C.target_win_rate(n)), C.BAND)
                lo, hi = e['window']
                self.assertTrue(lo <= e['moves'] <= hi)
                self.assertLess(e['ci'][0], e['win_rate'])
                self.assertLessEqual(e['casual']['win_rate'], e['win_rate'], 'level %d' % n)
                self.assertEqual(e['scores'], e['stars'][str(e['moves'])])
                one, two, three = e['scores']
                self.assertTrue(0 < one < two < three)
            # The sequential test stops a clear measurement before its most playouts, once
            # a fresh sample has agreed; the other players are measured beside it.
            args = balance_args(record, '7-10')
            self.assertTrue(any(rec['levels'][str(n)]['runs'] < args.max_runs
                                for n in range(7, 11)))
            for n in range(7, 11):
                e = rec['levels'][str(n)]
                self.assertGreaterEqual(e['runs'], args.chunk_runs + args.confirm_runs)
                self.assertEqual(set(e['spare']), {'mixed', 'novice', 'casual'})
                self.assertLessEqual(e['novice']['win_rate'], e['casual']['win_rate'])
            # Nothing changed: the second run keeps every level without a playout...
            self.assertEqual(balance(balance_args(record, '7-10')), 0)
            with open(record) as f:
                again = json.load(f)
            self.assertEqual(again['timings'], rec['timings'], 'a run that measured nothing')
            self.assertEqual(again['levels'], rec['levels'])
            # ...and measured anew, each search starts from its level's knob: fewer
            # playouts than the first run, which had to find them.
            self.assertEqual(balance(balance_args(record, '7-10', '--fresh')), 0)
            with open(record) as f:
                fresh = json.load(f)
            self.assertLess(fresh['timings'][-1]['playouts'], rec['timings'][-1]['playouts'])
            for n in range(7, 11):
                self.assertEqual(fresh['levels'][str(n)]['status'], 'balanced')

    def test_a_level_no_knob_brings_into_its_band_keeps_its_nearest_measurement(self):
        drawn = len(synth.build_level(30, levelgen.SEED, 1.0, levelgen.load_starter())[0].colors)
        for need, status in (('1', 'out-of-band'), ('500', 'unwon')):
            with tempfile.TemporaryDirectory() as d:
                record = os.path.join(d, 'balance.json')
                self.assertEqual(balance(balance_args(record, '8-8,30-30'), need), 0)
                with open(record) as f:
                    levels = json.load(f)['levels']
            e = levels['8']
            self.assertEqual(e['status'], status)
            if need == '1':  # won every time even with the fewest moves and hardest targets
                self.assertEqual((e['win_rate'], e['moves']), (1.0, e['window'][0]))
                self.assertEqual(e['knob'], balance_mod.KNOB_RANGE[1])
            # Past the knob's end the colours move: level 8 has its four, level 30 more
            # colours when too easy, fewer when too hard, but never below four (a generated
            # level with three may open with ready-made matches).
            self.assertEqual(e['colours'], 4)
            got = levels['30']['colours']
            if need == '1':
                self.assertGreater(got, drawn, levels['30'])
            else:
                self.assertEqual(got, max(synth.GENERATED_FEWEST, min(got, drawn - 1)))

    def test_a_run_gives_the_same_record_on_any_number_of_workers(self):
        records = []
        for jobs, batch in (('1', '1'), ('3', '5')):
            with tempfile.TemporaryDirectory() as d:
                record = os.path.join(d, 'balance.json')
                args = balance_args(record, '7-11', '--batch', batch)
                args.jobs = int(jobs)
                self.assertEqual(balance(args), 0)
                with open(record) as f:
                    records.append(json.load(f)['levels'])
        self.assertEqual(records[0], records[1])

    def test_a_changed_level_or_build_is_measured_again(self):
        with tempfile.TemporaryDirectory() as d:
            record = os.path.join(d, 'balance.json')
            self.assertEqual(balance(balance_args(record, '9-9')), 0)
            with open(record) as f:
                rec = json.load(f)
            rec['levels']['9']['key'] = 'another board'
            with open(record, 'w') as f:
                json.dump(rec, f)
            self.assertEqual(balance(balance_args(record, '9-9')), 0)
            with open(record) as f:
                rec = json.load(f)
            self.assertGreater(rec['timings'][-1]['playouts'], 0)
            other_bot = os.path.join(d, 'fakebot.py')
            with open(FAKEBOT) as src, open(other_bot, 'w') as dst:
                dst.write(src.read() + '\n# another build\n')
            os.chmod(other_bot, 0o755)
            args = balance_args(record, '9-9')
            args.bot = other_bot
            self.assertEqual(balance(args), 0)
            with open(record) as f:
                self.assertGreater(json.load(f)['timings'][-1]['playouts'], 0)

    def test_the_curve_reads_fewer_moves_off_the_same_playouts(self):
        # The game judges a win before it counts the winning move: won with 6 on the counter
        # of 20 moves is won in 15, so with a budget of 15 or more; never with 14.
        playouts = [(True, 6, 0), (True, 3, 0), (False, 0, 0), (True, 1, 0)]
        rates = balance_mod.curve(playouts, 20)
        self.assertEqual(rates[20], 0.75)
        self.assertEqual(rates[19], 0.5)   # the win on the very last move needs all 20
        self.assertEqual(rates[18], 0.5)
        self.assertEqual(rates[15], 0.25)
        self.assertEqual(rates[14], 0.0)
        spare = balance_mod.spare_of(playouts, 20)
        for m in (14, 15, 18, 19, 20):
            self.assertEqual(balance_mod.rate_from_spare(spare, 4, 20, m), rates[m], m)
        self.assertEqual(balance_mod.choose_moves(rates, 0.5, 8, set()), 18)
        plateau = balance_mod.curve([(True, 10, 0), (True, 9, 0)], 28)
        self.assertEqual(balance_mod.choose_moves(plateau, 0.95, 20, set()), 20)
        # Star scores at 18 moves come from the wins that took 18 or fewer.
        scored = [(True, 6, 9000), (True, 3, 7000), (True, 1, 5000)]
        self.assertEqual(len(balance_mod.scores_at(scored, 20, 18)), 2)

    def test_stars_rise_and_every_win_earns_one(self):
        scores = [5000, 7000, 9000, 12000, 30000]
        one, two, three = balance_mod.stars_from(scores)
        self.assertLessEqual(one, min(scores))
        self.assertTrue(one < two < three <= max(scores))


class FreshSample(unittest.TestCase):
    """A measurement that looks done is put to a fresh sample before the level is."""

    def search(self, n=8):
        args = balance_args(os.devnull, '%d-%d' % (n, n))
        starter = levelgen.load_starter()
        return balance_mod.LevelSearch(n, levelgen.SEED, starter, {}, args), args

    def playouts(self, runs, wins, spare):
        return [(k < wins, spare + 1 if k < wins else 0, 1000) for k in range(runs)]

    def test_a_fresh_sample_must_agree_before_a_level_is_done(self):
        s, args = self.search()
        lo, hi = s.window
        spare = hi - lo  # every win has the window's fewest moves to spare: the rate is flat
        t = s.target
        # A first sample right on the wanted rate asks for a fresh one at its move count.
        s.feed([self.playouts(args.chunk_runs * 3, int(round(t * 120)), spare)])
        self.assertIsNone(s.result)
        [(policy, _, count, what)] = s.request()
        self.assertEqual((policy, count), ('mixed', args.confirm_runs))
        self.assertIn('fresh', what)
        # A fresh sample far below the band is not taken: the search goes on...
        s.feed([self.playouts(args.confirm_runs, int(0.3 * args.confirm_runs), spare)])
        self.assertIsNone(s.result)
        # ...until a sample at the wanted rate is confirmed by a fresh one that agrees.
        asked = []
        for _ in range(10):
            if s.result is not None:
                break
            [(_, _, count, what)] = s.request()
            asked.append('fresh' in what)
            s.feed([self.playouts(count, int(round(t * count)), spare)])
        self.assertIsNotNone(s.result)
        self.assertTrue(asked[-1], 'the last playouts before the end were a fresh sample')
        self.assertEqual([r[0] for r in s.request()], ['novice', 'casual'])


def entry(n, main, novice, window=(14, 16)):
    """A measured level for the pack's promises: win rates by move count of the window."""
    lo, hi = window
    runs = 1000
    e = {'window': [lo, hi], 'probe': hi, 'status': 'balanced', 'moves': lo,
         'runs_of': {'mixed': runs, 'novice': runs, 'casual': runs}, 'spare': {},
         'stars': {str(m): [100, 200, 300] for m in range(lo, hi + 1)},
         'wanted': round(C.target_win_rate(n), 3)}
    for policy, rates in (('mixed', main), ('novice', novice), ('casual', novice)):
        spare = [0] * (hi + 1)
        got = 0
        for m in range(lo, hi + 1):  # wins in exactly m moves: hi - m + 1 on the counter
            wins = int(round(rates[m - lo] * runs))
            spare[hi - m + 1] += wins - got
            got = wins
        e['spare'][policy] = spare
    balance_mod.set_moves(e, n, lo, 'mixed')
    return e


class PacksPromises(unittest.TestCase):
    """Moves chosen for the whole pack keep the promises to other players where they can."""

    def record(self, levels):
        return {'levels': {str(n): e for n, e in levels.items()}}

    def test_moves_are_chosen_so_the_novice_steps_stay_small_and_breathers_stay_easy(self):
        # Levels 7 to 11 (10 a breather), each with three move counts in band. At their
        # nearest moves the novice would jump 8 -> 9 by 40 points and breather 10 would be
        # no easier than 11 for the novice; other move counts keep both promises.
        t = {n: C.target_win_rate(n) for n in range(7, 12)}
        levels = {
            7: entry(7, [t[7]] * 3, [0.50, 0.50, 0.50]),
            8: entry(8, [t[8] - 0.03, t[8], t[8] + 0.03], [0.40, 0.50, 0.60]),
            9: entry(9, [t[9] - 0.03, t[9], t[9] + 0.03], [0.10, 0.30, 0.45]),
            10: entry(10, [t[10] - 0.03, t[10], t[10] + 0.03], [0.30, 0.45, 0.60]),
            11: entry(11, [t[11] - 0.03, t[11], t[11] + 0.03], [0.40, 0.50, 0.55]),
        }
        rec = self.record(levels)
        near = {n: 15 for n in levels}
        self.assertTrue(any(balance_mod.pair_problems(n, levels[n], near[n], levels[n + 1],
                                                      near[n + 1], 'mixed')
                            for n in range(7, 11)), 'the nearest moves break promises')
        chosen = balance_mod.pack_moves(rec, 'mixed', 11)
        self.assertEqual(sorted(chosen), list(range(7, 12)))
        for n, m in chosen.items():
            balance_mod.set_moves(levels[n], n, m, 'mixed')
        self.assertEqual(balance_mod.broken_promises(rec, 'mixed', 11), [])

    def test_a_promise_no_moves_can_keep_is_reported_and_its_level_named(self):
        t = {n: C.target_win_rate(n) for n in (8, 9)}
        levels = {8: entry(8, [t[8]] * 3, [0.80, 0.80, 0.80]),
                  9: entry(9, [t[9]] * 3, [0.20, 0.20, 0.20])}
        for n in range(1, 8):  # neighbours like level 8: level 9 is the odd one out
            levels[n] = entry(n, [C.target_win_rate(n)] * 3, [0.80] * 3)
        rec = self.record(levels)
        for n, m in balance_mod.pack_moves(rec, 'mixed', 9).items():
            balance_mod.set_moves(levels[n], n, m, 'mixed')
        broken = balance_mod.broken_promises(rec, 'mixed', 9)
        self.assertIn(((8, 9), 'novice step'), broken)
        self.assertEqual(balance_mod.what_to_change(rec, (8, 9), 'novice step', 'mixed', 9),
                         [(9, 'novice up'), (8, 'novice down')])
        levels[9]['colours'] = 4
        # First the fewest moves of its window (with smaller targets), then a colour fewer.
        self.assertEqual(balance_mod.next_change(levels[9], 9, 'novice up', (3, 7)),
                         'fewer moves')
        levels[9]['tried'] = ['fewer moves']
        self.assertEqual(balance_mod.next_change(levels[9], 9, 'novice up', (3, 7)), 'fewer')
        # Four colours are all an early level may have: it aims higher instead.
        self.assertEqual(balance_mod.next_change(levels[9], 9, 'novice up', (4, 4)), 'aim up')
        levels[9]['tried'] = ['fewer moves', 'fewer', 'aim up', 'draw', 'draw']
        self.assertEqual(balance_mod.next_change(levels[9], 9, 'novice up', (3, 7)), 'aim up')
        levels[9]['tried'] += ['aim up', 'draw', 'draw']
        self.assertIsNone(balance_mod.next_change(levels[9], 9, 'novice up', (3, 7)))
        # A level kept to a part of its window tries that once.
        search = balance_mod.search_for_change(9, levels[9], 'fewer moves', levelgen.SEED,
                                               levelgen.load_starter(),
                                               balance_args(os.devnull, '9-9'))
        lo, hi = search.window
        self.assertEqual(search.span[0], lo)
        self.assertLess(search.span[1], hi)


class Remeasuring(unittest.TestCase):
    def test_every_level_is_played_again_by_every_model_with_a_seed_of_its_own(self):
        with tempfile.TemporaryDirectory() as d:
            record = os.path.join(d, 'balance.json')
            self.assertEqual(balance(balance_args(record, '7-8')), 0)
            args = levelgen.parse_args(['remeasure', '--levels', '7-8', '--bot', FAKEBOT,
                                        '--record', record, '--log', '', '--jobs', '2',
                                        '--no-write', '--runs', '30'])
            self.assertEqual(balance_mod.remeasure(args, levelgen), 0)
            with open(record) as f:
                rec = json.load(f)
            for n in (7, 8):
                got = rec['levels'][str(n)]['remeasure']
                self.assertEqual(got['moves'], rec['levels'][str(n)]['moves'])
                for policy in ('mixed', 'casual', 'novice'):
                    self.assertEqual(got[policy]['runs'], 30)
            args.seed = 1  # the balancing's own
            with self.assertRaises(RuntimeError):
                balance_mod.remeasure(args, levelgen)


class Measure(unittest.TestCase):
    """levelgen.py measure FILE: a level file checked, played and drawn in one command."""

    def measure(self, path, *more):
        args = levelgen.parse_args(['measure', path, '--bot', FAKEBOT, '--runs', '20',
                                    *more])
        import contextlib
        import io
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = levelgen.main(['measure', path, '--bot', FAKEBOT, '--runs', '20', *more])
        self.assertEqual(args.runs, 20)
        return code, out.getvalue(), err.getvalue()

    def test_a_level_file_gets_all_three_players_and_a_picture(self):
        lv, _ = synth.build_level(37, levelgen.SEED, 1.0, levelgen.load_starter())
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'walls.json')
            with open(path, 'w') as f:
                json.dump({'levels': [lv.to_json()]}, f)
            code, out, err = self.measure(path, '--level', '37')
            self.assertEqual(code, 0, err)
            for policy in ('mixed', 'casual', 'novice'):
                self.assertRegex(out, r'%s +\d+\.\d%%  \(95%%: ' % policy)
            self.assertIn('as level 37: wanted 93%', out)
            self.assertIn('first level of an idea', out)
            self.assertTrue(os.path.exists(os.path.join(d, 'walls.png')))

    def test_what_cannot_be_measured_says_why_and_draws_nothing(self):
        lv, _ = synth.build_level(25, levelgen.SEED, 1.0, levelgen.load_starter())
        good = lv.to_json()
        wrong = json.loads(json.dumps(good))
        wrong['targets'][0]['count'] += 5
        cases = [
            ('{"levels": [', 'not JSON'),
            (json.dumps({'levels': [good, good]}), 'pick one with --number'),
            (json.dumps({'levels': []}), 'holds no level'),
            (json.dumps([1, 2]), 'neither a level'),
            (json.dumps({'cells': [], 'Width': 3}), 'no \'Height\''),
            (json.dumps({'levels': [wrong]}), 'the board holds'),
        ]
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'level.json')
            for text, why in cases:
                with open(path, 'w') as f:
                    f.write(text)
                code, out, err = self.measure(path)
                self.assertEqual(code, 1, text)
                self.assertIn(why, err, text)
                self.assertFalse(os.path.exists(os.path.join(d, 'level.png')), text)
            code, _, err = self.measure(os.path.join(d, 'absent.json'))
            self.assertEqual((code, 'cannot be read' in err), (1, True))


class SchedulerAddress(unittest.TestCase):
    """Plain TCP only to this machine's loopback; TLS, with certificates, to anything else.
    Checked before any connection (these tests need no Dask)."""

    def test_plain_tcp_reaches_only_a_scheduler_on_loopback(self):
        for address in ('tcp://127.0.0.1:8786', '127.0.0.1:8786', 'tcp://127.0.0.5:8786',
                        'tcp://[::1]:8786', 'tcp://localhost:8786', 'TCP://127.0.0.1'):
            self.assertIsNone(playouts.scheduler_security(address), address)
        for address in ('tcp://192.0.2.7:8786', '192.0.2.7:8786', 'tcp://0.0.0.0:8786',
                        'tcp://:8786', 'tcp://[2001:db8::1]:8786',
                        'ws://127.0.0.1:8786', 'ucx://192.0.2.7:8786'):
            with self.assertRaisesRegex(RuntimeError, r'refused: .*tls://HOST:PORT '
                                        r'--tls-ca-file .*make-cluster-certs', msg=address):
                playouts.scheduler_security(address)

    def test_tls_needs_the_certificates_and_they_need_tls(self):
        with self.assertRaisesRegex(RuntimeError, 'needs --tls-ca-file and --tls-cert'):
            playouts.scheduler_security('tls://192.0.2.7:8786')
        with self.assertRaisesRegex(RuntimeError, 'does not exist'):
            playouts.scheduler_security('tls://192.0.2.7:8786', '/nonexistent/ca.pem',
                                        '/nonexistent/balancer.pem')
        with self.assertRaisesRegex(RuntimeError, 'need a tls:// address'):
            playouts.scheduler_security('tcp://127.0.0.1:8786', 'ca.pem', 'balancer.pem')

    def test_the_balancer_refuses_before_it_touches_the_record_or_the_log(self):
        with tempfile.TemporaryDirectory() as d:
            record, log = os.path.join(d, 'balance.json'), os.path.join(d, 'balance-log.txt')
            with open(log, 'w') as f:
                f.write('the last run\n')
            args = levelgen.parse_args(['balance', '--levels', '1-2', '--bot', FAKEBOT,
                                        '--record', record, '--log', log, '--no-write',
                                        '--scheduler', 'tcp://192.0.2.7:8786'])
            with self.assertRaisesRegex(RuntimeError, 'tcp://192.0.2.7:8786 refused'):
                balance_mod.main(args, levelgen)
            self.assertFalse(os.path.exists(record))
            with open(log) as f:
                self.assertEqual(f.read(), 'the last run\n')


if __name__ == '__main__':
    unittest.main()
