"""One level of the pack as the generator builds it, its JSON form, and the checks every
level must pass before it is written: the same derivations the game's loader makes
(spawners, belts closing into rings, block partners) plus the pack's consistency rules.

Cells are kept as separate fields (kind, layer, piece, extra) and packed into the file's
decimal encoding only when written.
"""
import json

import curriculum as C

ROWS, COLS = 9, 11

# Cell kinds (units digit of a cell value). A relic exit counts only on the bottom row of
# a level with relics; elsewhere the code is a plain playable cell, as it always was.
PLAY, OPEN_HOLE, CLOSED_HOLE, BUTTERFLY_SPAWN, BUTTERFLY_EXIT, RELIC_EXIT = 0, 1, 2, 3, 4, 5
# Layer codes.
CRYSTAL1, CRYSTAL2, CRYSTAL3, WALL1, WALL2, WALL3, POCKET, MOSS = 1, 2, 3, 4, 5, 6, 7, 8
# Piece codes. A countdown gem's own number is its cell's parameter (0: the level's start).
SKY_RANDOM, FLAME_RANDOM, STAR_RANDOM, BUTTERFLY_RANDOM, TIED_RANDOM = 8, 16, 24, 32, 40
HYPERCUBE, DARKSPHERE, ROCK1, BLACKHOLE, NOTHING = 50, 51, 52, 57, 99
RELIC, COUNTDOWN_RANDOM = 60, 61  # 62 to 68: a countdown gem of colour 1 to 7
# Target codes.
T_ANY, T_SKY, T_CRYSTAL, T_WALL, T_GOLD, T_BUTTERFLY, T_ROCK, T_FLAME, T_STAR, T_TIED = (
    8, 16, 17, 18, 19, 20, 21, 22, 23, 24)
T_ALL_MOSS, T_MOSS, T_RELIC = 25, 26, 27
LAST_TARGET = T_RELIC

# What the checks call fair for countdown gems: each leaves at least this many moves to
# match it, and at most one cell in COUNTDOWN_CELLS holds a counting gem at a time.
MIN_COUNTDOWN = 5
COUNTDOWN_CELLS = 12



def sky_target_for(placed):
    """The most sky gems a target may ask for when `placed` lie on the board: sky gems never
    fall from spawners, and one that a match turns into a special gem is gone without
    counting, so about a third of them are spares (at least one)."""
    return max(1, min(placed - 1, (2 * placed + 2) // 3))


# Conveyer tiles: (drow, dcol) of the previous and of the next cell.
BELT = {
    1: ((0, -1), (0, 1)), 2: ((0, 1), (0, -1)), 3: ((-1, 0), (1, 0)), 4: ((1, 0), (-1, 0)),
    5: ((1, 0), (0, -1)), 6: ((0, -1), (-1, 0)), 7: ((-1, 0), (0, 1)), 8: ((0, 1), (1, 0)),
    9: ((0, -1), (1, 0)), 10: ((-1, 0), (0, -1)), 11: ((0, 1), (-1, 0)), 12: ((1, 0), (0, 1)),
}


class Level:
    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.kind = [[PLAY] * COLS for _ in range(ROWS)]
        self.layer = [[0] * COLS for _ in range(ROWS)]
        self.piece = [[0] * COLS for _ in range(ROWS)]
        self.extra = [[0] * COLS for _ in range(ROWS)]
        self.block = [[0] * COLS for _ in range(ROWS)]
        self.belt = [[0] * COLS for _ in range(ROWS)]
        self.blocks = []          # [(number, next)]
        self.targets = []         # [(code, count)], one or two
        self.moves = 25
        self.scores = [1000, 2000, 3000]
        self.colors = [1, 2, 3, 4]
        self.generate_butterflies = False
        self.relics = None      # {'columns': [...], 'atOnce': n}: where new relics drop
        self.countdown = None   # {'start': s, 'perTurn': k, 'every': t}
        # Outside the file: what the level is about, for the report.
        self.features = []
        self.note = ''

    # ---- cells -------------------------------------------------------------------------
    def inside(self, r, c):
        return 0 <= r < self.rows and 0 <= c < self.cols

    def playable(self, r, c):
        return self.inside(r, c) and self.kind[r][c] not in (OPEN_HOLE, CLOSED_HOLE)

    def blank(self, r, c):
        return self.kind[r][c] in (OPEN_HOLE, CLOSED_HOLE)

    def cells(self):
        return [(r, c) for r in range(self.rows) for c in range(self.cols)]

    def playable_cells(self):
        return [(r, c) for (r, c) in self.cells() if self.playable(r, c)]

    def free(self, r, c):
        """Playable, plain, outside any block and belt: room for a new obstacle."""
        return (self.playable(r, c) and self.layer[r][c] == 0 and self.piece[r][c] == 0
                and self.block[r][c] == 0 and self.belt[r][c] == 0
                and self.kind[r][c] == PLAY)

    # ---- file form ---------------------------------------------------------------------
    def cell_value(self, r, c):
        return (self.kind[r][c] + 10 * self.layer[r][c] + 1000 * self.piece[r][c]
                + 100000 * self.extra[r][c])

    def to_json(self):
        entry = {
            'Height': self.rows,
            'Width': self.cols,
            'cells': [[self.cell_value(r, c) for c in range(COLS)] for r in range(ROWS)],
            'map': [[self.block[r][c] * 100 + self.belt[r][c] for c in range(COLS)]
                    for r in range(ROWS)],
        }
        if self.blocks:
            entry['blocks'] = [{'number': b, 'next': n} for b, n in self.blocks]
        targets = [{'target': t, 'count': n} for t, n in self.targets]
        while len(targets) < 2:
            targets.append({'target': 0, 'count': 0})
        entry['movecount'] = self.moves
        entry['targets'] = targets
        entry['scores'] = list(self.scores)
        entry['color'] = sum(1 << (k - 1) for k in self.colors)
        if self.generate_butterflies:
            entry['generateButterflies'] = True
        if self.relics is not None:
            entry['relics'] = dict(self.relics)
        if self.countdown is not None:
            entry['countdown'] = dict(self.countdown)
        return entry

    @staticmethod
    def from_json(entry):
        lv = Level(entry['Height'], entry['Width'])
        for r in range(ROWS):
            for c in range(COLS):
                v = entry['cells'][r][c]
                lv.kind[r][c] = v % 10
                lv.layer[r][c] = (v // 10) % 100
                lv.piece[r][c] = (v // 1000) % 100
                lv.extra[r][c] = v // 100000
                m = entry['map'][r][c]
                lv.block[r][c], lv.belt[r][c] = m // 100, m % 100
        lv.blocks = [(b['number'], b['next']) for b in entry.get('blocks', [])]
        lv.targets = [(t['target'], t['count']) for t in entry['targets']
                      if 1 <= t['target'] <= LAST_TARGET and t['count'] > 0]
        lv.moves = entry['movecount']
        lv.scores = list(entry['scores'])
        lv.colors = [k + 1 for k in range(7) if entry['color'] >> k & 1]
        lv.generate_butterflies = bool(entry.get('generateButterflies', False))
        lv.relics = dict(entry['relics']) if 'relics' in entry else None
        lv.countdown = dict(entry['countdown']) if 'countdown' in entry else None
        return lv

    # ---- the loader's derivations ------------------------------------------------------
    def sources(self):
        """Cells where new gems enter, derived as the loader derives them."""
        is_open = [[self.kind[r][c] == OPEN_HOLE for c in range(COLS)] for r in range(ROWS)]
        src = set()
        for i in range(self.rows):
            for j in range(self.cols):
                if self.blank(i, j):
                    continue
                k = i
                while k - 1 >= 0 and self.blank(k - 1, j) and is_open[k - 1][j]:
                    k -= 1
                ok = k == 0
                if not ok and self.block[i][j] and i > 0 and self.block[i - 1][j] != self.block[i][j]:
                    ok = True
                if not ok and i > 0 and self.blank(i - 1, j) and not is_open[i - 1][j] \
                        and self.block[i - 1][j] == 0:
                    ok = True
                    for dj in (-1, 1):
                        jj = j + dj
                        if 0 <= jj < self.cols and not (self.blank(i - 1, jj)
                                                        and self.block[i - 1][jj] == 0):
                            ok = False
                if ok:
                    src.add((i, j))
                    k = i - 1
                    while k >= 0 and self.blank(k, j):
                        is_open[k][j] = False
                        k -= 1
        return src

    def belt_rings(self):
        """The belts as rings of positions; lone tiles are left out, as the loader does."""
        nxt, prv, conv = {}, {}, {}
        for (r, c) in self.cells():
            if self.playable(r, c) and self.belt[r][c]:
                conv[(r, c)] = self.belt[r][c]

        def step(pos, t, which):
            d = BELT[t][which]
            return (pos[0] + d[0], pos[1] + d[1])

        for pos in sorted(conv):
            if pos not in conv:
                continue
            n = step(pos, conv[pos], 1)
            if n in conv and step(n, conv[n], 0) == pos:
                nxt[pos], prv[n] = n, pos
                continue
            cur = pos
            seen = {cur}
            while True:
                p = step(cur, conv[cur], 0)
                if p in conv and step(p, conv[p], 1) == cur and p not in seen:
                    cur = p
                    seen.add(p)
                else:
                    break
            if cur == pos:
                del conv[pos]
            else:
                nxt[pos], prv[cur] = cur, pos
        rings, done = [], set()
        for pos in sorted(conv):
            if pos in done or pos not in nxt:
                continue
            ring, cur = [], pos
            while True:
                ring.append(cur)
                done.add(cur)
                cur = nxt.get(cur)
                if cur is None or cur == pos or cur in done:
                    break
            rings.append(ring)
        return rings

    def fillable(self):
        """Playable cells a gem can reach by falling (straight or diagonally) from a source."""
        src = self.sources()
        ok = set()
        for r in range(self.rows):
            for c in range(self.cols):
                if not self.playable(r, c):
                    continue
                if (r, c) in src:
                    ok.add((r, c))
                    continue
                k = r - 1
                while k >= 0 and self.kind[k][c] == OPEN_HOLE:
                    k -= 1
                above = (k, c) if k >= 0 and self.playable(k, c) else None
                feeders = [above] + [(r - 1, c + d) for d in (-1, 1)]
                for f in feeders:
                    if f and f in ok and self.layer[f[0]][f[1]] != POCKET:
                        ok.add((r, c))
                        break
        return ok


    # ---- the later ideas --------------------------------------------------------------
    def has_relics(self):
        return (self.relics is not None or any(t == T_RELIC for t, _ in self.targets)
                or any(self.piece[r][c] == RELIC for (r, c) in self.playable_cells()))

    def relic_exits(self):
        """Cells a relic leaves the board from: marked, on the bottom row, in a relic level."""
        if not self.has_relics():
            return []
        r = self.rows - 1
        return [(r, c) for c in range(self.cols) if self.playable(r, c) and self.kind[r][c] == RELIC_EXIT]

    def relic_entries(self):
        """The cell where each relic column's new relics come in: its topmost source."""
        src = self.sources()
        out = []
        for c in (self.relics or {}).get('columns', []):
            cells = sorted(p for p in src if p[1] == c)
            if cells:
                out.append(cells[0])
        return out

    def relic_reach(self, start):
        """Every cell a relic standing at `start` can ever get to: swaps take it to any
        playable neighbour, gravity down a column (through open holes) and diagonally down.
        Nothing else stops a piece for good, so a cell outside this set is out of reach."""
        seen, todo = {start}, [start]
        while todo:
            r, c = todo.pop()
            steps = [(r + dr, c + dc) for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, -1), (1, 1))]
            k = r + 1
            while k < self.rows and self.kind[k][c] == OPEN_HOLE:
                k += 1
            steps.append((k, c))
            for p in steps:
                if self.playable(*p) and p not in seen:
                    seen.add(p)
                    todo.append(p)
        return seen

    def moss_cells(self):
        return [(r, c) for (r, c) in self.playable_cells() if self.layer[r][c] == MOSS]

    def moss_room(self):
        """Cells moss can spread to from the moss at start, one neighbour at a time: playable,
        with no layer of their own and outside any block (gold lays a plate on every free
        cell of a gold level, so moss has no room there)."""
        if any(t == T_GOLD for t, _ in self.targets):
            return set()
        room, todo = set(), list(self.moss_cells())
        while todo:
            r, c = todo.pop()
            for p in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
                if self.playable(*p) and self.layer[p[0]][p[1]] == 0 and self.block[p[0]][p[1]] == 0 \
                        and p not in room:
                    room.add(p)
                    todo.append(p)
        return room

    def countdown_cells(self):
        return [(r, c) for (r, c) in self.playable_cells() if 61 <= self.piece[r][c] <= 68]


def check_ideas(lv, say):
    """The checks of moss, relics and countdown gems that need no playout."""
    play = lv.playable_cells()
    bottom = lv.rows - 1
    stray = [(r, c) for (r, c) in play if lv.kind[r][c] == RELIC_EXIT and (r != bottom or not lv.has_relics())]
    if stray:
        say('relic exits %s lie off the bottom row or in a level without relics' % stray[:4])
    if lv.has_relics():
        exits = lv.relic_exits()
        placed = [(r, c) for (r, c) in play if lv.piece[r][c] == RELIC]
        columns = (lv.relics or {}).get('columns', [])
        entries = lv.relic_entries()
        if not exits:
            say('relics but no exit on the bottom row')
        if len(entries) != len(columns):
            say('relic columns %s without a cell new gems come in at' % columns)
        for p in placed + entries:
            if exits and not lv.relic_reach(p) & set(exits):
                say('a relic at %s can never reach an exit' % (p,))
        for p in placed:
            if p in exits:
                say('a relic starts on the exit at %s' % (p,))
        at_once = (lv.relics or {}).get('atOnce', 1)
        if lv.relics is not None and not 1 <= at_once <= 4:
            say('relics at once %s outside 1 to 4' % at_once)
        for code, n in lv.targets:
            if code == T_RELIC and not columns and n > len(placed):
                say('relic target wants %d, the board holds %d and no column drops more' % (n, len(placed)))
    moss = lv.moss_cells()
    for code, n in lv.targets:
        if code == T_ALL_MOSS and n != len(moss):
            say('target %d wants %d, the board holds %d' % (code, n, len(moss)))
        if code == T_MOSS and n > len(moss):
            say('moss target wants %d, the board holds %d' % (n, len(moss)))
    if moss and not lv.moss_room():
        say('moss has no room to spread')
    if moss and 2 * len(moss) > len(play):
        say('moss covers %d of %d cells: more than half' % (len(moss), len(play)))
    cd = lv.countdown
    placed_cd = lv.countdown_cells()
    if cd is not None or placed_cd:
        cd = cd or {}
        start, per, every = cd.get('start', 0), cd.get('perTurn', 0), cd.get('every', 1)
        if not MIN_COUNTDOWN <= start <= 99:
            say('countdown start %d outside %d to 99: too few moves to match a gem' % (start, MIN_COUNTDOWN))
        if not (0 <= per <= 3 and every >= 1):
            say('countdown rate %d every %d turns outside 0 to 3 every 1 or more' % (per, every))
        numbers = [lv.extra[r][c] or start for (r, c) in placed_cd]
        if any(k < MIN_COUNTDOWN for k in numbers):
            say('a countdown gem starts at %d, fewer than %d moves' % (min(numbers), MIN_COUNTDOWN))
        alive = len(placed_cd) + per * -(-start // every)
        if alive * COUNTDOWN_CELLS > max(2 * COUNTDOWN_CELLS, len(play)):
            say('up to %d countdown gems at once on %d cells: more than one in %d'
                % (alive, len(play), COUNTDOWN_CELLS))
        if not placed_cd and per == 0:
            say('a countdown that never shows a gem')


def read_level_file(path, number=1):
    """Level `number` (from 1) of a level file: a pack, or the one level the level editor
    saves ({"levels": [entry]}, the pack's own format), as a Level."""
    with open(path) as f:
        levels = json.load(f)['levels']
    if not 1 <= number <= len(levels):
        raise ValueError('%s holds %d levels, so there is no level %d' % (path, len(levels), number))
    return Level.from_json(levels[number - 1])


def check(lv, number):
    """Problems of one level as sentences; empty when the level is fine."""
    out = []
    say = out.append
    if not (1 <= lv.rows <= ROWS and 1 <= lv.cols <= COLS):
        say('size %dx%d out of range' % (lv.rows, lv.cols))
    if len(lv.colors) < 3:
        say('fewer than three colours')
    if not lv.targets or len(lv.targets) > 2:
        say('needs one or two targets')
    if not (0 <= lv.scores[0] < lv.scores[1] < lv.scores[2]):
        say('star scores must rise: %s' % lv.scores)
    if lv.moves < 1:
        say('no moves')
    play = lv.playable_cells()
    src = lv.sources()
    if not src:
        say('no cell spawns gems')
    unfed = [p for p in play if p not in lv.fillable()]
    if unfed:
        say('cells no gem can reach: %s' % unfed[:6])

    def count(pred):
        return sum(1 for (r, c) in play if pred(r, c))

    for code, n in lv.targets:
        if code <= 7 and code not in lv.colors:
            say('target colour %d is not in play' % code)
        if code == T_ANY and number < C.READABLE_FROM and n > C.READABLE_ANY:
            say('%d gems of any colour: before level %d a target asks for %d at most, a '
                'count a new player can read' % (n, C.READABLE_FROM, C.READABLE_ANY))
        if code == T_SKY or 9 <= code <= 15:
            if code == T_SKY:
                have = count(lambda r, c: 8 <= lv.piece[r][c] <= 15)
            else:  # sky colour k is piece code 8 + k, the same number as its target code
                have = count(lambda r, c: lv.piece[r][c] == code)
            if n > sky_target_for(have):
                say('sky target %d wants %d of %d sky gems: a sky gem made into a special '
                    'gem does not count, at most %d leaves spares'
                    % (code, n, have, sky_target_for(have)))
        exact = {T_CRYSTAL: lambda r, c: 1 <= lv.layer[r][c] <= 3,
                 T_WALL: lambda r, c: 4 <= lv.layer[r][c] <= 6,
                 T_ROCK: lambda r, c: 52 <= lv.piece[r][c] <= 56,
                 T_TIED: lambda r, c: 40 <= lv.piece[r][c] <= 47}
        if code in exact and n != count(exact[code]):
            say('target %d wants %d, the board holds %d' % (code, n, count(exact[code])))
        if code == T_GOLD and n > count(lambda r, c: lv.block[r][c] == 0):
            say('gold target larger than the free cells')
        if code == T_BUTTERFLY and not lv.generate_butterflies and \
                n > count(lambda r, c: 32 <= lv.piece[r][c] <= 39):
            say('butterfly target larger than the butterflies placed')
    # Blocks.
    shapes = {}
    for (r, c) in lv.cells():
        if lv.block[r][c]:
            shapes.setdefault(lv.block[r][c], []).append((r, c))
    numbers = [b for b, _ in lv.blocks]
    if sorted(numbers) != sorted(shapes):
        say('block records %s and map numbers %s differ' % (numbers, sorted(shapes)))
    for b, n in lv.blocks:
        if n == 0:
            continue
        if n not in shapes or b not in shapes:
            say('block %d moves to a missing block %d' % (b, n))
            continue
        f, t = shapes[b], shapes[n]
        if len(f) != len(t) or any((t[k][0] - t[0][0], t[k][1] - t[0][1]) !=
                                   (f[k][0] - f[0][0], f[k][1] - f[0][1]) for k in range(len(f))):
            say('block %d and its partner %d differ in shape' % (b, n))
    # Belts: every tile on a ring.
    tiles = sum(1 for (r, c) in lv.cells() if lv.belt[r][c])
    on_rings = sum(len(x) for x in lv.belt_rings())
    if tiles != on_rings:
        say('%d belt tiles but %d on rings' % (tiles, on_rings))
    check_ideas(lv, say)
    return ['level %d: %s' % (number, p) for p in out]
