"""`levelgen.py measure FILE`: a designer's look at one level, in one command.

FILE holds one level in the pack's format: a one-level file as the level editor saves it
({"levels": [entry]}), a pack (with --number N) or a bare entry. The level is checked as
the pack's levels are (board.check, the same rules the generator keeps), then loaded by the
game itself and played by the three player models (the main policy `mixed`, `casual` and
`novice`, --runs playouts each), and drawn: the win rates come with their 95% intervals,
the picture is the real game's first frames of the level. With --level N the figures are
also held against what the pack wants of level N (its band, and the promises for
players: see docs/levels.md).

Exit status: 0 measured; 1 the file or the level is refused (every reason is printed); 2 a
usage error.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import board as B
import curriculum as C
import playouts as P

MAX_FILE_BYTES = 32 << 20  # a level file or pack of ours is far smaller (the pack: < 1 MB)
POLICIES = ('mixed', 'casual', 'novice')


class Refused(Exception):
    """The file or its level cannot be measured; the message says why."""


def read_entry(path, number=None):
    """The level entry FILE holds: a one-level file, level `number` of a pack, or a bare
    entry."""
    try:
        size = os.path.getsize(path)
        if size > MAX_FILE_BYTES:
            raise Refused('%s: %d bytes is no level file (at most %d)' % (
                path, size, MAX_FILE_BYTES))
        with open(path, encoding='utf-8') as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise Refused('%s: cannot be read (%s)' % (path, e))
    try:
        doc = json.loads(text)
    except ValueError as e:
        raise Refused('%s: not JSON (%s)' % (path, e))
    if isinstance(doc, dict) and isinstance(doc.get('levels'), list):
        levels = doc['levels']
        if not levels:
            raise Refused('%s: the pack holds no level' % path)
        if number is None and len(levels) > 1:
            raise Refused('%s: a pack of %d levels; pick one with --number' % (path, len(levels)))
        k = number or 1
        if not 1 <= k <= len(levels):
            raise Refused('%s: no level %d (the pack holds %d)' % (path, k, len(levels)))
        entry = levels[k - 1]
    elif isinstance(doc, dict) and 'cells' in doc:
        entry = doc
    else:
        raise Refused('%s: neither a level ({"levels": [...]} or an entry with "cells") nor '
                      'a pack' % path)
    if not isinstance(entry, dict):
        raise Refused('%s: the level is not a JSON object' % path)
    return entry


def check_entry(entry, path, place):
    """The level as the generator's checks see it (place: the level number it would take,
    which some rules look at); raises Refused with every problem."""
    try:
        lv = B.Level.from_json(entry)
    except KeyError as e:
        raise Refused('%s: not a level of the pack\'s format (it has no %s)' % (path, e))
    except (IndexError, TypeError, ValueError, AttributeError) as e:
        raise Refused('%s: not a level of the pack\'s format (%s)' % (path, e))
    problems = B.check(lv, place or C.READABLE_FROM)
    if problems:
        raise Refused('\n'.join('%s: %s' % (path, p.split(': ', 1)[1]) for p in problems))
    return lv


def bot_env():
    return dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy',
                GEMLORE_QUIET_LOG='1')


def play(bot, assets, entry, policy, runs, jobs, seed):
    """The bot's figures for the level: its JSON object for level 1, with the loader's
    warnings. Raises Refused when the game refuses the level."""
    d = P.make_data_dir(assets, [entry])
    try:
        cmd = [bot, '--headless', '--autoplay', '--levels', '1-1', '--runs', str(runs),
               '--jobs', str(jobs), '--seed', str(seed), '--json', '--policy', policy,
               '--data', d]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, text=True, env=bot_env())
    finally:
        shutil.rmtree(d, ignore_errors=True)
    try:
        out = json.loads(p.stdout)['levels'][0]
    except (ValueError, KeyError, IndexError):
        raise RuntimeError('the bot failed (exit %d): %s' % (p.returncode, ' '.join(cmd)))
    if 'error' in out:
        raise Refused('the game refuses the level: %s' % out['error'])
    return out


def screenshot(bot, assets, entry, out, seed):
    """The level as the game draws it, into `out`. It plays as level 2 of a pack of two:
    level 1 would show the first swap's hand over it."""
    d = P.make_data_dir(assets, [entry, entry])
    w = tempfile.mkdtemp(prefix='levelgen-shot-')
    try:
        cmd = [bot, '--screenshot', out, '--level', '2', '--seed', str(seed), '--data', d,
               '--writable', w]
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           env=bot_env())
    finally:
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(w, ignore_errors=True)
    if p.returncode != 0:
        raise RuntimeError('the screenshot failed (exit %d): %s' % (
            p.returncode, p.stderr.strip()[-500:]))


def target_text(code, count):
    import report
    return report.target_text(code, count)


def describe(lv):
    return '%d x %d cells, %d colours, %d moves; targets: %s' % (
        lv.rows, lv.cols, len(lv.colors), lv.moves,
        '; '.join(target_text(c, k) for c, k in lv.targets))


def against_place(n, rates):
    """Lines holding the measured rates against what the pack wants of level n."""
    lo, hi = C.band(n)
    main = rates['mixed']['win_rate']
    lines = ['as level %d: wanted %.0f%% (band %.0f-%.0f%%): the main policy is %s' % (
        n, 100 * C.target_win_rate(n), 100 * lo, 100 * hi,
        'inside it' if lo <= main <= hi else 'harder than that' if main < lo else
        'easier than that')]
    if C.is_first_of_idea(n):
        nov = rates['novice']['win_rate']
        lines.append('the first level of an idea: mixed %s %.0f%%, novice %s %.0f%%' % (
            'reaches' if main >= C.INTRO_MAIN else 'is below', 100 * C.INTRO_MAIN,
            'reaches' if nov >= C.INTRO_NOVICE else 'is below', 100 * C.INTRO_NOVICE))
    if C.is_breather(n):
        lines.append('a breather: it must be easier than both neighbours for mixed and novice')
    return lines


def main(args, root):
    assets = args.assets or os.path.join(root, 'assets')
    if not os.access(args.bot, os.X_OK):
        print('levelgen: no bot at %s (build it: see docs/levels.md, "Commands")' % args.bot,
              file=sys.stderr)
        return 2
    if args.level is not None and not 1 <= args.level <= C.LEVELS:
        print('levelgen: --level %d is not a place in the pack (1 to %d)' % (
            args.level, C.LEVELS), file=sys.stderr)
        return 2
    try:
        entry = read_entry(args.file, args.number)
        lv = check_entry(entry, args.file, args.level)
        print('%s: %s' % (args.file, describe(lv)), flush=True)
        rates = {}
        for policy in POLICIES:
            got = play(args.bot, assets, entry, policy, args.runs, args.jobs, args.seed)
            rates[policy] = got
            lo, hi = got['win_rate_ci']
            print('  %-7s %5.1f%%  (95%%: %.1f-%.1f%%)  %d playouts, %.1f moves left on '
                  'average' % (policy, 100 * got['win_rate'], 100 * lo, 100 * hi, got['runs'],
                               got['moves_left_mean']), flush=True)
        for w in rates['mixed'].get('warnings', []):
            print('  the loader changed: %s' % w)
        if args.level is not None:
            for line in against_place(args.level, rates):
                print('  ' + line)
        out = args.shot or os.path.splitext(args.file)[0] + '.png'
        screenshot(args.bot, assets, entry, out, args.seed)
        print('  screenshot: %s' % out)
    except Refused as e:
        print(str(e), file=sys.stderr)
        return 1
    return 0
