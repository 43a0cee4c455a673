#!/usr/bin/env python3
"""Gemlore's level pack generator.

    levelgen.py generate              write assets/levels.txt from the curriculum and the
                                      balance record (no bot needed)
    levelgen.py balance [--levels A-B] [--bot PATH] [--jobs J] [--scheduler ADDR] ...
                                      play the levels with the autoplay bot, set their knob,
                                      moves and star scores, update the record, the pack and
                                      the report
    levelgen.py remeasure [--seed S] [--runs R] [--levels L] [--as NAME]
                                      play every level again at its chosen moves with a
                                      seed of its own, for all three player models
    levelgen.py report                rewrite docs/levels-report.md from the record
    levelgen.py measure FILE [--level N] [--runs R]
                                      check one level file and play it with the three
                                      player models; a screenshot beside it

    levelgen.py --new-ideas generate --out PACK
                                      the same with moss, relics and countdown gems in the
                                      curriculum (from level 151; GEMLORE_NEW_IDEAS=1 too)

The balance record (tools/levelgen/balance.json) keeps, per level, the difficulty knob
and colours, the moves and star scores the balancer chose and the player models' measured
win rates; `generate` applies it, so the pack is rebuilt the same way without running the
bot again.
"""
import argparse
import json
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import board as B  # noqa: E402
import curriculum as C  # noqa: E402
import synth  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
PACK = os.path.join(ROOT, 'assets', 'levels.txt')
RECORD = os.path.join(HERE, 'balance.json')
STARTER = os.path.join(HERE, 'starter.json')
REPORT = os.path.join(ROOT, 'docs', 'levels-report.md')
LOG = os.path.join(HERE, 'balance-log.txt')
SEED = 2718


def load_record(path=RECORD):
    if os.path.exists(path):
        with open(path) as f:
            return json.load(f)
    return {'seed': SEED, 'levels': {}, 'timings': []}


def save_record(rec, path=RECORD):
    """The record as indented JSON, each list of numbers on one line (the counts of wins by
    moves to spare would take a line a number), written beside and renamed into place so
    an interrupted save leaves the last one whole."""
    text = json.dumps(rec, indent=1, sort_keys=True)
    text = re.sub(r'\[\s*(-?[0-9.e+-]+(?:,\s*-?[0-9.e+-]+)*)\s*\]',
                  lambda m: '[' + ', '.join(m.group(1).replace(',', ' ').split()) + ']', text)
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        f.write(text + '\n')
    os.replace(tmp, path)


def load_starter():
    with open(STARTER) as f:
        return json.load(f)['levels']


def build_pack(rec, count=C.LEVELS, apply_record=True):
    """All levels, with the record's moves, stars and knobs applied. Returns (levels,
    problems)."""
    starter = load_starter()
    levels, problems = [], []
    for n in range(1, count + 1):
        entry = rec['levels'].get(str(n), {})
        if C.new_ideas() and n >= C.IDEA_SECTIONS[0][0]:
            entry = {}  # the record was measured without the later ideas
        lv, p = synth.build_level(n, rec.get('seed', SEED), entry.get('knob', 1.0), starter,
                                  entry.get('colours'), entry.get('draw', 0))
        problems += p
        if apply_record and entry.get('moves'):
            lv.moves = entry['moves']
        if apply_record and entry.get('scores'):
            lv.scores = entry['scores']
        elif n not in C.PLACED_STARTERS:
            lv.scores = synth.heuristic_scores(lv.moves)
        if not (apply_record and entry.get('moves')):
            lo, hi = C.moves_window(n, lv.features)
            lv.moves = min(hi, max(lo, lv.moves))
        if n <= 5:
            lv.moves = max(lv.moves, C.moves_window(n, lv.features)[0])
        problems += B.check(lv, n)
        levels.append(lv)
    return levels, problems


def write_pack(levels, path=PACK):
    """One level per block of lines, rows of cells one per line, as the starter pack was."""
    out = ['{"levels": [']
    for k, lv in enumerate(levels):
        e = lv.to_json()
        lines = ['  {']
        items = []
        for key in ('Height', 'Width'):
            items.append('    "%s": %d' % (key, e[key]))
        for key in ('cells', 'map'):
            rows = ',\n'.join('      [' + ','.join(str(v) for v in row) + ']' for row in e[key])
            items.append('    "%s": [\n%s\n    ]' % (key, rows))
        if 'blocks' in e:
            items.append('    "blocks": ' + json.dumps(e['blocks']))
        items.append('    "movecount": %d' % e['movecount'])
        items.append('    "targets": ' + json.dumps(e['targets']))
        items.append('    "scores": ' + json.dumps(e['scores']))
        items.append('    "color": %d' % e['color'])
        if e.get('generateButterflies'):
            items.append('    "generateButterflies": true')
        for key in ('relics', 'countdown'):
            if key in e:
                items.append('    "%s": %s' % (key, json.dumps(e[key], sort_keys=True)))
        lines.append(',\n'.join(items))
        lines.append('  }' + (',' if k + 1 < len(levels) else ''))
        out.append('\n'.join(lines))
    out.append(']}')
    text = '\n'.join(out) + '\n'
    json.loads(text)  # the file must stay standard JSON
    with open(path, 'w') as f:
        f.write(text)


def cmd_generate(args):
    rec = load_record()
    t0 = time.time()
    levels, problems = build_pack(rec)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    write_pack(levels, args.out or PACK)
    if C.new_ideas():
        # a preview of the later ideas: the record and its report are the shipped pack's
        print('the later ideas are in: the report is left as it is')
    else:
        import report
        report.write_report(levels, rec, REPORT)
    print('wrote %d levels in %.1f s' % (len(levels), time.time() - t0))
    return 0


def cmd_report(args):
    rec = load_record()
    levels, problems = build_pack(rec)
    import report
    report.write_report(levels, rec, REPORT)
    return 1 if problems else 0


def cmd_balance(args):
    import balance
    try:
        if args.cmd == 'remeasure':
            return balance.remeasure(args, sys.modules[__name__])
        return balance.main(args, sys.modules[__name__])
    except (RuntimeError, OSError) as e:
        print('levelgen: %s' % e, file=sys.stderr)
        return 1


def cmd_measure(args):
    import measure
    try:
        return measure.main(args, ROOT)
    except (RuntimeError, OSError) as e:
        print('levelgen: %s' % e, file=sys.stderr)
        return 1


def runner_options(b):
    """The options of the commands that play: where the bot runs and how."""
    b.add_argument('--bot', default=os.path.join(ROOT, 'build', 'release', 'gemlore'))
    b.add_argument('--jobs', type=int, default=6, help='local bot processes at a time')
    b.add_argument('--scheduler', help='run the playouts on this Dask scheduler instead of '
                   'local processes: tcp://127.0.0.1:PORT on this machine, tls://HOST:PORT '
                   'with the --tls options anywhere else')
    b.add_argument('--tls-ca-file', help='the cluster\'s certificate authority (ca.pem of '
                   'tools/levelgen/make-cluster-certs)')
    b.add_argument('--tls-cert', help='this machine\'s certificate in the cluster')
    b.add_argument('--tls-key', help='its key (when not in the certificate\'s file)')
    b.add_argument('--worker-bot', help='the bot binary on the workers (default: --bot)')
    b.add_argument('--worker-assets', help='the assets folder on the workers '
                   '(default: this checkout\'s)')
    b.add_argument('--task-runs', type=int, default=150, help='playouts per bot task')
    b.add_argument('--batch', type=int, default=30, help='levels measured side by side')
    b.add_argument('--record', default=RECORD)
    b.add_argument('--log', default=LOG, help='the run log (written anew each run)')
    b.add_argument('--no-write', action='store_true', help='do not rewrite pack and report')


def parse_args(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--new-ideas', action='store_true',
                    help='put moss, relics and countdown gems into the curriculum')
    sub = ap.add_subparsers(dest='cmd', required=True)
    g = sub.add_parser('generate')
    g.add_argument('--out')
    sub.add_parser('report')
    b = sub.add_parser('balance')
    b.add_argument('--levels', default='1-%d' % C.LEVELS,
                   help='levels to balance: A-B, N, or a comma-separated list of both')
    runner_options(b)
    b.add_argument('--chunk-runs', type=int, default=40,
                   help='playouts a level gets between two looks of the sequential test')
    b.add_argument('--confirm-runs', type=int, default=80,
                   help='playouts of the fresh sample that confirms a measurement')
    b.add_argument('--max-runs', type=int, default=240,
                   help='playouts of one measurement at most')
    b.add_argument('--people-runs', type=int, default=100,
                   help='playouts of the novice and of the casual policy')
    b.add_argument('--rounds', type=int, default=6,
                   help='rounds of changes for the promises to other players (0: none)')
    b.add_argument('--seed', type=int, default=1)
    b.add_argument('--policy', default='mixed')
    b.add_argument('--only-unbalanced', action='store_true')
    b.add_argument('--fresh', action='store_true',
                   help='measure again even levels whose record is still valid')
    r = sub.add_parser('remeasure')
    r.add_argument('--levels', default='1-%d' % C.LEVELS)
    runner_options(r)
    r.add_argument('--seed', type=int, default=9001,
                   help='a seed the balancing never played with')
    r.add_argument('--runs', type=int, default=200, help='playouts of each player model')
    r.add_argument('--as', dest='name', default='remeasure',
                   help='where the record keeps the figures (remeasure, spot)')
    m = sub.add_parser('measure')
    m.add_argument('file', help='a level file: {"levels": [entry]}, a pack, or an entry')
    m.add_argument('--number', type=int, help='the level of a pack to measure')
    m.add_argument('--level', type=int, help='the place in the pack it is meant for: its '
                   'wanted rate and promises are shown')
    m.add_argument('--runs', type=int, default=200, help='playouts of each player model')
    m.add_argument('--jobs', type=int, default=2)
    m.add_argument('--seed', type=int, default=1)
    m.add_argument('--bot', default=os.path.join(ROOT, 'build', 'release', 'gemlore'))
    m.add_argument('--assets', help='the game\'s asset folder (default: this checkout\'s)')
    m.add_argument('--shot', help='the screenshot (default: FILE with .png)')
    return ap.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    if args.new_ideas:
        C.use_new_ideas(True)
    return {'generate': cmd_generate, 'report': cmd_report, 'balance': cmd_balance,
            'remeasure': cmd_balance, 'measure': cmd_measure}[args.cmd](args)


if __name__ == '__main__':
    sys.exit(main())
