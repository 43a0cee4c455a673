"""The curriculum: which idea each of the 450 levels is about, and how hard it should be.

Every feature is introduced on its own (the first levels of its section use it alone, on
a kind board) and then mixed with the features met before it. After the automatic blocks
a long mixed stretch runs up to the blackholes at level 374; the last stretch mixes
everything. Every fifth level is a breather. The hand-made starter levels sit where their
feature is introduced; they keep their boards and get moves and stars from the balancing.
"""

import os

LEVELS = 450
GROUP = 15  # levels per group on the map

# Sections in order: (first level, feature). Each runs up to the next one's first level.
BASE_SECTIONS = [
    (1, 'colour'),
    (13, 'sky'),
    (25, 'crystal'),
    (37, 'wall'),
    (49, 'rock'),
    (61, 'special'),
    (71, 'tied'),
    (81, 'pocket'),
    (89, 'gold'),
    (97, 'butterfly'),
    (105, 'conveyer'),
    (115, 'cloud'),       # the first tutorial plays here: clouds
    (130, 'auto'),
    (145, 'mix'),
    (374, 'blackhole'),   # the second tutorial plays here: the blackhole
    (389, 'mix'),
]

# The later ideas of the mixed stretch: moss, relics and countdown gems, each opening a
# group of 15 on the map for ten levels of its own, then mixed in with the others. They
# wait behind a switch until the game plays them: `levelgen.py --new-ideas ...`, or
# GEMLORE_NEW_IDEAS=1 in the environment.
IDEA_SECTIONS = [
    (151, 'moss'), (161, 'mix'),
    (196, 'relic'), (206, 'mix'),
    (241, 'countdown'), (251, 'mix'),
]
IDEAS = ('moss', 'relic', 'countdown')

# Features that can be mixed into later levels, in the order they are introduced.
BASE_MIXABLE = ['sky', 'crystal', 'wall', 'rock', 'special', 'tied', 'pocket', 'gold', 'butterfly',
                'conveyer', 'cloud', 'auto', 'blackhole']

SECTIONS, MIXABLE = list(BASE_SECTIONS), list(BASE_MIXABLE)


def use_new_ideas(on):
    """Puts moss, relics and countdown gems into the curriculum (or takes them out)."""
    global SECTIONS, MIXABLE
    if on:
        SECTIONS = sorted(BASE_SECTIONS + IDEA_SECTIONS)
        MIXABLE = BASE_MIXABLE[:-1] + list(IDEAS) + BASE_MIXABLE[-1:]
    else:
        SECTIONS, MIXABLE = list(BASE_SECTIONS), list(BASE_MIXABLE)


def new_ideas():
    return 'moss' in MIXABLE


use_new_ideas(os.environ.get('GEMLORE_NEW_IDEAS', '') not in ('', '0'))

# Hand-made starter levels (by their number in the starter pack) and where they go.
STARTER_PLACES = {
    1: 1, 2: 2, 3: 3,
    15: 13, 16: 15,
    4: 25, 6: 28, 7: 31, 17: 33, 18: 35,
    8: 37, 9: 40,
    10: 49, 33: 50, 11: 52,
    5: 61, 31: 64,
    14: 71,
    13: 81,
    12: 89, 35: 93,
    19: 97, 20: 99, 34: 102,
    21: 105, 22: 107, 23: 109, 24: 112,
    25: 115, 26: 118,
    27: 130, 28: 133,
    32: 150,
    29: 374, 30: 377,
}
PLACED_STARTERS = {v: k for k, v in STARTER_PLACES.items()}


def section_of(n):
    first, feature = SECTIONS[0]
    for f, feat in SECTIONS:
        if f <= n:
            first, feature = f, feat
    return first, feature


def introduced_before(n):
    """Mixable features whose section starts at or before level n."""
    seen = []
    for f, feat in SECTIONS:
        if f <= n and feat in MIXABLE:
            seen.append(feat)
    return seen


def is_breather(n):
    return n % 5 == 0


def is_intro(n):
    first, _ = section_of(n)
    return n - first < 2


def is_first_of_idea(n):
    """The first level of a new idea (its lesson or tutorial plays there)."""
    return any(f == n and feat != 'mix' for f, feat in SECTIONS)


def target_win_rate(n):
    """Win rate the bot should reach on level n. It falls from about 90% early to about
    50% late; within each group of 15 levels on the map it falls a little further, and the
    first level of the next group eases off again, so a new group opens gently. Breathers
    (every fifth level) and the first two levels of a new idea are easier."""
    t = 0.88 - 0.38 * (n - 1) / (LEVELS - 1)
    k = (n - 1) % GROUP
    t += GROUP_SWING * (0.5 - k / (GROUP - 1))
    if is_breather(n):
        t += 0.08
    elif is_intro(n):
        t += 0.06
    t = min(0.95, t)
    if is_first_of_idea(n):
        t = max(t, INTRO_MAIN + BAND)  # its whole band at or above INTRO_MAIN
    return t


def aim(n):
    """The rate the balancer aims the main policy at: the wanted rate, but a breather a
    little above its neighbours' wanted rates (still inside its own band), so that it can
    be easier than both: at the end of a group the next level opens easier still."""
    t = target_win_rate(n)
    if not is_breather(n):
        return t
    near = [target_win_rate(k) for k in (n - 1, n + 1) if 1 <= k <= LEVELS]
    return max(t, min(band(n)[1] - 0.03, max(near) + 0.04))


def band(n):
    """The win rates of the main policy level n may have: its wanted rate, give or take
    BAND."""
    t = target_win_rate(n)
    return (t - BAND, min(1.0, t + BAND))


BAND = 0.08  # accepted distance of the measured win rate from the wanted one

# What the pack promises players other than the main policy (checked by the balancer and
# shown in the report): the novice's win rate moves by at most NOVICE_STEP between
# neighbours; a breather is easier than both its neighbours for the main policy and the
# novice; the first level of an idea is won at least INTRO_MAIN by the main policy and
# INTRO_NOVICE by the novice; before READABLE_FROM no "any gem" target asks for more than
# READABLE_ANY gems.
NOVICE_STEP = 0.25
INTRO_MAIN = 0.85
INTRO_NOVICE = 0.50
READABLE_FROM, READABLE_ANY = 30, 100
GROUP_SWING = 0.12  # how much harder the last level of a group is wanted than its first

# The moves a level may get: a player's budget, not the difficulty knob. Each level has a
# window of moves inside this range, and its difficulty comes from its targets.
MOVES_RANGE = (12, 40)
WINDOW = 4  # a level's moves lie within this many of its budget
# Features only special gems meet: special-gem targets, and walls, which only they break.
NEEDS_SPECIALS = ('special', 'wall')

HARD_TARGETS = ('wall', 'butterfly', 'special', 'rock', 'tied', 'cloud', 'auto',
                'blackhole', 'relic')


def moves_window(n, features):
    """(fewest, most) moves level n may get: its budget grows from 18 to 28 over the
    pack, two more for features that take several moves to work through, and stays a
    little inside the generator's range at both ends. A hand-made level keeps its board,
    so moves are its main lever: its window is the whole range, 13 to 39."""
    if n <= 5:
        return (20, 28)  # first steps: room to play
    budget = 18 + round(10 * (n - 1) / (LEVELS - 1))
    if any(f in HARD_TARGETS for f in features):
        budget += 2
    lo, hi = MOVES_RANGE
    if n in PLACED_STARTERS:
        return (lo + 1, hi - 1)
    return (max(lo + 1, budget - WINDOW), min(hi - 1, budget + WINDOW))


def colours_for(n, rnd):
    """Number of colours: four early, mostly five in the middle, six showing up later."""
    if n <= 24:
        return 4
    if is_breather(n):
        return 4 if n < 200 else rnd.choice([4, 5])
    if n <= 60:
        return rnd.choice([4, 5])
    if n <= 200:
        return rnd.choice([4, 5, 5, 5, 6])
    return rnd.choice([5, 5, 6, 6])


def plan(n, rnd):
    """What level n is about: (section feature, list of features on the board)."""
    first, feature = section_of(n)
    k = n - first
    if feature == 'colour':
        return feature, []
    if feature == 'mix':
        pool = introduced_before(n)
        recent = recent_idea(n)
        if is_breather(n):
            # A breather rests every player, so it asks for nothing that only special gems
            # can do: a player who does not make them would meet a wall there. The draw is
            # kept where it fell elsewhere, so only those breathers change.
            f = rnd.choice(pool)
            if f in NEEDS_SPECIALS:
                f = rnd.choice([g for g in pool if g not in NEEDS_SPECIALS])
            return feature, [f]
        # Recent ideas come back more often than old ones.
        weights = [2 + i // 2 for i in range(len(pool))]
        chosen = []
        if recent and rnd.random() < 0.5:
            chosen.append(recent)  # a later idea comes back often in the levels after its own
        want = 2 if rnd.random() < 0.75 else 3
        while len(chosen) < want:
            f = rnd.choices(pool, weights)[0]
            if f not in chosen and compatible(chosen + [f]):
                chosen.append(f)
        return feature, chosen
    if k < 3 or is_breather(n):
        return feature, [feature]
    earlier = [f for f in introduced_before(n) if f != feature]
    other = [f for f in earlier if compatible([feature, f])]
    if not other:
        return feature, [feature]
    return feature, [feature, rnd.choice(other)]


def recent_idea(n):
    """The later idea whose own section ended within the last thirty levels before n."""
    out = None
    for (f, feat), (g, _) in zip(SECTIONS, SECTIONS[1:]):
        if feat in IDEAS and g <= n < g + 30:
            out = feat
    return out


# Pairs that share a board badly. Gold covers every free cell (butterflies hatch under it,
# moss has nowhere to spread); relics need the bottom row for their exits and a way down
# (pockets sit there, butterflies hatch there, blocks and belts carry pieces sideways);
# countdown gems and butterflies would make two ways to lose at once.
CLASHES = {('gold', 'butterfly'), ('gold', 'moss'), ('relic', 'pocket'), ('relic', 'butterfly'),
           ('relic', 'cloud'), ('relic', 'auto'), ('relic', 'blackhole'), ('relic', 'conveyer'),
           ('countdown', 'butterfly')}


def compatible(features):
    """Features that can share a board: at most one kind of block, and no pair of CLASHES."""
    blocks = [f for f in features if f in ('cloud', 'auto', 'blackhole')]
    if len(blocks) > 1:
        return False
    return not any((a, b) in CLASHES or (b, a) in CLASHES for a in features for b in features)
