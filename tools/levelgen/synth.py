"""Builds a level from its place in the curriculum: the board's outline, the features laid
on it, the targets, the colours and a first guess of the moves.

Everything is drawn from one random generator seeded by (pack seed, level number), so a
level depends only on the seed, its number, its difficulty knob (which scales target and
obstacle counts and strengths) and its number of colours (the curriculum's, unless the
balancing chose another). A change of colours keeps the rest of the level as it is.
"""
import math
import random

import board as B
import curriculum as C

COLOURS = (3, 7)  # the colours a level may have when the balancing changes them
GENERATED_FEWEST = 4  # the fewest a generated level may have (colour_range)
FIXED_COLOURS = 24  # up to this level every generated level plays with four colours
EXTRA_TARGET_FROM = 2.0  # a one-target level gets a colour target above this knob

SHAPES = ['rect', 'rect', 'cut_corners', 'notch', 'pillars', 'gap', 'diamond', 'cross',
          'split']


class Synth:
    def __init__(self, n, seed, knob=1.0, colours=None, draw=0):
        self.n = n
        self.seed = seed
        self.rnd = random.Random('%d-%d' % (seed, n))
        self.knob = knob
        self.colours = colours
        self.draw = draw

    # ---- outline -----------------------------------------------------------------------
    def make_board(self, features):
        rnd, n = self.rnd, self.n
        small = n <= 12
        rows = rnd.choice([7, 8]) if small else rnd.choice([8, 9, 9, 9])
        cols = rnd.choice([7, 8]) if small else rnd.choice([8, 9, 9, 9])
        if not small and rnd.random() < 0.06 and 'conveyer' not in features:
            cols = 10
        lv = B.Level(rows, cols)
        simple = n <= 6 or any(f in features for f in ('cloud', 'auto', 'blackhole', 'conveyer'))
        # a later idea's first level plays on a plain board, so the idea is all that is new
        simple = simple or (C.section_of(n)[1] in C.IDEAS and n == C.section_of(n)[0])
        shape = 'rect' if simple else rnd.choice(SHAPES)
        if shape == 'split' and any(f in features for f in ('butterfly', 'wall', 'relic')):
            # Butterflies cannot climb past the row of holes, walls under it wait for
            # specials made in half a board, and relics above it never get down.
            shape = 'rect'
        self.shape = shape
        R, W = rows, cols

        def mirror(r, c, kind):
            lv.kind[r][c] = kind
            lv.kind[r][W - 1 - c] = kind

        if shape == 'cut_corners':
            k = rnd.choice([1, 2])
            for d in range(k):
                for c in range(k - d):
                    mirror(d, c, B.OPEN_HOLE)
                    mirror(R - 1 - d, c, B.CLOSED_HOLE)
        elif shape == 'notch':
            mid = W // 2
            for c in range(mid - 1, W - mid + 1):
                lv.kind[0][c] = B.OPEN_HOLE
            if rnd.random() < 0.5:
                for c in range(mid - (W % 2 == 0), mid + 1):
                    lv.kind[1][c] = B.OPEN_HOLE
        elif shape == 'pillars':
            r0 = rnd.choice([2, 3])
            for r in range(r0, r0 + 2):
                mirror(r, 2, B.CLOSED_HOLE)
        elif shape == 'gap':
            r = R // 2
            for c in range(2, W - 2):
                lv.kind[r][c] = B.OPEN_HOLE
        elif shape == 'diamond':
            k = min(R, W) // 3
            for d in range(k):
                for c in range(k - d):
                    mirror(d, c, B.OPEN_HOLE)
                    mirror(R - 1 - d, c, B.CLOSED_HOLE)
        elif shape == 'cross':
            for r in (0, 1):
                for c in (0, 1):
                    mirror(r, c, B.OPEN_HOLE)
                    mirror(R - 1 - r, c, B.CLOSED_HOLE)
        elif shape == 'split':
            # A closed wall of holes across the middle; the cells under it spawn their own gems.
            r = R // 2
            for c in range(W):
                lv.kind[r][c] = B.CLOSED_HOLE
        return lv

    # ---- helpers -----------------------------------------------------------------------
    def free_cells(self, lv, rows=None):
        out = [p for p in lv.cells() if lv.free(*p)]
        if rows is not None:
            out = [p for p in out if p[0] in rows]
        return out

    def scatter(self, lv, k, rows=None, sym=True):
        """k free cells spread over the board, mirrored left-right when possible."""
        cells = self.free_cells(lv, rows)
        self.rnd.shuffle(cells)
        chosen = []
        for (r, c) in cells:
            if len(chosen) >= k:
                break
            if (r, c) in chosen:
                continue
            mc = lv.cols - 1 - c
            if sym and mc != c and lv.free(r, mc) and (r, mc) not in chosen and len(chosen) + 2 <= k:
                chosen += [(r, c), (r, mc)]
            elif not sym or len(chosen) + 1 <= k:
                chosen.append((r, c))
        return chosen[:k]

    def patch(self, lv, h, w):
        """A centred h x w rectangle of free cells (shrunk where the board has holes)."""
        r0 = max(0, (lv.rows - h) // 2 + self.rnd.choice([0, 0, 1]))
        c0 = max(0, (lv.cols - w) // 2)
        return [(r, c) for r in range(r0, min(lv.rows, r0 + h))
                for c in range(c0, min(lv.cols, c0 + w)) if lv.free(r, c)]

    def scaled(self, x, lo=1):
        return max(lo, int(round(x * self.knob)))

    def stronger(self, strength, top):
        """Obstacle strength moved by the knob: one hit more from 1.5, two from 2.5, one
        less below 0.6."""
        step = (self.knob >= 1.5) + (self.knob >= 2.5) - (self.knob < 0.6)
        return max(1, min(top, strength + step))

    # ---- features ----------------------------------------------------------------------
    def add_sky(self, lv, level_part):
        # Sky gems never fall from spawners, and one that a match turns into a special gem
        # is gone without counting, so the board carries spare ones: the target asks for
        # about two thirds of them. Fewer sky gems are harder to catch: a hardened level
        # places fewer, an eased one asks for fewer of them.
        k = max(3, int(round(self.rnd.randint(8, 15) * level_part / self.knob ** 0.7)))
        cells = self.scatter(lv, k)
        one_colour = self.rnd.random() < 0.4
        if one_colour:
            cells = no_lines(cells)  # sky gems of one colour in a row would match at once
        want = B.sky_target_for(len(cells))
        if self.knob < 1:
            want = max(1, int(round(want * self.knob)))
        if one_colour:
            colour = self.rnd.choice(lv.colors)
            for (r, c) in cells:
                lv.piece[r][c] = 8 + colour
            return (8 + colour, want)
        for (r, c) in cells:
            lv.piece[r][c] = B.SKY_RANDOM
        return (B.T_SKY, want)

    def add_crystal(self, lv, level_part):
        rnd = self.rnd
        strength = 1 if self.n < 29 else rnd.choice([1, 1, 2, 2, 3]) if self.n < 200 else \
            rnd.choice([1, 2, 2, 3, 3])
        strength = self.stronger(strength, 3)
        style = rnd.choice(['patch', 'band', 'scatter'])
        if style == 'patch':
            # The knob grows or shrinks the patch on both sides.
            side = self.knob ** 0.5
            h = min(lv.rows, max(2, int(round(rnd.choice([2, 3, 4]) * side))))
            w = min(lv.cols, max(2, int(round(rnd.choice([3, 4, 5]) * side))))
            cells = self.patch(lv, h, w)
        elif style == 'band':
            r = rnd.choice([lv.rows - 1, lv.rows - 2, lv.rows // 2])
            bands = [r] + ([r - 1 if r > 1 else r + 1] if self.knob >= 1.3 else [])
            cells = [(b, c) for b in bands for c in range(lv.cols) if lv.free(b, c)]
            if self.knob < 0.75:  # an eased band keeps its middle part
                keep = max(3, int(round(len(cells) * self.knob)))
                cut = (len(cells) - keep) // 2
                cells = cells[cut:cut + keep]
        else:
            cells = self.scatter(lv, self.scaled(rnd.randint(8, 16) * level_part, 4))
        if not cells:
            cells = self.scatter(lv, 6)
        for (r, c) in cells:
            lv.layer[r][c] = rnd.choice(range(1, strength + 1)) if strength > 1 else 1
        return (B.T_CRYSTAL, len(cells))

    def add_wall(self, lv, level_part):
        rnd = self.rnd
        strength = self.stronger(1 if self.n < 41 else rnd.choice([1, 1, 2, 3]), 3)
        k = self.scaled(rnd.randint(4, 10) * level_part, 2)
        cells = self.scatter(lv, k, rows=range(1, lv.rows))
        for (r, c) in cells:
            lv.layer[r][c] = 3 + rnd.randint(1, strength)
        # A few special gems to start with make walls reachable: more on an eased level,
        # and there next to the walls; fewer on a hardened one.
        helpers = rnd.choice([1, 2])
        helpers += (self.knob <= 0.75) + (self.knob <= 0.4) - (self.knob >= 1.4)
        helpers = max(0, min(4, helpers))
        spots = self.scatter(lv, helpers, sym=False)
        if self.knob < 1:
            near = [(r + dr, c + dc) for (r, c) in cells
                    for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))
                    if lv.inside(r + dr, c + dc) and lv.free(r + dr, c + dc)]
            near = sorted(set(near))
            rnd.shuffle(near)
            spots = near[:helpers] or spots
        for (r, c) in spots:
            lv.piece[r][c] = rnd.choice([B.FLAME_RANDOM, B.STAR_RANDOM])
        return (B.T_WALL, len(cells))

    def add_rock(self, lv, level_part):
        rnd = self.rnd
        top = 1 if self.n < 52 else min(5, 2 + self.n // 120)
        k = self.scaled(rnd.randint(4, 9) * level_part, 2)
        cells = self.scatter(lv, k, rows=range(2, lv.rows))
        for (r, c) in cells:
            lv.piece[r][c] = 51 + self.rock_hits(rnd.randint(1, top))
        return (B.T_ROCK, len(cells))

    def rock_hits(self, hits):
        """A rock's hits moved by the knob: they follow its square root (knob 4: twice as
        many), one to five."""
        return max(1, min(5, int(round(hits * self.knob ** 0.5))))

    def add_special(self, lv, level_part):
        rnd = self.rnd
        code = rnd.choice([B.T_FLAME, B.T_STAR])
        k = self.scaled(rnd.randint(3, 6) * level_part, 1)
        for (r, c) in self.scatter(lv, rnd.choice([1, 2]), sym=False):
            lv.piece[r][c] = B.FLAME_RANDOM if code == B.T_FLAME else B.STAR_RANDOM
        if rnd.random() < 0.3:
            for (r, c) in self.scatter(lv, 1, sym=False):
                lv.piece[r][c] = rnd.choice([B.HYPERCUBE, B.DARKSPHERE])
        return (code, k)

    def add_tied(self, lv, level_part):
        k = self.scaled(self.rnd.randint(5, 10) * level_part, 2)
        cells = self.scatter(lv, k, rows=range(1, lv.rows))
        for (r, c) in cells:
            lv.piece[r][c] = B.TIED_RANDOM
        return (B.T_TIED, len(cells))

    def add_pocket(self, lv, level_part):
        # Pockets on the bottom row: nothing below them waits for a falling gem.
        r = lv.rows - 1
        row = [(r, c) for c in range(lv.cols) if lv.free(r, c)]
        k = self.rnd.choice([2, 4])
        if len(row) < k:
            return None  # the row is taken: the board is drawn again
        picks = [row[0], row[-1]] if k == 2 else [row[0], row[1], row[-2], row[-1]]
        for (r, c) in picks:
            lv.layer[r][c] = B.POCKET
        return None

    def add_gold(self, lv, level_part):
        free = sum(1 for (r, c) in lv.playable_cells() if lv.block[r][c] == 0)
        share = self.rnd.uniform(0.45, 0.7) * level_part
        return (B.T_GOLD, min(free, self.scaled(free * share, 6)))

    def add_butterfly(self, lv, level_part):
        rnd = self.rnd
        if rnd.random() < 0.5:
            lv.generate_butterflies = True
            return (B.T_BUTTERFLY, self.scaled(rnd.randint(3, 6) * level_part, 2))
        r = lv.rows - 1
        cells = self.scatter(lv, self.scaled(rnd.randint(2, 4) * level_part, 2),
                             rows=[r, r - 1])
        for (r, c) in cells:
            lv.piece[r][c] = B.BUTTERFLY_RANDOM
        if rnd.random() < 0.4:
            er = rnd.choice([1, 2])
            for c in (0, lv.cols - 1):
                if lv.free(er, c):
                    lv.kind[er][c] = B.BUTTERFLY_EXIT
        return (B.T_BUTTERFLY, len(cells))

    def add_conveyer(self, lv, level_part):
        t = self.lay_belts(lv)
        # Rocks ride the belts: the knob decides how many, so a belt level's difficulty
        # follows it as any other's.
        belt = [(r, c) for (r, c) in lv.cells() if lv.belt[r][c] and lv.piece[r][c] == 0
                and lv.playable(r, c) and lv.layer[r][c] == 0 and r >= 2]
        if not belt:
            return t
        k = min(len(belt) // 2, self.scaled(self.rnd.randint(2, 5) * level_part, 1))
        self.rnd.shuffle(belt)
        for (r, c) in belt[:k]:
            lv.piece[r][c] = 51 + self.rock_hits(1 + (self.knob >= 1.5))
        return (B.T_ROCK, k)

    def lay_belts(self, lv):
        rnd = self.rnd
        style = rnd.choice(['rows', 'ring', 'ring'])
        if style == 'rows':
            r1 = rnd.choice([2, 3])
            r2 = lv.rows - 1 - r1
            for r, t in ((r1, 1), (r2, 2)):
                if all(lv.free(r, c) for c in range(lv.cols)):
                    for c in range(lv.cols):
                        lv.belt[r][c] = t
            return None
        r0, c0 = rnd.choice([1, 2]), rnd.choice([1, 2])
        r1, c1 = lv.rows - 1 - r0, lv.cols - 1 - c0
        if r1 - r0 < 2 or c1 - c0 < 2:
            return None
        ring = []
        for c in range(c0, c1 + 1):
            ring.append((r0, c))
        for r in range(r0 + 1, r1 + 1):
            ring.append((r, c1))
        for c in range(c1 - 1, c0 - 1, -1):
            ring.append((r1, c))
        for r in range(r1 - 1, r0, -1):
            ring.append((r, c0))
        if not all(lv.free(r, c) for (r, c) in ring):
            return None
        cw = rnd.random() < 0.5
        if not cw:
            ring.reverse()
        m = len(ring)
        for k, (r, c) in enumerate(ring):
            pr, pc = ring[k - 1]
            nr, nc = ring[(k + 1) % m]
            prev, nxt = (pr - r, pc - c), (nr - r, nc - c)
            for t, (p, q) in B.BELT.items():
                if p == prev and q == nxt:
                    lv.belt[r][c] = t
        return None

    def add_cloud(self, lv, level_part):
        rnd = self.rnd
        h, w = rnd.choice([(2, 2), (3, 3), (2, 3)])
        # The parking place: holes in a top corner, with their own block number.
        left = rnd.random() < 0.5
        pc0 = 0 if left else lv.cols - w
        park = [(r, c) for r in range(h) for c in range(pc0, pc0 + w)]
        # The cloud, in the lower middle.
        r0 = min(lv.rows - h, h + 1 + rnd.choice([0, 1]))
        c0 = (lv.cols - w) // 2
        cloud = [(r, c) for r in range(r0, r0 + h) for c in range(c0, c0 + w)]
        if not all(lv.free(*p) for p in park + cloud):
            return None
        for (r, c) in cloud:
            lv.block[r][c] = 1
        for (r, c) in park:
            lv.block[r][c] = 2
            lv.kind[r][c] = B.OPEN_HOLE
        lv.blocks += [(1, 0), (2, 0)]
        return None

    def add_auto(self, lv, level_part):
        rnd = self.rnd
        h, w = rnd.choice([(2, 2), (2, 3), (3, 2)])
        count = rnd.choice([2, 2, 3])
        if count == 2:
            spots = [(2, 1), (2, lv.cols - 1 - w)]
        else:
            spots = [(1, 1), (1, lv.cols - 1 - w), (lv.rows - 1 - h, (lv.cols - w) // 2)]
        blocks = []
        for (r0, c0) in spots:
            cells = [(r, c) for r in range(r0, r0 + h) for c in range(c0, c0 + w)]
            if any(not lv.free(*p) for p in cells):
                return None
            blocks.append(cells)
        flat = [p for b in blocks for p in b]
        if len(set(flat)) != len(flat):
            return None
        crystals = rnd.random() < 0.5
        for k, cells in enumerate(blocks):
            for (r, c) in cells:
                lv.block[r][c] = k + 1
                if crystals:
                    lv.layer[r][c] = self.stronger(1, 3)
        for k in range(count):
            lv.blocks.append((k + 1, (k + 1) % count + 1))
        return (B.T_CRYSTAL, len(flat)) if crystals else None

    def add_blackhole(self, lv, level_part):
        rnd = self.rnd
        h, w = rnd.choice([(3, 3), (3, 3), (2, 3)])
        r0 = rnd.choice([2, 3]) if lv.rows > 7 else 2
        c0 = (lv.cols - w) // 2 + rnd.choice([-1, 0, 1]) * (lv.cols >= 9)
        cells = [(r, c) for r in range(r0, r0 + h) for c in range(c0, c0 + w)]
        if any(not lv.free(*p) for p in cells):
            return None
        for (r, c) in cells:
            lv.block[r][c] = 1
        br, bc = cells[len(cells) // 2] if h == 3 else cells[1]
        lv.piece[br][bc] = B.BLACKHOLE
        lv.extra[br][bc] = rnd.choice([320, 310, 230, 213, 210, 321, 330])
        lv.blocks.append((1, 0))
        return None

    def add_moss(self, lv, level_part):
        """A clump of moss (two on a hardened level) grown cell by cell from a free cell in
        the lower two thirds; the knob sets its size. The target asks for all of it, or for
        a share of it that does not wait for it to spread."""
        rnd = self.rnd
        k = self.scaled(rnd.randint(5, 9) * level_part, 3)
        clumps = 2 if self.knob >= 1.6 and k >= 8 else 1
        cells = []
        for part in range(clumps):
            seeds = self.free_cells(lv, rows=range(lv.rows // 3, lv.rows))
            seeds = [p for p in seeds if p not in cells]
            if not seeds:
                break
            grown = [rnd.choice(seeds)]
            while len(grown) < k // clumps:
                edge = sorted(set((r + dr, c + dc) for (r, c) in grown
                                  for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))
                                  if lv.free(r + dr, c + dc) and (r + dr, c + dc) not in grown + cells))
                if not edge:
                    break
                grown.append(rnd.choice(edge))
            cells += grown
        for (r, c) in cells:
            lv.layer[r][c] = B.MOSS
        if not cells:
            return None
        if rnd.random() < 0.6:
            return (B.T_ALL_MOSS, len(cells))
        return (B.T_MOSS, max(2, int(round(len(cells) * rnd.uniform(0.6, 0.9)))))

    def add_relic(self, lv, level_part):
        """Exits on the bottom row (two on an eased level, one on a hardened one), a relic or
        two waiting in the top rows and columns that drop new ones while the target asks
        for more."""
        rnd = self.rnd
        r = lv.rows - 1
        row = [c for c in range(lv.cols) if lv.free(r, c)]
        if len(row) < 2:
            return None
        exits = 2 if self.knob < 1.4 else 1
        mid = lv.cols // 2
        picks = sorted(row, key=lambda c: (abs(c - mid), c))
        chosen = [picks[0]] if exits == 1 else sorted({row[len(row) // 4], row[(3 * len(row)) // 4]})
        for c in chosen:
            lv.kind[r][c] = B.RELIC_EXIT
        want = self.scaled(rnd.randint(2, 4) * level_part, 1)
        placed = self.scatter(lv, min(want, rnd.choice([1, 2])), rows=range(0, min(3, lv.rows - 2)), sym=False)
        for (pr, pc) in placed:
            lv.piece[pr][pc] = B.RELIC
        src_cols = sorted(set(c for (sr, c) in lv.sources()))
        columns = sorted(sorted(src_cols, key=lambda c: (abs(c - mid), c))[:rnd.choice([1, 2])])
        lv.relics = {'columns': columns, 'atOnce': 2 if want >= 4 and self.knob >= 1 else 1}
        return (B.T_RELIC, want)

    def add_countdown(self, lv, level_part):
        """Countdown gems: a number to start from that falls with the knob (never below what
        the checks call fair), one new gem every few turns, and one or two on the board."""
        rnd = self.rnd
        start = max(B.MIN_COUNTDOWN, min(15, int(round(rnd.randint(8, 10) / self.knob ** 0.5))))
        every = 3 if self.knob < 0.8 else 2 if self.knob < 2.0 else 1
        room = max(2, len(lv.playable_cells()) // B.COUNTDOWN_CELLS)
        placed = self.scatter(lv, rnd.choice([1, 2]), rows=range(1, lv.rows), sym=False)
        while placed and len(placed) + -(-start // every) > room:
            every += 1
        for (r, c) in placed:
            lv.piece[r][c] = B.COUNTDOWN_RANDOM
            lv.extra[r][c] = start + 2  # the first ones give a little more room
        lv.countdown = {'start': start, 'perTurn': 1, 'every': every}
        return None

    # ---- the whole level ---------------------------------------------------------------
    def build(self):
        rnd, n = self.rnd, self.n
        section, features = C.plan(n, rnd)
        ncol = C.colours_for(n, rnd)
        if self.draw:  # another draw of the same plan: the board and all on it anew
            self.rnd = rnd = random.Random('%d-%d-draw-%d' % (self.seed, n, self.draw))
        lv = self.make_board(features)
        lv.colors = sorted(rnd.sample(range(1, 8), ncol)) if n > FIXED_COLOURS else \
            [1, 2, 3, 4][:ncol]
        if self.colours and n > FIXED_COLOURS:
            lv.colors = with_colours(lv.colors, self.colours)
        lv.features = list(features) if features else ['colour']
        targets = []
        # Block features first: they need clean space.
        order = sorted(features, key=lambda f: f not in ('cloud', 'auto', 'blackhole',
                                                          'conveyer'))
        part = 1.0 if len(features) <= 1 else 0.7
        for f in order:
            t = getattr(self, 'add_' + f)(lv, part)
            if t and len(targets) < 2:
                targets.append(t)
        if not targets or (len(targets) == 1 and rnd.random() < 0.35 and not is_hard(targets)):
            targets.append(self.colour_target(lv, one_of_two=bool(targets)))
        if len(targets) == 1 and targets[0][0] > 8 and self.knob > EXTRA_TARGET_FROM:
            targets.append(self.extra_target(lv))
        lv.targets = targets[:2]
        lv.moves = self.first_moves(lv)
        lv.scores = heuristic_scores(lv.moves)
        lv.section = section
        lv.shape = getattr(self, 'shape', 'rect')
        return lv

    def colour_target(self, lv, one_of_two):
        rnd = self.rnd
        base = self.base_moves()
        # Gems come in cascades: their counts follow the knob a little less than obstacles.
        steep = self.knob ** 0.75
        if rnd.random() < 0.2 and self.n > 2:
            count = self.scaled(base * steep * (1.6 if one_of_two else 2.3))
            # Early on a count a new player can read: more than that asks for one colour.
            if self.n >= C.READABLE_FROM or count <= C.READABLE_ANY:
                return (B.T_ANY, count)
        colour = rnd.choice(lv.colors)
        per = 4.2 / len(lv.colors)
        return (colour, self.scaled(base * steep * per * (0.65 if one_of_two else 1.0), 6))

    def extra_target(self, lv):
        """A colour target beside a level's one feature target, once the knob has taken
        that feature as far as it goes (a few sky gems, a belt full of rocks): it starts
        small at EXTRA_TARGET_FROM and grows with the knob, so the knob keeps its grip."""
        colour = self.rnd.choice(lv.colors)
        per = 4.2 / len(lv.colors)
        grow = self.knob / EXTRA_TARGET_FROM - 1
        return (colour, max(6, int(round(self.base_moves() * per * 1.3 * grow))))

    def base_moves(self):
        return 20 + min(10, self.n // 40)

    def first_moves(self, lv):
        """A first guess of the moves the targets need; the balancing replaces it."""
        m = self.base_moves() * 0.8
        for code, count in lv.targets:
            m += {B.T_CRYSTAL: 0.35, B.T_WALL: 1.2, B.T_ROCK: 0.9, B.T_TIED: 0.6,
                  B.T_GOLD: 0.12, B.T_BUTTERFLY: 1.5, B.T_FLAME: 2.5, B.T_STAR: 3.0,
                  B.T_SKY: 0.5, B.T_ALL_MOSS: 0.5, B.T_MOSS: 0.5,
                  B.T_RELIC: 4.0}.get(code, 0.1 if code > 8 else 0.05) * count
        return max(20 if self.n <= 5 else 12, min(50, int(round(m))))


def colour_range(n, lv):
    """The colours the balancing may give level n: none to choose among the first
    levels, nor on a hand-made level made for its colours (three or seven: its idea is
    how often gems match); other hand-made levels keep the colours their targets and
    placed gems ask for. A generated level keeps four colours at least: with three, the
    first fill of a board full of obstacles cannot always avoid ready-made matches (and
    may leave no swap at all)."""
    made_for_colours = n in C.PLACED_STARTERS and len(lv.colors) in COLOURS
    if (n <= FIXED_COLOURS and n not in C.PLACED_STARTERS) or made_for_colours:
        return (len(lv.colors), len(lv.colors))
    fewest = COLOURS[0] if n in C.PLACED_STARTERS else GENERATED_FEWEST
    return (max(fewest, len(needed_colours(lv))), COLOURS[1])


def with_colours(colors, count, keep=()):
    """`colors` with colours added (the lowest missing first) or taken away (the highest
    first, never one of `keep`) until there are `count` of them."""
    out = sorted(colors)
    while len(out) < count:
        out.append(min(set(range(1, 8)) - set(out)))
        out.sort()
    for c in sorted(out, reverse=True):
        if len(out) <= count:
            break
        if c not in keep:
            out.remove(c)
    return out


def needed_colours(lv):
    """The colours a level's targets and its placed gems of one colour are made of."""
    need = set(code for code, count in lv.targets if 1 <= code <= 7 and count)
    need |= set(code - 8 for code, count in lv.targets if 9 <= code <= 15 and count)
    for (r, c) in lv.playable_cells():
        p = lv.piece[r][c]
        if p <= 47 and p % 8:
            need.add(p % 8)
        if 62 <= p <= 68:  # a countdown gem of one colour
            need.add(p - 61)
    return need


def no_lines(cells):
    """The cells without those that would make three in a row or a column."""
    kept = []
    for (r, c) in cells:
        taken = set(kept)
        if any(all(p in taken for p in line) for line in (
                ((r, c - 1), (r, c - 2)), ((r, c - 1), (r, c + 1)), ((r, c + 1), (r, c + 2)),
                ((r - 1, c), (r - 2, c)), ((r - 1, c), (r + 1, c)), ((r + 1, c), (r + 2, c)))):
            continue
        kept.append((r, c))
    return kept


def is_hard(targets):
    return any(code in (B.T_WALL, B.T_BUTTERFLY, B.T_STAR, B.T_FLAME, B.T_RELIC) for code, _ in targets)


def heuristic_scores(moves):
    one = max(1000, int(round(moves * 140 / 100.0)) * 100)
    return [one, 2 * one, 3 * one]


def build_level(n, seed, knob=1.0, starter=None, colours=None, draw=0):
    """Level n of the pack: the hand-made starter level placed there, or a generated one,
    with `colours` colours (None: as drawn or made). `draw` > 0 picks another draw of a
    generated level's plan: the same features and colours on a board drawn anew. A
    generated level that fails its checks is drawn again with the next attempt number."""
    if n in C.PLACED_STARTERS and starter is not None:
        lv = B.Level.from_json(starter[C.PLACED_STARTERS[n] - 1])
        lv.features = starter_features(lv)
        lv.section = C.section_of(n)[1]
        lv.shape = 'hand-made (starter %d)' % C.PLACED_STARTERS[n]
        if colours:
            lv.colors = with_colours(lv.colors, colours, needed_colours(lv))
        if knob != 1.0:
            scale_targets(lv, knob, n)
        if len(lv.targets) == 1 and lv.targets[0][0] > 8 and knob > EXTRA_TARGET_FROM:
            s = Synth(n, seed, knob)
            lv.targets.append(s.extra_target(lv))
        return lv, []
    problems = []
    for attempt in range(40):
        s = Synth(n, seed + 7919 * attempt, knob, colours, draw)
        lv = s.build()
        problems = B.check(lv, n)
        if not problems and all(f in lv_features_present(lv) for f in lv.features
                                if f != 'colour'):
            return lv, []
    return lv, problems or ['level %d: features did not fit the board' % n]


def scale_targets(lv, knob, n):
    """A hand-made level keeps its board; the knob scales its free-count targets (colours,
    any gem, gold, generated butterflies, special gems), and below 1 it also eases the
    obstacles an exact target counts: they lose hits (knob 0.5: three-hit ones take two,
    two-hit ones one), and below 2/3 some of them go, evenly over the board (the target
    follows). From 2 they take a hit more, from 4 two. Before level READABLE_FROM an "any
    gem" target stays at READABLE_ANY at most."""
    out = []
    for code, count in lv.targets:
        if code <= 8 or code in (B.T_GOLD, B.T_FLAME, B.T_STAR) or \
                (code == B.T_BUTTERFLY and lv.generate_butterflies):
            count = max(1, int(round(count * knob)))
            if code == B.T_ANY and n < C.READABLE_FROM:
                count = min(count, C.READABLE_ANY)
        elif knob < 1 and code in EASED_OBSTACLES:
            count = ease_obstacles(lv, code, knob)
        elif knob >= 2 and code in EASED_OBSTACLES and code != B.T_TIED:
            harden_obstacles(lv, code, knob)
        out.append((code, count))
    lv.targets = out


# Exact targets whose obstacles a hand-made level may lose: (the cells' field, the codes
# of one hit to the strongest, in order).
EASED_OBSTACLES = {B.T_CRYSTAL: ('layer', [1, 2, 3]), B.T_WALL: ('layer', [4, 5, 6]),
                   B.T_ROCK: ('piece', [52, 53, 54, 55, 56]), B.T_TIED: ('piece', None)}


def harden_obstacles(lv, code, knob):
    field, strengths = EASED_OBSTACLES[code]
    grid = getattr(lv, field)
    more = int(math.log2(knob))
    for (r, c) in lv.playable_cells():
        if grid[r][c] in strengths:
            grid[r][c] = strengths[min(len(strengths) - 1, strengths.index(grid[r][c]) + more)]


def ease_obstacles(lv, code, knob):
    field, strengths = EASED_OBSTACLES[code]
    grid = getattr(lv, field)
    if code == B.T_TIED:
        cells = [(r, c) for (r, c) in lv.playable_cells() if 40 <= grid[r][c] <= 47]
    else:
        cells = [(r, c) for (r, c) in lv.playable_cells() if grid[r][c] in strengths]
        for (r, c) in cells:
            hits = strengths.index(grid[r][c]) + 1
            grid[r][c] = strengths[max(1, int(math.ceil(hits * knob))) - 1]
    keep = max(1, int(round(len(cells) * min(1.0, 1.5 * knob))))
    if keep < len(cells):
        chosen = set(cells[int(k * len(cells) / keep)] for k in range(keep))
        for (r, c) in cells:
            if (r, c) not in chosen:
                grid[r][c] = 0
    return min(keep, len(cells))


def lv_features_present(lv):
    return set(starter_features(lv))


def starter_features(lv):
    """The features a level shows, read from its board (used for hand-made levels and to
    check that a generated level got what its plan asked for)."""
    f = []
    play = lv.playable_cells()
    codes = [c for c, _ in lv.targets]

    def has(pred):
        return any(pred(r, c) for (r, c) in play)

    if has(lambda r, c: 8 <= lv.piece[r][c] <= 15):
        f.append('sky')
    if has(lambda r, c: 1 <= lv.layer[r][c] <= 3):
        f.append('crystal')
    if has(lambda r, c: 4 <= lv.layer[r][c] <= 6):
        f.append('wall')
    if has(lambda r, c: 52 <= lv.piece[r][c] <= 56):
        f.append('rock')
    if B.T_FLAME in codes or B.T_STAR in codes:
        f.append('special')
    if has(lambda r, c: 40 <= lv.piece[r][c] <= 47):
        f.append('tied')
    if has(lambda r, c: lv.layer[r][c] == B.POCKET):
        f.append('pocket')
    if B.T_GOLD in codes:
        f.append('gold')
    if lv.generate_butterflies or has(lambda r, c: 32 <= lv.piece[r][c] <= 39):
        f.append('butterfly')
    if lv.belt_rings():
        f.append('conveyer')
    if has(lambda r, c: lv.layer[r][c] == B.MOSS):
        f.append('moss')
    if lv.has_relics():
        f.append('relic')
    if lv.countdown is not None or lv.countdown_cells():
        f.append('countdown')
    kinds = block_kinds(lv)
    if 'cloud' in kinds:
        f.append('cloud')
    if 'auto' in kinds:
        f.append('auto')
    if 'blackhole' in kinds:
        f.append('blackhole')
    return f or ['colour']


def block_kinds(lv):
    out = set()
    for b, nxt in lv.blocks:
        cells = [(r, c) for (r, c) in lv.cells() if lv.block[r][c] == b]
        if nxt > 0:
            out.add('auto')
        elif any(lv.playable(r, c) and lv.piece[r][c] == B.BLACKHOLE for (r, c) in cells):
            out.add('blackhole')
        elif any(lv.playable(r, c) for (r, c) in cells):
            out.add('cloud')
    return out
