"""Writes docs/levels-report.md and its pictures: the win-rate curve of the whole pack (the
wanted band, the main and the casual policy's win rates with their intervals, the moves,
the groups and where each feature first appears) and a histogram of the moves; then the
counts, the walls and one row per level."""
import os

import curriculum as C

TARGET_NAMES = {8: 'any gem', 16: 'sky gems', 17: 'crystals', 18: 'walls', 19: 'gold',
                20: 'butterflies', 21: 'rocks', 22: 'flame gems', 23: 'star gems',
                24: 'tied gems'}
WALL = 0.30  # neighbours' win rates further apart than this make a wall

CURVE_SVG = 'levels-curve.svg'
MOVES_SVG = 'levels-moves.svg'

MAIN_COLOUR, CASUAL_COLOUR, BAND_COLOUR = '#1f5fbf', '#e07b00', '#cfe3cf'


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
           svg_text(left, 22, 'Win rate by level: wanted band (green), main policy (blue) '
                    'and casual policy (orange) with their 95% intervals; moves below '
                    '(grey: the level\'s window)', 14),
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
            for rate, ci, colour, dx in (
                    (e['win_rate'], e['ci'], MAIN_COLOUR, -1.5),
                    ((e.get('casual') or {}).get('win_rate'),
                     (e.get('casual') or {}).get('ci'), CASUAL_COLOUR, 1.5)):
                if rate is None or not ci:
                    continue
                out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" '
                           'stroke-opacity="0.45" stroke-width="1.2"/>' % (
                               x(n) + dx, yr(ci[0]), x(n) + dx, yr(ci[1]), colour))
                out.append('<circle cx="%.1f" cy="%.1f" r="2.2" fill="%s"/>' % (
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


# ---- the report ----------------------------------------------------------------------------

def write_report(levels, rec, path):
    entries = rec.get('levels', {})
    folder = os.path.dirname(path)
    with open(os.path.join(folder, CURVE_SVG), 'w') as f:
        f.write(curve_svg(levels, entries))
    with open(os.path.join(folder, MOVES_SVG), 'w') as f:
        f.write(moves_svg(levels))

    def having(status):
        return [n for n in range(1, len(levels) + 1)
                if entries.get(str(n), {}).get('status') == status]

    balanced, outside = having('balanced'), having('out-of-band')
    hard = [n for n in outside if entries[str(n)]['win_rate'] < entries[str(n)]['wanted']]
    unmeasured = len(levels) - len(balanced) - len(outside)
    never = [n for n in balanced + outside if entries[str(n)].get('wins', 0) == 0]
    moves = [lv.moves for lv in levels]
    lo_m, hi_m = C.MOVES_RANGE
    human = sum(1 for m in moves if 15 <= m <= 35)
    at_limit = sum(1 for m in moves if m in (lo_m, hi_m))
    ws = walls(levels, entries)
    real_walls = [w for w in ws if not w[3]]
    spread = [entries[str(n)]['win_rate'] - entries[str(n)]['casual']['win_rate']
              for n in balanced + outside if entries[str(n)].get('casual', {}).get('runs')]
    policy, casual = rec.get('policy', 'mixed'), rec.get('casual_policy', 'casual')
    out = ['# Level pack report', '',
           'Generated by `tools/levelgen/levelgen.py` (see docs/levels.md) from the balance '
           'record.', '',
           '![Win rates, wanted band and moves of every level](%s)' % CURVE_SVG, '',
           '![Histogram of the moves per level](%s)' % MOVES_SVG, '',
           '## Counts', '',
           '- %d levels: **%d inside their band** (the wanted rate ± %d points); %d measured '
           'but outside it (%d harder than wanted, %d easier); %d not measured yet.'
           % (len(levels), len(balanced), round(100 * C.BAND), len(outside), len(hard),
              len(outside) - len(hard), unmeasured),
           '- Moves: %d to %d; %d levels (%.0f%%) between 15 and 35; %d at a limit of the '
           'generator\'s range (%d or %d).' % (min(moves), max(moves), human,
                                               100.0 * human / len(levels), at_limit, lo_m,
                                               hi_m),
           '- Walls (neighbours\' win rates more than %d points apart): %d%s.' % (
               round(100 * WALL), len(real_walls),
               ('' if not ws else '; %s' % ', '.join(
                   '%d-%d (%.0f points%s)' % (a, b, 100 * g, ', wanted' if ok else '')
                   for a, b, g, ok in ws))),
           '- Policies: `%s` (the main one, which balancing aims at) and `%s` (a casual '
           'player, reported beside it). The casual player wins %.0f points less on '
           'average (%.0f to %.0f).' % (
               policy, casual, 100 * sum(spread) / max(1, len(spread)),
               100 * min(spread or [0]), 100 * max(spread or [0])),
           '- Every measured level was won by the main policy at least once.' if not never
           else '- Never won by the main policy: %s.' % ', '.join(map(str, never))]
    full = [t for t in rec.get('timings', []) if t['range'] == '1-%d' % len(levels)
            and t.get('cpu_seconds') and t['levels'] == len(levels)]
    if full:
        t = full[-1]
        where = 'a Dask cluster' if t.get('where') == 'dask' else '%s local jobs%s' % (
            t['jobs'], ' on %d cores' % t['cores'] if t.get('cores') else '')
        out.append('- The last full re-balance: %d levels, %d playouts, %.0f s (%.1f minutes) '
                   'of wall time on %s; its bot processes used %.0f s of CPU.' % (
                       t['levels'], t['playouts'], t['seconds'], t['seconds'] / 60, where,
                       t['cpu_seconds']))
    out.append('')
    timings = rec.get('timings', [])
    if timings:
        out += ['## Balancing runs', '',
                '| date | levels | measured | kept | playouts | where | wall time | CPU time |',
                '|---|---|---|---|---|---|---|---|']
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
            out.append('| %s | %s | %s | %s | %s | %s | %.0f s | %s |' % (
                t['date'], rng, t['levels'], t.get('reused', 0),
                t['playouts'] or 'not counted', where, t['seconds'], cpu))
        out.append('')
    out += ['## Levels', '',
            '| level | group | features | board | colours | targets | knob | moves (window) | '
            'wanted | main | 95% interval | casual | 95% interval | stars (1/2/3) | status |',
            '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|']
    for n, lv in enumerate(levels, start=1):
        e = entries.get(str(n), {})
        group = (n - 1) // C.GROUP + 1
        feats = ', '.join(lv.features)
        if n in (115, 374):
            feats += ' (tutorial)'
        if C.is_breather(n):
            feats += ' · breather'
        board = '%d×%d %s' % (lv.rows, lv.cols, getattr(lv, 'shape', ''))
        targets = '; '.join(target_text(c, k) for c, k in lv.targets)
        wanted = '%.0f%%' % (100 * C.target_win_rate(n))
        m = measured(entries, n)
        if m:
            rate = '%.1f%%' % (100 * m['win_rate'])
            ci = '%.1f–%.1f%%' % (100 * m['ci'][0], 100 * m['ci'][1])
            c = m.get('casual') or {}
            crate = '%.1f%%' % (100 * c['win_rate']) if c.get('runs') else '–'
            cci = ('%.1f–%.1f%%' % (100 * c['ci'][0], 100 * c['ci'][1])
                   if c.get('runs') else '–')
        else:
            rate = ci = crate = cci = '–'
        window = '%d (%d–%d)' % ((lv.moves,) + tuple(e['window'])) if 'window' in e else \
            str(lv.moves)
        status = {'balanced': 'in band',
                  'out-of-band': 'outside its band',
                  'unwon': 'not won by the bot'}.get(e.get('status'), 'not measured')
        stars = '/'.join(str(s) for s in lv.scores)
        out.append('| %d | %d | %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |'
                   % (n, group, feats, board, len(lv.colors), targets,
                      '%.2f' % e['knob'] if 'knob' in e else '–', window, wanted, rate, ci,
                      crate, cci, stars, status))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')
