#!/usr/bin/env python3
"""Writes the lessons' layout files (assets/scene/lessons/*.csb): one per new idea.

A lesson is the tutorials' cream bubble at the bottom (its text "lbl_text", which the game
fills in, and "Tap to continue") under a small piece of board that shows the idea at work:
a swap made by the hand, the match it makes, and what follows. Each card k of a lesson is
a node "stepk" with its own looping animation "stepk"; the dialog shows one card at a time
(src/game/dialogs/LessonDialog.h, whose table names the lessons and their texts).

A card's pieces live in its "floor", a panel that clips its children as the board clips its
pieces: gems dropping in from above, a sky gem flying off or a blast stay on the card. Only
the hand (and the butterfly's exit at the board's edge) is drawn over it, unclipped.

    python3 tools/layouts/make_lesson_layouts.py [assets folder]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_dialog_layouts import CX, DARK, INNER, PANEL, WHITE, node, root, sprite, text  # noqa

CELL = 92  # a cell of the pictured board, in design points
PICTURE_Y = 800  # the middle of the picture
LOOP = 200  # frames of one card's animation before it starts again
GEM = 'images/game/PrimaryGems_%d.png'
HAND = 'images/ui/common/hand.png'

# The colours the pictures use (the gems' numbers in the pack): red, yellow, blue, green,
# pink.
R, Y, B, G, P = 5, 4, 3, 2, 1


def gem(c):
    return [(GEM % c, 0.85)]


def flame(c):
    return [('images/game/flame_aura.png', 0.95)] + gem(c)


def star(c):
    return gem(c) + [('images/game/star_rays.png', 0.9)]


def sky(c):
    return [('images/game/SkyGem_1.png' if c == 1 else 'images/game/SkyGems_%d.png' % c, 0.85)]


def tied(c):
    return gem(c) + [('images/game/tie_ropes.png', 0.9)]


HYPERCUBE = [('images/hypercube/glow.png', 0.6), ('images/hypercube/hypercube.png', 0.62)]
DARKSPHERE = [('images/darksphere/glow.png', 1.0), ('images/darksphere/darksphere.png', 0.85),
              ('images/darksphere/ring.png', 0.85)]


def butterfly(c):
    return [('images/butterfly/butterfly_%d.png' % c, 0.85)]


class Card:
    """One card's picture: a board of rows x cols cells, pieces on it and their tracks.

    Positions (at, and the tracks' values) are in the floor's own coordinates, its bottom
    left corner at (0, 0); `over` turns one into the card's for what is drawn above it."""

    def __init__(self, k, rows, cols, start, length=LOOP):
        self.k, self.rows, self.cols, self.start, self.length = k, rows, cols, start, length
        self.nodes, self.keys = [], {}  # the nodes drawn over the floor; all tracks
        self.inside = []  # the floor's children, clipped to it
        self.over_names = set()
        self.origin = (CX - cols * CELL / 2.0, PICTURE_Y - rows * CELL / 2.0)
        self.grid = {}  # cell -> the piece there now, for gravity
        self.fresh = 0  # gems dropped in so far: new0, new1, ...
        w, h = cols * CELL + 24, rows * CELL + 24
        self.nodes.append(node('ImageView', 'board', (CX, PICTURE_Y), image=INNER,
                               scale9=[30, 30, 30, 30], size=[w, h]))
        # The board's own look: a dark floor, its tiles light and dark in turn.
        for r in range(rows):
            for c in range(cols):
                odd = (r + c) % 2
                self.inside.append(sprite('tile_%d_%d' % (r, c), self.at(r, c),
                                         'images/board/tile%d.png' % (1 + odd),
                                         scale=[(CELL + 2) / 80.0, (CELL + 2) / 80.0],
                                         opacity=160 if odd else 50))

    def at(self, r, c):
        """The middle of cell (r, c) on the floor, row 0 at the top; halves allowed."""
        x = (c + 0.5) * CELL
        y = (self.rows - r - 0.5) * CELL
        return [round(x, 1), round(y, 1)]

    def over(self, p):
        """A point of the floor in the card's coordinates."""
        return [round(p[0] + self.origin[0], 1), round(p[1] + self.origin[1], 1)]

    def above(self, name, pos, image, **more):
        """A picture drawn over the floor, unclipped, at a point of the floor."""
        self.nodes.append(sprite(name, self.over(pos), image, **more))
        self.over_names.add(name)
        return name

    def piece(self, name, r, c, parts, z=2, on_board=True, **more):
        """A piece of stacked pictures (image, scale as a share of its 96 points)."""
        children = [sprite('p%d' % i, (0, 0), image, scale=[s * CELL / 96.0, s * CELL / 96.0])
                    for i, (image, s) in enumerate(parts)]
        self.inside.append(node('Node', name, self.at(r, c), z=z, children=children, **more))
        if on_board:
            self.grid[(r, c)] = name
        return name

    def layer(self, name, r, c, image, size=128, share=1.0, z=1, **more):
        """A picture that fills its cell: crystals, walls, gold, a belt."""
        s = share * CELL / float(size)
        self.inside.append(sprite(name, self.at(r, c), image, scale=[s, s], z=z, **more))
        return name

    def track(self, name, prop, keys):
        """Key frames (frame within the card, value, optional ease) of one property. Keys
        given for the same property again continue its track: a piece can move twice."""
        self.keys.setdefault((name, prop), []).extend(keys)

    @property
    def tracks(self):
        out = []
        for (name, prop), keys in self.keys.items():
            keys = sorted(keys, key=lambda k: k[0])
            frames = []
            for key in keys:
                f = {'frame': self.start + key[0], 'value': key[1]}
                if len(key) > 2:
                    f['ease'] = key[2]
                if frames and frames[-1]['frame'] == f['frame']:
                    frames[-1] = f
                else:
                    frames.append(f)
            if frames[0]['frame'] > self.start:
                frames.insert(0, {'frame': self.start, 'value': keys[0][1]})
            if frames[-1]['frame'] < self.start + self.length:
                frames.append({'frame': self.start + self.length, 'value': keys[-1][1]})
            path = name if name in self.over_names else 'floor/' + name
            if name in self.over_names and prop == 'position':
                for f in frames:
                    f['value'] = self.over(f['value'])
            out.append({'node': 'step%d/%s' % (self.k, path), 'property': prop,
                        'frames': frames})
        return out

    # ---- the moves every card is made of ------------------------------------------------
    def swap(self, a, cell_a, b, cell_b, at=30, length=24):
        """Pieces a and b trade cells, with the hand dragging a."""
        pa, pb = self.at(*cell_a), self.at(*cell_b)
        self.track(a, 'position', [(0, pa), (at, pa, 'sineInOut'), (at + length, pb)])
        self.track(b, 'position', [(0, pb), (at, pb, 'sineInOut'), (at + length, pa)])
        self.grid[cell_a], self.grid[cell_b] = b, a
        self.hand(cell_a, cell_b, at, length)

    def hand(self, cell_a, cell_b, at, length):
        """The hand drags from one cell to the other (one hand a move)."""
        self.hands = getattr(self, 'hands', 0) + 1
        name = 'hand%d' % self.hands
        pa, pb = self.at(*cell_a), self.at(*cell_b)
        self.above(name, pa, HAND, anchor=[0.3, 0.85], z=20, scale=[0.8, 0.8])
        self.track(name, 'position', [(0, pa), (at, pa, 'sineInOut'), (at + length, pb)])
        self.track(name, 'opacity', [(0, 0), (at - 14, 0), (at - 4, 255),
                                     (at + length + 6, 255), (at + length + 16, 0)])

    def vanish(self, names, at):
        """Matched pieces pop and are gone."""
        for n in names:
            self.track(n, 'scale', [(0, [1, 1]), (at, [1, 1], 'sineOut'),
                                    (at + 6, [1.2, 1.2], 'sineIn'), (at + 16, [0, 0])])

    def appear(self, name, at, size=1.0):
        """A new piece grows out of the match."""
        self.track(name, 'scale', [(0, [0, 0]), (at, [0, 0], 'backOut'),
                                   (at + 16, [size, size])])

    def settle(self, gone, at, colours=(G, B, Y, P), keep=()):
        """After the pieces at the cells `gone` went, those above fall into their places
        and new gems drop in at the top, column by column. `keep`: cells that hold what
        the match left (a special gem made, a rock); gems above them stay."""
        made = 0
        for c in range(self.cols):
            rows = [r for r in range(self.rows) if (r, c) not in keep]
            if keep and any((r, c) in keep for r in range(self.rows)):
                top = min(r for r in range(self.rows) if (r, c) in keep)
                rows = [r for r in rows if r < top]
            if not any((r, c) in gone for r in rows):
                continue
            staying = [(r, self.grid[(r, c)]) for r in rows
                       if (r, c) not in gone and (r, c) in self.grid]
            fresh = len(rows) - len(staying)
            for (r0, name), r1 in zip(staying, rows[fresh:]):
                if r1 != r0:
                    self.track(name, 'position', [(at, self.at(r0, c), 'bounceOut'),
                                                  (at + 16, self.at(r1, c))])
                self.grid[(r1, c)] = name
            for r in rows[:fresh]:
                name = self.piece('new%d' % self.fresh, r, c, gem(colours[made % len(colours)]))
                self.fresh += 1
                made += 1
                above = self.at(r - fresh, c)
                self.track(name, 'position', [(0, above), (at, above, 'bounceOut'),
                                              (at + 18, self.at(r, c))])
                self.track(name, 'opacity', [(0, 0), (at, 0), (at + 6, 255)])

    def fade(self, name, at, length=14, to=0):
        self.track(name, 'opacity', [(0, 255 - to), (at, 255 - to), (at + length, to)])

    def flash(self, name, cells_at, at, sx=1.0, sy=1.0, image='images/effect/flash.png'):
        """A burst of light over a cell (or a stretch of them), there and gone."""
        self.inside.append(sprite(name, cells_at, image, z=15, opacity=0,
                                  scale=[sx, sy], blend='additive'))
        self.track(name, 'opacity', [(0, 0), (at, 0), (at + 4, 255), (at + 24, 0)])

    def build(self):
        floor = node('Panel', 'floor', (CX, PICTURE_Y), anchor=[0.5, 0.5],
                     size=[self.cols * CELL, self.rows * CELL], background=[46, 38, 66],
                     backgroundOpacity=255, clip=True, children=self.inside)
        return node('Node', 'step%d' % self.k, (0, 0), visible=self.k == 1,
                    children=self.nodes[:1] + [floor] + self.nodes[1:])


def bubble():
    return [
        node('ImageView', 'bubble', (CX, 330), image=PANEL, scale9=[40, 40, 40, 40],
             size=[620, 250]),
        text('lbl_text', (CX, 335), '', size=30, area=[580, 220]),
        text('lbl_tap', (CX, 180), 'Tap to continue', size=26, color=WHITE,
             key='tutorial_tap', outline=DARK),
    ]


def lesson(*cards):
    """A layout of cards, each made by a function of (Card start frame k) -> Card."""
    built, tracks, anims = [], [], []
    start = 0
    for k, make in enumerate(cards, start=1):
        card = make(k, start)
        built.append(card.build())
        tracks += card.tracks
        anims.append({'name': 'step%d' % k, 'start': start, 'end': start + card.length})
        start += card.length + 1
    return root(bubble() + built, {'fps': 60, 'duration': anims[-1]['end'],
                                   'animations': anims, 'tracks': tracks})


def fill(card, cells):
    """Plain gems on the cells a card does not animate: {(r, c): colour}."""
    for (r, c), colour in cells.items():
        card.piece('g_%d_%d' % (r, c), r, c, gem(colour))


# ---- special gems ------------------------------------------------------------------------

def line_to_special(k, start, length, special):
    """A red gem drops into a row of red gems: `length` in a line make `special`."""
    cols = length + 1
    card = Card(k, 2, cols, start)
    gap = length // 2
    row = [c for c in range(length) if c != gap]
    fill(card, {(0, c): (B if c % 2 else G) for c in range(cols) if c != gap})
    fill(card, {(1, length): Y})
    reds = [card.piece('red%d' % c, 1, c, gem(R)) for c in row]
    mover = card.piece('mover', 0, gap, gem(R), z=3)
    other = card.piece('other', 1, gap, gem(Y))
    card.swap(mover, (0, gap), other, (1, gap))
    card.vanish(reds + [mover], 62)
    card.piece('made', 1, gap, special, z=4, on_board=False)
    card.appear('made', 74)
    card.settle({(1, c) for c in row}, 84, keep={(1, gap)})
    return card


def flame_card(k, start):
    return line_to_special(k, start, 4, flame(R))


def star_card(k, start):
    """An L of five: three down column 1 to the corner, three along row 2 from it."""
    card = Card(k, 3, 4, start)
    fill(card, {(0, 0): B, (0, 2): G, (0, 3): Y, (1, 0): G, (1, 2): B, (1, 3): G})
    reds = [card.piece('red_%d_%d' % rc, rc[0], rc[1], gem(R)) for rc in
            ((0, 1), (1, 1), (2, 2), (2, 3))]
    mover = card.piece('mover', 2, 0, gem(R), z=3)
    other = card.piece('other', 2, 1, gem(Y))
    card.swap(mover, (2, 0), other, (2, 1))
    card.vanish(reds + [mover], 62)
    card.piece('made', 2, 1, star(R), z=4, on_board=False)
    card.appear('made', 74)
    card.settle({(0, 1), (1, 1), (2, 2), (2, 3)}, 84, keep={(2, 1)})
    return card


def hypercube_card(k, start):
    return line_to_special(k, start, 5, HYPERCUBE)


def darksphere_card(k, start):
    return line_to_special(k, start, 6, DARKSPHERE)


def star_star_card(k, start):
    """Two star gems swapped: three rows and three columns go."""
    card = Card(k, 5, 5, start)
    fill(card, {(r, c): (B, G, Y, P)[(r * 2 + c) % 4] for r in range(5) for c in range(5)
                if (r, c) not in ((2, 1), (2, 2))})
    card.piece('a', 2, 1, star(R), z=3)
    card.piece('b', 2, 2, star(B), z=3)
    card.swap('a', (2, 1), 'b', (2, 2))
    hit = [('g_%d_%d' % (r, c)) for r in range(5) for c in range(5)
           if (r in (1, 2, 3) or c in (1, 2, 3)) and (r, c) not in ((2, 1), (2, 2))]
    card.vanish(hit + ['a', 'b'], 60)
    card.flash('rows', card.at(2, 2), 58, sx=5 * CELL / 128.0, sy=3 * CELL / 128.0,
               image='images/effect/cell_flash.png')
    card.flash('cols', card.at(2, 2), 58, sx=3 * CELL / 128.0, sy=5 * CELL / 128.0,
               image='images/effect/cell_flash.png')
    card.settle({(r, c) for r in range(5) for c in range(5) if r in (1, 2, 3) or c in (1, 2, 3)},
                86)
    return card


def cube_flame_card(k, start):
    """A hypercube swapped with a red flame gem: every red gem becomes a flame gem."""
    card = Card(k, 4, 5, start)
    reds = ((0, 0), (0, 3), (1, 4), (3, 1), (3, 4))
    fill(card, {(r, c): (B, G, Y, P)[(r + c * 3) % 4] for r in range(4) for c in range(5)
                if (r, c) not in reds + ((1, 1), (1, 2))})
    card.piece('cube', 1, 1, HYPERCUBE, z=3)
    card.piece('flame', 1, 2, flame(R), z=3)
    card.swap('cube', (1, 1), 'flame', (1, 2))
    card.vanish(['cube', 'flame'], 58)
    card.settle({(1, 1), (1, 2)}, 78, colours=(Y, B))
    for i, (r, c) in enumerate(reds):
        card.piece('red%d' % i, r, c, gem(R))
        card.piece('aura%d' % i, r, c, [('images/game/flame_aura.png', 0.95)], z=1)
        card.appear('aura%d' % i, 66 + 5 * i)
    return card


# ---- the obstacles -------------------------------------------------------------------------

def match_on_row(card, row, cols, colour, mover_from, other, at=30):
    """Red gems on `cols` of `row`, the missing one dropped in from `mover_from`."""
    gap = [c for c in cols if c == mover_from[1]][0]
    names = [card.piece('m%d' % c, row, c, gem(colour)) for c in cols if c != gap]
    card.piece('mover', mover_from[0], mover_from[1], gem(colour), z=3)
    card.piece('other', row, gap, gem(other))
    card.swap('mover', mover_from, 'other', (row, gap), at=at)
    return names + ['mover']


def sky_card(k, start):
    card = Card(k, 2, 4, start)
    fill(card, {(0, 0): B, (0, 1): G, (0, 2): Y, (1, 0): G})
    card.piece('m1', 1, 1, gem(R))
    card.piece('skygem', 1, 2, sky(R), z=4)
    card.piece('mover', 0, 3, gem(R), z=3)
    card.piece('other', 1, 3, gem(B))
    card.swap('mover', (0, 3), 'other', (1, 3))
    card.vanish(['m1', 'mover'], 62)
    # The sky gem flies up off the card, toward the target bar.
    p = card.at(1, 2)
    card.track('skygem', 'position', [(0, p), (62, p, 'quadIn'), (100, [p[0] + 70, 4 * CELL])])
    card.fade('skygem', 90)
    card.settle({(1, 1), (1, 2), (1, 3)}, 84)
    return card


def crystal_card(k, start):
    card = Card(k, 2, 4, start)
    for c in (1, 2, 3):
        card.layer('crystal%d' % c, 1, c, 'images/game/crystal1.png')
    fill(card, {(0, 0): B, (0, 1): G, (0, 2): Y, (1, 0): Y})
    names = match_on_row(card, 1, (1, 2, 3), R, (0, 3), B)
    card.vanish(names, 62)
    for c in (1, 2, 3):
        card.fade('crystal%d' % c, 66)
        card.flash('shine%d' % c, card.at(1, c), 64, sx=0.6, sy=0.6)
    card.settle({(1, 1), (1, 2), (1, 3)}, 84)
    return card


def wall_card(k, start):
    """A match beside a wall leaves it; the flame gem's blast breaks the one it reaches."""
    card = Card(k, 2, 4, start)
    card.layer('wall_near', 0, 2, 'images/game/wall1.png', size=96, z=4)
    card.layer('wall_far', 1, 3, 'images/game/wall1.png', size=96, z=4)
    fill(card, {(0, 1): B, (0, 2): G, (0, 3): B, (1, 3): G})
    card.piece('fl', 1, 1, flame(R))
    card.piece('m2', 1, 2, gem(R))
    card.piece('mover', 0, 0, gem(R), z=3)
    card.piece('other', 1, 0, gem(Y))
    card.swap('mover', (0, 0), 'other', (1, 0))
    card.vanish(['fl', 'm2', 'mover'], 62)
    card.flash('blast', card.at(1, 1), 70, sx=2.4, sy=2.4,
               image='images/effect/flame_burst.png')
    card.vanish(['g_0_1', 'g_0_2', 'other'], 74)
    card.fade('wall_near', 76)
    card.settle({(r, c) for r in (0, 1) for c in (0, 1, 2)}, 92)
    return card


def rock_card(k, start):
    card = Card(k, 2, 4, start)
    card.layer('rock2', 1, 0, 'images/game/rock2.png', size=96, share=0.95, z=1)
    card.layer('rock1', 1, 0, 'images/game/rock1.png', size=96, share=0.95, opacity=0)
    fill(card, {(0, 0): B, (0, 1): G, (0, 2): P, (0, 3): Y})
    names = match_on_row(card, 1, (1, 2, 3), R, (0, 3), B)
    card.vanish(names, 62)
    # One hit: two dots become one.
    card.fade('rock2', 66, 8)
    card.track('rock1', 'opacity', [(0, 0), (66, 0), (74, 255)])
    card.flash('dust', card.at(1, 0), 64, sx=0.7, sy=0.7)
    card.settle({(1, 1), (1, 2), (1, 3)}, 84)
    return card


def special_target_card(k, start):
    """A flame gem goes off and flies up off the card, toward the target bar."""
    card = Card(k, 2, 4, start)
    fill(card, {(0, 1): B, (0, 2): G, (0, 3): Y, (1, 3): G})
    card.piece('fl', 1, 1, flame(R), z=4)
    card.piece('m2', 1, 2, gem(R))
    card.piece('mover', 0, 0, gem(R), z=3)
    card.piece('other', 1, 0, gem(Y))
    card.swap('mover', (0, 0), 'other', (1, 0))
    card.vanish(['m2', 'mover'], 62)
    card.flash('blast', card.at(1, 1), 66, sx=2.2, sy=2.2,
               image='images/effect/flame_burst.png')
    card.vanish(['g_0_1', 'g_0_2', 'other'], 70)
    card.settle({(r, c) for r in (0, 1) for c in (0, 1, 2)}, 92)
    p = card.at(1, 1)
    card.track('fl', 'position', [(0, p), (66, p, 'quadIn'), (104, [p[0] + 80, 4 * CELL])])
    card.fade('fl', 96)
    return card


def tied_card(k, start):
    card = Card(k, 2, 4, start)
    fill(card, {(0, 0): B, (0, 1): G, (0, 2): Y, (1, 0): G})
    card.piece('m1', 1, 1, gem(R))
    card.piece('tiedgem', 1, 2, gem(R))
    card.piece('ropes', 1, 2, [('images/game/tie_ropes.png', 0.9)], z=3)
    card.piece('mover', 0, 3, gem(R), z=3)
    card.piece('other', 1, 3, gem(B))
    card.swap('mover', (0, 3), 'other', (1, 3))
    card.vanish(['m1', 'mover'], 62)
    # The tied gem stays where it is; its ropes come off.
    card.track('ropes', 'scale', [(0, [1, 1]), (62, [1, 1], 'sineIn'), (78, [1.6, 1.6])])
    card.fade('ropes', 62, 16)
    card.settle({(1, 1), (1, 3)}, 84, keep={(1, 2)})
    return card


def pocket_card(k, start):
    """A gem goes into the empty pocket; the moves stay as they were."""
    card = Card(k, 2, 4, start)
    card.layer('pocket', 1, 2, 'images/game/pocket.png', size=96)
    fill(card, {(0, 0): B, (0, 1): G, (0, 3): Y, (1, 0): G, (1, 1): B, (1, 3): Y})
    card.piece('mover', 0, 2, gem(R), z=3)
    p0, p1 = card.at(0, 2), card.at(1, 2)
    card.track('mover', 'position', [(0, p0), (30, p0, 'sineInOut'), (54, p1)])
    card.hand((0, 2), (1, 2), 30, 24)
    card.grid[(1, 2)] = card.grid.pop((0, 2))
    card.settle({(0, 2)}, 60)
    return card


def gold_card(k, start):
    """Two matches on the same row: ore turns to lead, then lead to gold."""
    card = Card(k, 2, 4, start, length=250)
    stages = ('gold_raw', 'gold_lead', 'gold_gold')
    for c in range(4):
        for i, image in enumerate(stages):
            card.layer('%s%d' % (image, c), 1, c, 'images/gold/%s.png' % image,
                       opacity=255 if i == 0 else 0)
    fill(card, {(0, 0): B, (0, 1): Y, (0, 2): Y, (1, 0): G})
    names = match_on_row(card, 1, (1, 2, 3), R, (0, 3), B)
    card.vanish(names, 62)

    def turn(old, new, at):
        for c in range(4):
            card.fade('%s%d' % (old, c), at + 3 * c)
            card.track('%s%d' % (new, c), 'opacity',
                       [(0, 0), (at + 3 * c, 0), (at + 14 + 3 * c, 255)])

    turn('gold_raw', 'gold_lead', 66)
    card.settle({(1, 1), (1, 2), (1, 3)}, 84, colours=(P, B, Y))
    # The yellow gem that dropped in at the top right lines up three more on the row.
    row = [card.grid[(1, 1)], card.grid[(1, 2)]]
    card.swap('new2', (0, 3), card.grid[(1, 3)], (1, 3), at=130)
    card.vanish(row + ['new2'], 162)
    turn('gold_lead', 'gold_gold', 166)
    card.settle({(1, 1), (1, 2), (1, 3)}, 190)
    return card


def butterfly_card(k, start):
    """The butterfly climbs a row with a move; the next move lines it up and catches it."""
    card = Card(k, 3, 4, start)
    card.above('exit', card.at(-0.3, 2), 'images/butterfly/exit.png', scale=[0.55, 0.55],
               z=1)
    fill(card, {(0, 0): B, (0, 1): Y, (0, 2): G, (1, 0): G, (2, 0): Y, (2, 1): B, (2, 3): G})
    card.piece('bfly', 2, 2, butterfly(R), z=4)
    card.piece('up', 1, 2, gem(P))
    card.piece('m1', 1, 1, gem(R))
    card.piece('mover', 0, 3, gem(R), z=3)
    card.piece('other', 1, 3, gem(B))
    # A move elsewhere, and the butterfly climbs over the gem above it.
    card.swap('g_2_0', (2, 0), 'g_2_1', (2, 1), at=20)
    a, b = card.at(2, 2), card.at(1, 2)
    card.track('bfly', 'position', [(0, a), (50, a, 'backOut'), (64, b)])
    card.track('up', 'position', [(0, b), (50, b, 'sineInOut'), (64, a)])
    card.grid[(1, 2)], card.grid[(2, 2)] = 'bfly', 'up'
    # The next move brings a red gem beside it: three in a row catch it.
    card.swap('mover', (0, 3), 'other', (1, 3), at=96)
    card.vanish(['m1', 'mover', 'bfly'], 128)
    card.settle({(1, 1), (1, 2), (1, 3)}, 148)
    return card


def conveyer_card(k, start):
    """After a move the belt carries its gems one cell along; the last comes round."""
    card = Card(k, 2, 4, start)
    for c in range(4):
        card.layer('belt%d' % c, 1, c, 'images/conveyer/belt_straight.png')
        card.inside.append(sprite('arrow%d' % c, card.at(1, c + 0.5), 'images/conveyer/arrow.png',
                                  z=1, scale=[0.6, 0.6]))
    fill(card, {(0, 0): B, (0, 1): G, (0, 2): Y, (0, 3): G})
    colours = (R, Y, P, B)
    for c, colour in enumerate(colours):
        card.piece('on%d' % c, 1, c, gem(colour))
    card.swap('g_0_1', (0, 1), 'g_0_2', (0, 2), at=24)
    go = 70
    for c in range(3):
        card.track('on%d' % c, 'position', [(0, card.at(1, c)), (go, card.at(1, c), 'sineInOut'),
                                           (go + 24, card.at(1, c + 1))])
    last = 'on3'
    card.track(last, 'position', [(0, card.at(1, 3)), (go, card.at(1, 3), 'sineIn'),
                                  (go + 12, card.at(1, 3.5), 'step'),
                                  (go + 13, card.at(1, -0.5), 'sineOut'),
                                  (go + 24, card.at(1, 0))])
    card.track(last, 'opacity', [(0, 255), (go, 255), (go + 12, 0, 'step'), (go + 13, 0),
                                 (go + 24, 255)])
    return card


def auto_card(k, start):
    """After a move the two blocks change places, with their gems."""
    card = Card(k, 3, 4, start)
    fill(card, {(2, 0): G, (2, 1): B, (2, 2): Y, (2, 3): P, (0, 1): G, (0, 2): P, (1, 1): Y,
                (1, 2): G})
    go = 70
    for side, col, dy in (('a', 0, 44), ('b', 3, -44)):
        other = 3 - col
        for r, colour in ((0, R if side == 'a' else B), (1, G if side == 'a' else P)):
            for part, parts in (('bg', [('images/board/autob_center.png', 0.77)]),
                                ('gem', gem(colour))):
                name = '%s_%s%d' % (side, part, r)
                card.piece(name, r, col, parts, z=1 if part == 'bg' else 2)
                a, b = card.at(r, col), card.at(r, other)
                mid = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + dy]
                card.track(name, 'position', [(0, a), (go, a, 'sineInOut'),
                                              (go + 18, mid, 'sineInOut'), (go + 36, b)])
    card.swap('g_2_1', (2, 1), 'g_2_2', (2, 2), at=24)
    return card


LESSONS = {
    'flame_star': lambda: lesson(flame_card, star_card),
    'hypercube': lambda: lesson(hypercube_card, darksphere_card),
    'combos': lambda: lesson(star_star_card, cube_flame_card),
    'sky': lambda: lesson(sky_card),
    'crystal': lambda: lesson(crystal_card),
    'wall': lambda: lesson(wall_card),
    'rock': lambda: lesson(rock_card),
    'special_target': lambda: lesson(special_target_card),
    'tied': lambda: lesson(tied_card),
    'pocket': lambda: lesson(pocket_card),
    'gold': lambda: lesson(gold_card),
    'butterfly': lambda: lesson(butterfly_card),
    'conveyer': lambda: lesson(conveyer_card),
    'auto': lambda: lesson(auto_card),
}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'assets')
    folder = os.path.join(assets, 'scene', 'lessons')
    os.makedirs(folder, exist_ok=True)
    for name, build in LESSONS.items():
        with open(os.path.join(folder, name + '.csb'), 'w', encoding='utf-8') as f:
            json.dump(build(), f, indent=1, ensure_ascii=False)
            f.write('\n')


if __name__ == '__main__':
    main()
