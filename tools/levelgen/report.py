"""Writes docs/levels-report.md and its pictures: the win-rate curve of the whole pack (the
wanted band, every player model's win rates with their intervals, the moves, the groups
and where each feature first appears), the casual player's jumps between neighbours before
and after the pack was balanced for people, and a histogram of the moves; then the counts,
the promises to other players, the walls, the fresh-seed re-measure and one row per
level."""
import json
import os

import curriculum as C

TARGET_NAMES = {8: 'any gem', 16: 'sky gems', 17: 'crystals', 18: 'walls', 19: 'gold',
                20: 'butterflies', 21: 'rocks', 22: 'flame gems', 23: 'star gems',
                24: 'tied gems'}
WALL = 0.30  # neighbours' win rates further apart than this make a wall

CURVE_SVG = 'levels-curve.svg'
MOVES_SVG = 'levels-moves.svg'
JUMPS_SVG = 'levels-casual-jumps.svg'
BEFORE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'before.json')

MAIN_COLOUR, CASUAL_COLOUR, NOVICE_COLOUR, BAND_COLOUR = '#1f5fbf', '#e07b00', '#8a2be2', \
    '#cfe3cf'
# The player models drawn, each with its colour and its place beside the level's line.
MODELS = (('main', MAIN_COLOUR, -2.4), ('casual', CASUAL_COLOUR, 0.0),
          ('novice', NOVICE_COLOUR, 2.4))


def target_text(code, count):
    if code <= 7:
        return '%d × colour %d' % (count, code)
    if 9 <= code <= 15:
        return '%d × sky colour %d' % (count, code - 8)
    return '%d × %s' % (count, TARGET_NAMES.get(code, str(code)))


def measured(entries, n):
    e = entries.get(str(n), {})
    return e if 'win_rate' in e and e.get('status') != 'error' else None


def walls(levels, entries):
    """Neighbours whose main win rates differ by more than WALL, with whether their wanted
    rates (each with its band) allow that much."""
    out = []
    for n in range(2, len(levels) + 1):
        a, b = measured(entries, n - 1), measured(entries, n)
        if not a or not b:
            continue
        gap = abs(a['win_rate'] - b['win_rate'])
        if gap > WALL:
            wanted_gap = abs(C.target_win_rate(n) - C.target_win_rate(n - 1)) + 2 * C.BAND
            out.append((n - 1, n, gap, wanted_gap >= gap))
    return out


def feature_starts(levels):
    first = {}
    for n, lv in enumerate(levels, start=1):
        for f in lv.features:
            first.setdefault(f, n)
    return sorted((n, f) for f, n in first.items())


# ---- pictures ------------------------------------------------------------------------------

def svg_text(x, y, text, size=12, anchor='start', colour='#333', extra=''):
    return ('<text x="%.1f" y="%.1f" font-family="DejaVu Sans, sans-serif" font-size="%d" '
            'text-anchor="%s" fill="%s"%s>%s</text>' % (x, y, size, anchor, colour, extra,
                                                        text))


def curve_svg(levels, entries, per_row=150):
    """Three stripes of 150 levels: win rates above, moves below."""
    count = len(levels)
    rows = (count + per_row - 1) // per_row
    left, right, step = 50, 20, 9.0
    width = left + per_row * step + right
    rate_h, moves_h, gap = 230, 90, 70
    stripe = rate_h + moves_h + gap + 30
    top = 60
    height = top + rows * stripe + 10
    lo_m, hi_m = C.MOVES_RANGE
    starts = dict(feature_starts(levels))
    starts = {n: f for n, f in feature_starts(levels)}
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           svg_text(left, 22, 'Win rate by level: wanted band (green), the main policy '
                    '(blue), the casual player (orange) and the novice (purple) with their 95% '
                    'intervals; moves below (grey: the level\'s window)', 14),
           svg_text(left, 42, 'Dotted lines: groups of 15 levels on the map. Labelled '
                    'lines: the level where a feature first appears.', 12, colour='#666')]
    for r in range(rows):
        first = r * per_row + 1
        last = min(count, first + per_row - 1)
        y0 = top + r * stripe
        ym = y0 + rate_h + gap / 2

        def x(n):
            return left + (n - first + 0.5) * step

        def yr(p):
            return y0 + rate_h * (1 - p)

        def ymv(m):
            return ym + moves_h * (1 - (m - lo_m) / float(hi_m - lo_m))
        # Axes and grid.
        for p in (0, 0.25, 0.5, 0.75, 1.0):
            out.append('<line x1="%d" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#eee"/>' % (
                left, yr(p), width - right, yr(p)))
            out.append(svg_text(left - 6, yr(p) + 4, '%d%%' % (100 * p), 10, 'end'))
        for m in (lo_m, 20, 30, hi_m):
            out.append('<line x1="%d" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#eee"/>' % (
                left, ymv(m), width - right, ymv(m)))
            out.append(svg_text(left - 6, ymv(m) + 4, str(m), 10, 'end'))
        out.append(svg_text(left - 40, ym - 8, 'moves', 10))
        # Groups and feature introductions.
        for n in range(first, last + 1):
            if (n - 1) % C.GROUP == 0:
                out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%.1f" stroke="#bbb" '
                           'stroke-dasharray="2,3"/>' % (x(n) - step / 2, y0, x(n) - step / 2,
                                                         ym + moves_h))
                out.append(svg_text(x(n) - step / 2 + 2, y0 + rate_h + 14,
                                    'group %d' % ((n - 1) // C.GROUP + 1), 9, colour='#999'))
            if n in starts and starts[n] != 'colour':
                # The label sits above the plot, where no rate can hide it.
                out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%.1f" stroke="#a33" '
                           'stroke-width="1"/>' % (x(n), y0 - 12, x(n), yr(0)))
                out.append(svg_text(x(n) + 2, y0 - 3, starts[n], 10, colour='#a33'))
        # The wanted band.
        upper = ['%.1f,%.1f' % (x(n), yr(min(1, C.target_win_rate(n) + C.BAND)))
                 for n in range(first, last + 1)]
        lower = ['%.1f,%.1f' % (x(n), yr(max(0, C.target_win_rate(n) - C.BAND)))
                 for n in range(last, first - 1, -1)]
        out.append('<polygon points="%s" fill="%s" stroke="none"/>' % (
            ' '.join(upper + lower), BAND_COLOUR))
        # Both policies' win rates with their intervals.
        for n in range(first, last + 1):
            e = measured(entries, n)
            if not e:
                continue
            for model, colour, dx in MODELS:
                got = e if model == 'main' else (e.get(model) or {})
                rate, ci = got.get('win_rate'), got.get('ci')
                if rate is None or not ci:
                    continue
                out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" '
                           'stroke-opacity="0.45" stroke-width="1.2"/>' % (
                               x(n) + dx, yr(ci[0]), x(n) + dx, yr(ci[1]), colour))
                out.append('<circle cx="%.1f" cy="%.1f" r="1.9" fill="%s"/>' % (
                    x(n) + dx, yr(rate), colour))
            # Moves: the window, and the level's moves.
            if 'window' in e:
                w0, w1 = e['window']
                out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
                           'fill="#e4e4e4"/>' % (x(n) - step / 2 + 0.5, ymv(w1), step - 1,
                                                 ymv(w0) - ymv(w1)))
        out.append('<polyline fill="none" stroke="#555" stroke-width="1.2" points="%s"/>' % (
            ' '.join('%.1f,%.1f' % (x(n), ymv(levels[n - 1].moves))
                     for n in range(first, last + 1))))
        for n in range(first, last + 1, 15):
            out.append(svg_text(x(n), ym + moves_h + 16, str(n), 10, 'middle'))
        out.append('<rect x="%d" y="%d" width="%.1f" height="%d" fill="none" stroke="#999"/>'
                   % (left, y0, per_row * step, rate_h))
        out.append('<rect x="%d" y="%.1f" width="%.1f" height="%d" fill="none" '
                   'stroke="#999"/>' % (left, ym, per_row * step, moves_h))
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def moves_svg(levels):
    lo_m = min([C.MOVES_RANGE[0]] + [lv.moves for lv in levels])
    hi_m = max([C.MOVES_RANGE[1]] + [lv.moves for lv in levels])
    counts = {m: 0 for m in range(lo_m, hi_m + 1)}
    for lv in levels:
        counts[lv.moves] += 1
    left, bottom, bar, h = 50, 40, 22, 260
    width = left + bar * len(counts) + 20
    height = h + bottom + 50
    top = max(counts.values()) or 1
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           svg_text(left, 22, 'Moves per level: %d levels; shaded: 15 to 35 moves' %
                    len(levels), 14)]
    y0 = 40
    out.append('<rect x="%.1f" y="%d" width="%.1f" height="%d" fill="#eef4ee"/>' % (
        left + (15 - lo_m) * bar, y0, (35 - 15 + 1) * bar, h))
    for k, m in enumerate(sorted(counts)):
        bh = h * counts[m] / top
        xb = left + k * bar
        out.append('<rect x="%.1f" y="%.1f" width="%d" height="%.1f" fill="%s"/>' % (
            xb + 2, y0 + h - bh, bar - 4, bh, MAIN_COLOUR))
        if counts[m]:
            out.append(svg_text(xb + bar / 2, y0 + h - bh - 3, str(counts[m]), 9, 'middle'))
        if m % 2 == 0:
            out.append(svg_text(xb + bar / 2, y0 + h + 14, str(m), 10, 'middle'))
    out.append('<line x1="%d" y1="%d" x2="%.1f" y2="%d" stroke="#999"/>' % (
        left, y0 + h, left + bar * len(counts), y0 + h))
    out.append(svg_text(left + bar * len(counts) / 2, y0 + h + 32, 'moves', 11, 'middle'))
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def casual_jumps(rates):
    """|casual(n) - casual(n - 1)| for every pair of measured neighbours: [(n, jump)]."""
    return [(n, abs(rates[n] - rates[n - 1])) for n in sorted(rates)
            if n - 1 in rates]


def jumps_svg(before, after, count):
    """Two stripes of bars: the casual player's change of win rate from each level to the
    next, before and after the pack was balanced for people."""
    left, right, top, h, gap = 50, 20, 60, 150, 60
    step = 2.0
    width = left + count * step + right
    height = top + 2 * (h + gap) + 10
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           svg_text(left, 22, 'The casual player\'s jump in win rate from a level to the '
                    'next (bars; red: more than 30 points)', 14),
           svg_text(left, 42, 'Above: the pack before it was balanced for people (the old '
                    'casual policy). Below: the pack as it is.', 12, colour='#666')]
    for k, (title, rates) in enumerate((('before', before), ('now', after))):
        y0 = top + k * (h + gap)
        jumps = casual_jumps(rates)
        big = sum(1 for _, j in jumps if j > 0.30)
        huge = sum(1 for _, j in jumps if j > 0.50)
        out.append(svg_text(left, y0 - 6, '%s: %d jumps above 30 points, %d above 50' % (
            title, big, huge), 12))
        for p in (0, 0.25, 0.5, 0.75, 1.0):
            y = y0 + h * (1 - p)
            out.append('<line x1="%d" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s"/>' % (
                left, y, width - right, y, '#e88' if p == 0.5 else '#eee'))
            out.append(svg_text(left - 6, y + 4, '%d' % (100 * p), 10, 'end'))
        y30 = y0 + h * 0.7
        out.append('<line x1="%d" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#c33" '
                   'stroke-dasharray="3,3"/>' % (left, y30, width - right, y30))
        for n, j in jumps:
            x = left + (n - 1) * step
            out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (
                x, y0 + h * (1 - j), step * 0.8, h * j, '#c33' if j > 0.30 else CASUAL_COLOUR))
        for n in range(1, count + 1, 50):
            out.append(svg_text(left + (n - 1) * step, y0 + h + 14, str(n), 10, 'middle'))
        out.append('<rect x="%d" y="%d" width="%.1f" height="%d" fill="none" stroke="#999"/>'
                   % (left, y0, count * step, h))
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def load_before(path=BEFORE):
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def rate(e, model):
    got = e if model == 'main' else (e.get(model) or {})
    return got.get('win_rate')


def pct(x):
    return '–' if x is None else '%.0f%%' % (100 * x)


def promises(levels, entries):
    """The promises to players other than the main policy, each with the levels that break
    it: [(promise, [levels])]."""
    count = len(levels)
    m = {n: measured(entries, n) for n in range(1, count + 1)}
    steps, breathers, firsts, readable = [], [], [], []
    for n in range(1, count + 1):
        e = m[n]
        if e and e.get('novice') and n < count and m[n + 1] and m[n + 1].get('novice'):
            if abs(rate(e, 'novice') - rate(m[n + 1], 'novice')) > C.NOVICE_STEP + 1e-9:
                steps.append('%d-%d' % (n, n + 1))
        if C.is_breather(n) and e:
            for k in (n - 1, n + 1):
                f = m.get(k)
                if not f:
                    continue
                for model in ('main', 'novice'):
                    a, b = rate(e, model), rate(f, model)
                    if a is not None and b is not None and not a > b:
                        breathers.append('%d (%s, %d)' % (n, model, k))
        if C.is_first_of_idea(n) and e:
            if rate(e, 'main') < C.INTRO_MAIN or (rate(e, 'novice') or 0) < C.INTRO_NOVICE:
                firsts.append('%d (%s / %s)' % (n, pct(rate(e, 'main')),
                                                pct(rate(e, 'novice'))))
        if n < C.READABLE_FROM:
            readable += ['%d (%d)' % (n, k) for code, k in levels[n - 1].targets
                         if code == 8 and k > C.READABLE_ANY]
    return [
        ('the novice\'s win rate moves at most %d points from a level to the next'
         % round(100 * C.NOVICE_STEP), steps),
        ('every breather is easier than both neighbours, for the main policy and the novice',
         breathers),
        ('the first level of every idea (%s) is won at least %d%% by the main policy and %d%% '
         'by the novice' % (', '.join(str(f) for f, feat in C.SECTIONS if feat != 'mix'),
                             round(100 * C.INTRO_MAIN), round(100 * C.INTRO_NOVICE)), firsts),
        ('before level %d no "any gem" target asks for more than %d' % (
            C.READABLE_FROM, C.READABLE_ANY), readable),
    ]


def spot_table(before, rec):
    """The twenty levels measured before the pack was balanced for people, and now."""
    then = (before.get('spot') or {}).get('levels', {})
    now = {n: e['spot'] for n, e in rec.get('levels', {}).items() if 'spot' in e}
    if not then:
        return []
    out = ['## Twenty levels, before and after', '',
           'Played 200 times by each player model with seed %d: before, the pack as it was '
           'balanced for the old main policy alone (the player models as they are now, and '
           'the old `mixed` and `casual`); after, the pack as it is (`levelgen.py remeasure '
           '--as spot`).' % before['spot'].get('seed', 34), '',
           '| level | novice before | novice after | casual before | casual after | mixed '
           'before | mixed after | old casual | old mixed |',
           '|---|---|---|---|---|---|---|---|---|']
    for n in sorted(then, key=int):
        b, a = then[n], now.get(n, {})
        out.append('| %s | %s | %s | %s | %s | %s | %s | %s | %s |' % (
            n, pct(b.get('novice')), pct((a.get('novice') or {}).get('win_rate')),
            pct(b.get('casual')), pct((a.get('casual') or {}).get('win_rate')),
            pct(b.get('mixed')), pct((a.get('mixed') or {}).get('win_rate')),
            pct(b.get('old casual')), pct(b.get('old mixed'))))
    return out + ['']


def as_entries(rates):
    """{level: {model: rate}} as the record's entries, for promises()."""
    return {str(n): {'win_rate': r['mixed'], 'novice': {'win_rate': r['novice']},
                     'casual': {'win_rate': r['casual']}} for n, r in rates.items()}


def whole_pack(before, levels, entries, policy):
    """The pack before it was balanced for people and now, every level played by every
    model: means, the casual player's jumps and the promises, as a table."""
    today = (before.get('today') or {}).get('levels')
    if not today:
        return []
    count = len(levels)
    columns = [('before', as_entries({int(n): r for n, r in today.items()}))]
    tuned = {n: measured(entries, n) for n in range(1, count + 1)}
    if all(e and e.get('novice') and e.get('casual') for e in tuned.values()):
        columns.append(('now, as tuned', {str(n): e for n, e in tuned.items()}))
    again = {str(n): dict(e['remeasure'], win_rate=e['remeasure'][policy]['win_rate'])
             for n, e in ((n, entries.get(str(n), {})) for n in range(1, count + 1))
             if 'remeasure' in e}
    if len(again) == count:
        columns.append(('now, re-measured', again))
    rows = []
    for name, got in columns:
        means = [sum(rate(got[str(n)], m) for n in range(1, count + 1)) / count
                 for m in ('novice', 'casual', 'main')]
        jumps = [j for _, j in casual_jumps({n: rate(got[str(n)], 'casual')
                                             for n in range(1, count + 1)})]
        steps, breathers, firsts = [len(b) for _, b in promises(levels, got)[:3]]
        rows.append('| %s | %s | %s | %s | %d | %d | %d | %d | %d |' % (
            name, pct(means[0]), pct(means[1]), pct(means[2]),
            sum(1 for j in jumps if j > 0.30), sum(1 for j in jumps if j > 0.50), steps,
            breathers, firsts))
    seed, runs = before['today'].get('seed'), before['today'].get('runs')
    return ['## The whole pack, before and after', '',
            'Every level played by every model. Before: the pack as it was balanced for the '
            'old main policy alone, played by today\'s models (%d playouts each, seed %d); '
            'now: the balancer\'s tuned figures and the fresh-seed re-measure. A breather '
            'counts once for each neighbour and model it is not easier than.' % (runs, seed),
            '', '| pack | novice | casual | mixed | casual jumps > 30 | > 50 | novice steps '
            '> 25 | breathers not easier | first levels under 85% / 50% |',
            '|---|---|---|---|---|---|---|---|---|'] + rows + ['']


def write_report(levels, rec, path):
    entries = rec.get('levels', {})
    folder = os.path.dirname(path)
    before = load_before()
    with open(os.path.join(folder, CURVE_SVG), 'w') as f:
        f.write(curve_svg(levels, entries))
    with open(os.path.join(folder, MOVES_SVG), 'w') as f:
        f.write(moves_svg(levels))
    then = {int(n): v['casual'] for n, v in (before.get('levels') or {}).items()
            if v.get('casual') is not None}
    now = {n: rate(measured(entries, n), 'casual') for n in range(1, len(levels) + 1)
           if measured(entries, n) and rate(measured(entries, n), 'casual') is not None}
    with open(os.path.join(folder, JUMPS_SVG), 'w') as f:
        f.write(jumps_svg(then, now, len(levels)))

    def having(status):
        return [n for n in range(1, len(levels) + 1)
                if entries.get(str(n), {}).get('status') == status]

    balanced, outside = having('balanced'), having('out-of-band')
    hard = [n for n in outside if entries[str(n)]['win_rate'] < C.band(n)[0]]
    unmeasured = len(levels) - len(balanced) - len(outside)
    never = [n for n in balanced + outside if entries[str(n)].get('wins', 0) == 0]
    moves = [lv.moves for lv in levels]
    lo_m, hi_m = C.MOVES_RANGE
    human = sum(1 for m in moves if 15 <= m <= 35)
    at_limit = sum(1 for m in moves if m in (lo_m, hi_m))
    ws = walls(levels, entries)
    real_walls = [w for w in ws if not w[3]]
    means = {}
    for model in ('main', 'casual', 'novice'):
        got = [rate(entries[str(n)], model) for n in balanced + outside
               if rate(entries[str(n)], model) is not None]
        means[model] = sum(got) / len(got) if got else None
    policy = rec.get('policy', 'mixed')
    out = ['# Level pack report', '',
           'Generated by `tools/levelgen/levelgen.py` (see docs/levels.md) from the balance '
           'record.', '',
           '![Win rates, wanted band and moves of every level](%s)' % CURVE_SVG, '',
           '![The casual player\'s jumps between neighbours, before and now](%s)' % JUMPS_SVG,
           '',
           '![Histogram of the moves per level](%s)' % MOVES_SVG, '',
           '## Counts', '',
           '- %d levels: **%d inside their band** (the wanted rate ± %d points; the first '
           'level of an idea %d%% or more); %d measured but outside it (%d harder than wanted, '
           '%d easier); %d not measured yet.'
           % (len(levels), len(balanced), round(100 * C.BAND), round(100 * C.INTRO_MAIN),
              len(outside), len(hard), len(outside) - len(hard), unmeasured),
           '- Moves: %d to %d; %d levels (%.0f%%) between 15 and 35; %d at a limit of the '
           'generator\'s range (%d or %d).' % (min(moves), max(moves), human,
                                               100.0 * human / len(levels), at_limit, lo_m,
                                               hi_m),
           '- Walls (neighbours\' win rates more than %d points apart): %d%s.' % (
               round(100 * WALL), len(real_walls),
               ('' if not ws else '; %s' % ', '.join(
                   '%d-%d (%.0f points%s)' % (a, b, 100 * g, ', wanted' if ok else '')
                   for a, b, g, ok in ws))),
           '- Player models (docs/levels.md): `%s`, the main one, which balancing aims at, '
           'wins %s of the time on average; `casual` %s; `novice` %s.' % (
               policy, pct(means['main']), pct(means['casual']), pct(means['novice'])),
           '- Every measured level was won by the main policy at least once.' if not never
           else '- Never won by the main policy: %s.' % ', '.join(map(str, never))]
    full = [t for t in rec.get('timings', []) if t['range'] == '1-%d' % len(levels)
            and t.get('cpu_seconds') and t.get('what', 'balance') == 'balance']
    if full:
        t = full[-1]
        where = 'a Dask cluster' if t.get('where') == 'dask' else '%s local jobs%s' % (
            t['jobs'], ' on %d cores' % t['cores'] if t.get('cores') else '')
        out.append('- The last balancing run of the whole pack: %d levels measured, %d kept '
                   'from the record, %d playouts (the promises\' rounds included), %.0f s '
                   '(%.1f minutes) of wall time on %s; its bot processes used %.0f s of CPU.' % (
                       t['levels'], t.get('reused', 0), t['playouts'], t['seconds'],
                       t['seconds'] / 60, where, t['cpu_seconds']))
    out.append('')
    out += ['## Promises to other players', '']
    for promise, broken in promises(levels, entries):
        out.append('- %s: %s.' % (promise[0].upper() + promise[1:], 'kept everywhere'
                                  if not broken else 'broken by %d: %s' % (
                                      len(broken), ', '.join(broken))))
    out.append('')
    remeasured = [n for n in range(1, len(levels) + 1)
                  if 'remeasure' in entries.get(str(n), {})]
    if remeasured:
        r0 = entries[str(remeasured[0])]['remeasure']
        inband = [n for n in remeasured
                  if C.band(n)[0] <= entries[str(n)]['remeasure'][policy]['win_rate']
                  <= C.band(n)[1]]
        diffs = [abs(entries[str(n)]['remeasure'][policy]['win_rate'] -
                     entries[str(n)]['win_rate']) for n in remeasured]
        out += ['## The fresh-seed re-measure', '',
                '%d levels played again at their chosen moves with seed %d, which the '
                'balancing never used, %d playouts of each player model '
                '(`levelgen.py remeasure`): the main policy is inside the band on %d of them; '
                'it lies %.1f points from the tuned rate on average (%.1f at most). Outside '
                'the band: %s. The levels\' rows below give all three models\' figures.' % (
                    len(remeasured), r0['seed'], r0[policy]['runs'], len(inband),
                    100 * sum(diffs) / len(diffs), 100 * max(diffs),
                    ', '.join('%d (%s)' % (n, pct(entries[str(n)]['remeasure'][policy]
                                                  ['win_rate']))
                              for n in remeasured if n not in inband) or 'none'), '']
        # The promises were kept on the tuned samples; the fresh ones say whether another
        # population of players meets them too.
        again = {str(n): dict(entries[str(n)]['remeasure'],
                              win_rate=entries[str(n)]['remeasure'][policy]['win_rate'])
                 for n in remeasured}
        held = promises(levels, again)[:3]
        out += ['The promises on the re-measure\'s figures: %s.' % '; '.join(
            '%s %s' % (promise, 'kept everywhere' if not broken else 'broken by %d (%s)' % (
                len(broken), ', '.join(broken))) for promise, broken in held), '']
    out += whole_pack(before, levels, entries, policy)
    out += spot_table(before, rec)
    timings = rec.get('timings', [])
    if timings:
        out += ['## Balancing runs', '',
                '| date | run | levels | measured | kept | playouts | where | wall time | '
                'CPU time |', '|---|---|---|---|---|---|---|---|---|']
        for t in timings[-8:]:
            where = t.get('where', 'local')
            if where == 'local':
                where = 'local, %s jobs' % t.get('jobs', '?')
                if t.get('cores'):
                    where += ' on %d cores' % t['cores']
            if t.get('fresh'):
                where += ', all measured anew'
            cpu = '%.0f s' % t['cpu_seconds'] if t.get('cpu_seconds') else '–'
            rng = t['range']
            if len(rng) > 24:  # a long list of levels: its start
                rng = rng[:rng.rfind(',', 0, 24)] + ', …'
            out.append('| %s | %s | %s | %s | %s | %s | %s | %.0f s | %s |' % (
                t['date'], t.get('what', 'balance'), rng, t['levels'], t.get('reused', 0),
                t['playouts'] or 'not counted', where, t['seconds'], cpu))
        out.append('')
    out += ['## Levels', '',
            '| level | group | features | board | colours | targets | knob | moves (window) | '
            'wanted | main | 95% interval | casual | novice | re-measured (main / casual / '
            'novice) | stars (1/2/3) | status |',
            '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|']
    for n, lv in enumerate(levels, start=1):
        e = entries.get(str(n), {})
        group = (n - 1) // C.GROUP + 1
        feats = ', '.join(lv.features)
        if n in (115, 374):
            feats += ' (tutorial)'
        elif C.is_first_of_idea(n) and n > 1:
            feats += ' (lesson)'
        if C.is_breather(n):
            feats += ' · breather'
        board = '%d×%d %s' % (lv.rows, lv.cols, getattr(lv, 'shape', ''))
        targets = '; '.join(target_text(c, k) for c, k in lv.targets)
        wanted = '%.0f%%' % (100 * C.target_win_rate(n))
        m = measured(entries, n)
        if m:
            rate_text = '%.1f%%' % (100 * m['win_rate'])
            ci = '%.1f–%.1f%%' % (100 * m['ci'][0], 100 * m['ci'][1])
            people = []
            for model in ('casual', 'novice'):
                c = m.get(model) or {}
                people.append('%.0f%% (%.0f–%.0f)' % (100 * c['win_rate'], 100 * c['ci'][0],
                                                      100 * c['ci'][1]) if c.get('runs')
                              else '–')
            again = m.get('remeasure')
            again = ' / '.join(pct(again[p]['win_rate']) for p in (policy, 'casual', 'novice')) \
                if again else '–'
        else:
            rate_text = ci = again = '–'
            people = ['–', '–']
        window = '%d (%d–%d)' % ((lv.moves,) + tuple(e['window'])) if 'window' in e else \
            str(lv.moves)
        status = {'balanced': 'in band',
                  'out-of-band': 'outside its band',
                  'unwon': 'not won by the bot'}.get(e.get('status'), 'not measured')
        stars = '/'.join(str(s) for s in lv.scores)
        out.append('| %d | %d | %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s '
                   '| %s |' % (n, group, feats, board, len(lv.colors), targets,
                               '%.2f' % e['knob'] if 'knob' in e else '–', window, wanted,
                               rate_text, ci, people[0], people[1], again, stars, status))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')
