#!/usr/bin/env python3
"""Writes the dialogs' layout files (assets/scene/*.csb, the JSON layout format).

Every dialog is a full-screen tree (720 x 1280) built from the game's UI art: a cream panel
with a red title ribbon, coloured buttons, target slots and icons. The names of the
children, the timeline animations and the texts are the ones the dialogs' code looks up;
captions carry a "textKey" so the text tables can translate them. A translation may be longer
than the English: every one-line text has a "maxWidth" (the room it has; a longer text is
drawn smaller), texts in a box shrink to fit it, and the samples the game replaces (level
captions, counters) carry their key with "textNumber" or "textSample" so that a layout drawn
alone reads in the chosen language too.

    python3 tools/layouts/make_dialog_layouts.py [assets folder]
"""
import json
import os
import sys

W, H = 720, 1280
CX, CY = W // 2, H // 2
FONT = "fonts/DejaVuSans-Bold.ttf"
BROWN = [112, 62, 24]
WHITE = [255, 255, 255]
DARK = [70, 40, 20]

UI = "images/ui/"
PANEL = UI + "dlg/dlg_bg.png"
INNER = UI + "dlg/dlg_inner.png"
RIBBON = UI + "dlg/dlg_title.png"
CLOSE = UI + "common/btn_close.png"
GREY = UI + "common/btn_grey.png"


def node(kind, name="", pos=None, **keys):
    n = {"type": kind}
    if name:
        n["name"] = name
    if pos is not None:
        n["position"] = list(pos)
    for key, value in keys.items():
        if value is not None:
            n[key] = value
    return n


# The room a one-line text has in a dialog unless said otherwise: the panel's inside.
PANEL_TEXT_WIDTH = 560


def text(name, pos, value, size=30, color=None, key=None, area=None, align="center",
         outline=None, max_width=None, number=None, sample=False, **more):
    """A label; `number` fills the key's "%d" (and picks its plural form), `sample` marks a
    text the game replaces (both are drawn from the key in the chosen language)."""
    t = node("Text", name, pos, text=value, font=FONT, fontSize=size, align=align,
             valign="center", color=color or BROWN, **more)
    if key:
        t["textKey"] = key
        if number is not None:
            t["textNumber"] = number
        elif sample:
            t["textSample"] = True
    if area:
        t["areaSize"] = list(area)
    else:
        t["maxWidth"] = max_width or PANEL_TEXT_WIDTH
    if outline:
        t["outline"] = {"color": outline, "size": 2}
    return t


def sprite(name, pos, image, **more):
    return node("Sprite", name, pos, image=image, **more)


def button(name, pos, image, title=None, key=None, size=34, children=None, sample=False,
           **more):
    disabled = more.pop("disabled", GREY)
    b = node("Button", name, pos, normal=image, disabled=disabled, **more)
    if title is not None:
        b.update(title=title, titleFont=FONT, titleSize=size, titleColor=WHITE)
        if key:
            b["titleKey"] = key
            if sample:
                b["textSample"] = True
    if children:
        b["children"] = children
    return b


def panel(width, height, y=CY, name="panel"):
    """The cream panel centred on the screen (scale-9 so its rounded border stays sharp)."""
    return node("ImageView", name, (CX, y), image=PANEL, scale9=[40, 40, 40, 40],
                size=[width, height])


def inner(pos, size, name="inner"):
    return node("ImageView", name, pos, image=INNER, scale9=[30, 30, 30, 30], size=list(size))


def ribbon(y, caption_name, caption, key=None, size=40, number=None):
    # The ribbon is 480 wide; its folded ends take 60 on each side.
    return [sprite("ribbon", (CX, y), RIBBON),
            text(caption_name, (CX, y + 6), caption, size=size, color=WHITE, key=key,
                 outline=[120, 20, 30], max_width=360, number=number)]


def level_ribbon(y):
    """The ribbon with the level's caption; the dialogs write the level's number into it."""
    return ribbon(y, "lbl_level", "Level 1", "level_caption", number=1)


def close_button(x, y):
    return button("btn_close", (x, y), CLOSE)


def target_slots(y, with_counts, xs=(CX, CX - 90, CX + 90)):
    slots = []
    for i, x in enumerate(xs):
        children = [sprite("slot_bg", (65, 65), UI + "dlg/target_slot.png"),
                    sprite("img_icon", (65, 70), UI + "icons/objectiveIcon_ClearGems.png")]
        if with_counts:
            children.append(text("lbl_count", (65, 14), "0/0", size=26, color=WHITE,
                                 outline=DARK, max_width=124))
        slots.append(node("Node", "target%d" % i, (x, y), size=[130, 130], anchor=[0.5, 0.5],
                          visible=False, children=children))
    return slots


def root(children, timeline=None):
    doc = {"format": "gemlore-layout", "version": 1,
           "root": node("Node", "root", size=[W, H], children=children)}
    if timeline:
        doc["timeline"] = timeline
    return doc


def promotion_table(y):
    """Four placeholder frames; the result dialogs put promoted apps' buttons under them."""
    frames = [node("ImageView", "frame%d" % i, (90 + 180 * i, 70), image=INNER,
                   scale9=[30, 30, 30, 30], size=[150, 150], opacity=110) for i in range(4)]
    caption = text("lbl_more", (CX, 165), "More Games", size=26, color=WHITE,
                   key="dlg_more_games", outline=DARK, max_width=680)
    return node("Node", "image_bp_table", (0, y), size=[W, 140], visible=False,
                children=frames + [caption])


# ---- level start and results -----------------------------------------------------------

def level_start():
    stars = [sprite("star%d" % i, (CX + (i - 2) * 120, 880 + (20 if i == 2 else 0)),
                    UI + "dlg/starEmpty.png") for i in (1, 2, 3)]
    return root([panel(600, 720, 650)] + level_ribbon(1010) + stars + [
        text("lbl_targets", (CX, 770), "Targets", size=34, key="dlg_targets"),
        inner((CX, 640), (460, 190)),
    ] + target_slots(640, True) + [
        button("btn_play", (CX, 420), UI + "common/btn_green.png", "Play", "dlg_play", 40),
        close_button(630, 980),
    ])


def level_retry():
    return root([panel(600, 720, 650)] + level_ribbon(1010) + [
        sprite("icon", (CX, 850), UI + "icons/icon_heart.png", scale=[1.3, 1.3]),
        text("lbl_slogan", (CX, 720), "Don't give up!", size=42, key="dlg_retry_slogan"),
        text("lbl_content", (CX, 610), "You did not reach the targets.\nTry the level again!",
             size=28, key="dlg_retry_content", area=[520, 120]),
        button("btn_retry", (CX, 420), UI + "common/btn_orange.png", "Retry", "dlg_retry", 40),
        close_button(630, 980),
        promotion_table(140),
    ])


def level_success():
    stars = []
    for i in (1, 2, 3):
        pos = (CX + (i - 2) * 130, 850 + (25 if i == 2 else 0))
        stars.append(sprite("star_bg%d" % i, pos, UI + "dlg/starEmpty.png"))
        stars.append(sprite("star%d" % i, pos, UI + "dlg/starFilled.png", scale=[0, 0]))
    # One animation per star count: the stars earned pop in one after another.
    animations, tracks = [], {i: [] for i in (1, 2, 3)}
    start = 0
    for count in (1, 2, 3):
        end = start + 14 * count + 24
        animations.append({"name": "star%d" % count, "start": start, "end": end})
        for i in (1, 2, 3):
            keys = tracks[i]
            if i <= count:
                begin = start + 1 + 14 * (i - 1)
                keys.append({"frame": start, "value": [0, 0], "ease": "step"})
                keys.append({"frame": begin, "value": [0, 0], "ease": "backOut"})
                keys.append({"frame": begin + 18, "value": [1, 1], "ease": "step"})
                keys.append({"frame": end, "value": [1, 1], "ease": "step"})
            else:
                keys.append({"frame": start, "value": [0, 0], "ease": "step"})
                keys.append({"frame": end, "value": [0, 0], "ease": "step"})
        start = end + 1
    timeline = {"fps": 60, "duration": start - 1, "animations": animations,
                "tracks": [{"node": "star%d" % i, "property": "scale", "frames": tracks[i]}
                           for i in (1, 2, 3)]}
    return root([panel(600, 760, 640)] + level_ribbon(1020) + stars + [
        text("lbl_slogan", (CX, 730), "Well done!", size=44, key="dlg_success_slogan"),
        text("lbl_score_caption", (CX, 660), "Score", size=28, key="dlg_score"),
        text("lbl_score", (CX, 610), "0", size=46, color=[200, 90, 20]),
        button("btn_retry", (CX - 140, 420), UI + "common/btn_orange.png", "Retry", "dlg_retry",
               34, scale=[0.9, 0.9]),
        button("btn_continue", (CX + 140, 420), UI + "common/btn_green.png", "Next",
               "dlg_continue", 34, scale=[0.9, 0.9]),
        close_button(630, 990),
        promotion_table(120),
    ], timeline)


# ---- shop --------------------------------------------------------------------------------

def cost_button(pos, caption="0", with_coin=True, image="btn_green.png", scale=0.8,
                cost_key=None):
    # Beside the coin the text has the button's right part; without one, all but its ends.
    children = [text("cost", (140 if with_coin else 120, 52), caption, size=36, color=WHITE,
                     outline=DARK, max_width=150 if with_coin else 190, **(cost_key or {}))]
    if with_coin:
        children.append(sprite("coin", (60, 52), UI + "level/coin.png", scale=[0.7, 0.7]))
    return button("button", pos, UI + "common/" + image, scale=[scale, scale], children=children)


def shop_item(name, pos, icon, caption, key=None, coin_label=False, number=None, cost=None):
    children = [node("ImageView", "slot", (100, 110), image=UI + "dlg/item_slot.png"),
                sprite("icon", (100, 160), icon, color=[150, 90, 40] if "video" in icon else None)]
    label_pos = (100, 80)
    if coin_label:
        children.append(sprite("coin", (60, 80), UI + "level/coin.png", scale=[0.6, 0.6]))
        label_pos = (115, 80)
    label = text("label", label_pos, caption, size=24 if not coin_label else 34, key=key,
                 color=DARK, number=number, max_width=190)
    children.append(label)
    children.append(cost_button((100, -10), with_coin=not coin_label,
                                image="btn_blue.png" if coin_label else "btn_green.png",
                                scale=0.75, **(cost or {})))
    return node("Node", name, pos, size=[200, 220], anchor=[0.5, 0.5], children=children)


def shop():
    tabs = []
    tab_icons = [UI + "icons/icon_heart.png", UI + "level/coin.png",
                 UI + "icons/boostIconHammer.png"]
    tab_texts = [("Hearts", "shop_tab_hearts"), ("Coins", "shop_tab_coins"),
                 ("Boosters", "shop_tab_boosters")]
    for i in range(3):
        x = 150 + 210 * i
        tabs.append(node("Node", "tab%d" % (i + 1), (x, 980), size=[200, 80], anchor=[0.5, 0.5],
                         children=[
                             button("button", (100, 40), UI + "dlg/dlg_tab_on.png"),
                             sprite("icon", (45, 44), tab_icons[i], scale=[0.45, 0.45]),
                             text("caption", (120, 42), tab_texts[i][0], size=24, color=WHITE,
                                  key=tab_texts[i][1], outline=DARK, max_width=150),
                         ]))
    hearts = [shop_item("item%d" % k, (150 + 210 * (k - 1), 560),
                        UI + "icons/icon_infinite.png",
                        "Infinite Hearts\nfor %d hour%s" % (k, "" if k == 1 else "s"),
                        key="shop_infinite_hours", number=k)
              for k in (1, 2, 3)]
    # The shop writes "Get" or the time until the next advert into the cost.
    get = {"caption": "Get", "cost_key": {"key": "shop_get", "sample": True}}
    ads = [shop_item("item1", (255, 560), UI + "icons/icon_video.png", "50", coin_label=True,
                     cost=get),
           shop_item("item2", (465, 560), UI + "icons/icon_gift.png", "10", coin_label=True,
                     cost=get)]
    booster_names = [("Hammer x3", "shop_hammer"), ("Scrambler x3", "shop_scrambler"),
                     ("Flame x3", "shop_flame"), ("Hyper x3", "shop_hyper"),
                     ("Glove x3", "shop_glove")]
    booster_icons = ["Hammer", "Scrambler", "Flame", "Hyper", "Glove"]
    boosters = []
    for k in range(5):
        x = 150 + 210 * k if k < 3 else 255 + 210 * (k - 3)
        y = 700 if k < 3 else 400
        item = shop_item("item%d" % (k + 1), (x, y),
                         UI + "icons/boostIcon%s.png" % booster_icons[k], booster_names[k][0],
                         key=booster_names[k][1])
        item["scale"] = [0.95, 0.95]
        boosters.append(item)
    views = [
        node("Node", "view1", (0, 0), size=[W, H], children=[
            text("hint", (CX, 760), "Play without waiting for lives!", size=28,
                 key="shop_hearts_hint")] + hearts),
        node("Node", "view2", (0, 0), size=[W, H], visible=False, children=[
            text("hint", (CX, 760), "Watch an advert for free coins!", size=28,
                 key="shop_coins_hint", area=[580, 110]),
            # In the advert items' place while the host has none to offer.
            node("Node", "no_ads", (0, 0), visible=False, children=[
                sprite("icon", (CX, 580), UI + "icons/icon_gift.png", scale=[1.3, 1.3])]),
        ] + ads),
        node("Node", "view3", (0, 0), size=[W, H], visible=False, children=boosters),
    ]
    return root([
        node("ImageView", "bg", (CX, 640), image=PANEL, scale9=[40, 40, 40, 40],
             size=[680, 860]),
    ] + tabs + [
        node("ImageView", "panel", (CX, 600), image=INNER, scale9=[30, 30, 30, 30],
             size=[640, 720]),
    ] + views + ribbon(1140, "lbl_title", "Shop", "shop_title") + [
        close_button(655, 1110),
        # Shown for a moment when a purchase lacks coins.
        text("lbl_notice", (CX, 870), "Not enough coins!", size=34, color=[210, 40, 40],
             key="shop_no_coins", visible=False),
    ])


# ---- daily bonus ---------------------------------------------------------------------

def daily_bonus_dlg():
    places = []
    for d in range(1, 8):
        if d <= 4:
            pos = (135 + 150 * (d - 1), 800)
        else:
            pos = (210 + 150 * (d - 5), 600)
        places.append(node("Node", str(d), pos))
    return root([panel(660, 860, 660)] + ribbon(1080, "lbl_title", "Daily Bonus",
                                               "daily_title") + [
        text("lbl_hint", (CX, 965), "Come back every day for bigger rewards!", size=24,
             key="daily_hint", area=[600, 60]),
    ] + places + [
        text("lbl_next", (CX, 470), "Next bonus in", size=26, key="daily_next"),
        text("time", (CX, 430), "00:00:00", size=34, color=[200, 90, 20]),
        button("btnClaim", (CX, 330), UI + "common/btn_green.png", "Claim", "daily_claim", 40),
        close_button(650, 1060),
    ])


def daily_bonus_group():
    # Drawn around the tile's centre: the dialog puts the tile where its placeholder stands.
    return {"format": "gemlore-layout", "version": 1, "root": node(
        "Node", "root", children=[
            sprite("dayLblBack", (0, 0), UI + "level/UI_stage block in hole.png"),
            text("dayCaption", (-20, 62), "Day", size=20, key="daily_day", color=WHITE,
                 outline=DARK, max_width=130),
            text("dayLbl", (28, 62), "1", size=24, color=WHITE, outline=DARK),
            node("Node", "bonusItem1", (-34, 0)),
            node("Node", "bonusItem2", (34, 0)),
            sprite("tick", (48, -52), UI + "icons/icon_tick.png", scale=[0.6, 0.6]),
            text("lblTomorrow", (0, -68), "Tomorrow", size=20, key="daily_tomorrow",
                 color=[255, 240, 120], outline=DARK, max_width=130),
        ])}


def daily_bonus_node():
    # The dialog scales the icon to 0.4; the box doubles it so icons read at the design size.
    return {"format": "gemlore-layout", "version": 1, "root": node(
        "Node", "root", children=[
            node("Node", "icon_box", (0, 10), scale=[1.6, 1.6], children=[
                sprite("centerSprite", (0, 0), UI + "level/coin.png")]),
            text("count", (0, -40), "x 1", size=22, color=WHITE, outline=DARK, max_width=70),
        ])}


# ---- settings, rate, share, tutorials ----------------------------------------------------

def slider(name, pos, percent=100):
    return node("Slider", name, pos, bar=UI + "common/slider_bar.png",
                progressBar=UI + "common/slider_progress.png", ball=UI + "common/slider_ball.png",
                percent=percent, scale=[0.9, 0.9])


def sliders(y_sound, y_music):
    return [
        sprite("icon_sound", (150, y_sound), UI + "icons/icon_sound.png", scale=[0.6, 0.6],
               color=[150, 90, 40]),
        slider("slider_sound", (400, y_sound)),
        sprite("icon_music", (150, y_music), UI + "icons/icon_music.png", scale=[0.6, 0.6],
               color=[150, 90, 40]),
        slider("slider_music", (400, y_music)),
    ]


def row(name, height, children, y=0):
    """One row of a dialog's column: children placed from the row's bottom edge (at `y`)."""
    return node("Node", name, (0, y), size=[W, height], children=children)


def toggle(name, caption, key, height=90):
    """A check box with its caption on the left of a row."""
    return row("row_" + name, height, [
        node("CheckBox", "cb_" + name, (170, height // 2),
             background=UI + "common/checkbox_bg.png", cross=UI + "common/checkbox_tick.png",
             selected=False, scale=[0.9, 0.9]),
        text("lbl_" + name, (216, height // 2), caption, size=28, key=key, align="left",
             anchor=[0, 0.5]),
    ])


def settings():
    """A column of rows under the title: the dialog hides the rows that do not apply (full
    screen without a window, privacy without a consent service or a policy page) and stacks
    the rest, fitting the panel round them."""
    sound = row("row_sound", 260, [
        text("lbl_sound", (CX, 220), "Sound and music", size=28, key="settings_sound"),
    ] + sliders(140, 45))
    rows = [
        sound,
        toggle("fullscreen", "Full screen", "settings_fullscreen"),
        toggle("hint", "Hint after 3 seconds", "settings_hint"),
        # The language is named in itself; a press takes the next one the game has.
        row("row_language", 110, [
            text("lbl_language", (210, 55), "Language", size=28, key="settings_language",
                 max_width=220),
            button("btn_language", (470, 55), UI + "common/btn_orange.png", "English",
                   "language.name", 30, sample=True, scale=[0.9, 0.9]),
        ]),
        row("row_exit", 120, [button("btn_exit", (CX, 60), UI + "common/btn_red.png",
                                     "Exit game", "settings_exit", 32)]),
        row("row_gdpr", 120, [button("btn_gdpr", (CX, 60), UI + "common/btn_blue.png",
                                     "Privacy settings", "settings_gdpr", 26)]),
        row("row_ppweb", 120, [button("btn_ppweb", (CX, 60), UI + "common/btn_purple.png",
                                      "Privacy policy", "settings_policy", 26)]),
    ]
    # As the dialog stacks them with every row shown (SettingsDialog's kTopRoom and
    # kBottomRoom), so the file drawn alone (--render-layout) looks as the full dialog does.
    top_room, bottom_room = 90, 40
    height = top_room + sum(r["size"][1] for r in rows) + bottom_room
    top = CY + height // 2
    y = top - top_room
    for r in rows:
        y -= r["size"][1]
        r["position"] = [0, y]
    column = node("Node", "column", (0, 0), size=[W, H], children=rows)
    header = node("Node", "header", (0, top), children=ribbon(-10, "lbl_title", "Settings",
                                                              "settings_title") + [
        close_button(640, -30),
    ])
    return root([panel(620, height, CY), column, header])


def rate():
    stars = [sprite("star%d" % i, (CX + (i - 3) * 95, 740), UI + "dlg/starFilled.png",
                    scale=[0.7, 0.7]) for i in range(1, 6)]
    tracks = []
    for i in range(1, 6):
        begin = 6 * (i - 1)
        tracks.append({"node": "star%d" % i, "property": "scale", "frames": [
            {"frame": 0, "value": [0, 0], "ease": "step"},
            {"frame": begin, "value": [0, 0], "ease": "backOut"},
            {"frame": begin + 16, "value": [0.7, 0.7]}]})
    return root([panel(600, 560, 680)] + ribbon(950, "lbl_title", "Rate Gemlore", "rate_title",
                                               36) + [
        text("lbl_text", (CX, 850), "Enjoying the game?\nGive it five stars!", size=30,
             key="rate_text", area=[520, 90]),
    ] + stars + [
        button("btn_rate", (CX, 560), UI + "common/btn_green.png", "Rate", "rate_ok", 40),
        button("btn_close", (630, 930), CLOSE),
    ], {"fps": 60, "duration": 50, "animations": [{"name": "show", "start": 0, "end": 50}],
        "tracks": tracks})


def share():
    return root([panel(600, 600, 660)] + ribbon(970, "lbl_title", "Share", "share_title") + [
        sprite("icon", (CX, 800), UI + "icons/icon_share.png", scale=[1.3, 1.3]),
        text("lbl_text", (CX, 660), "Tell your friends\nabout Gemlore!", size=30,
             key="share_text", area=[520, 90]),
        button("btn_share", (CX, 520), UI + "common/btn_blue.png", "Share", "share_ok", 40),
        button("btn_close", (630, 940), CLOSE),
    ], {"fps": 60, "duration": 60, "animations": [{"name": "show", "start": 0, "end": 60}],
        "tracks": [{"node": "icon", "property": "scale", "frames": [
            {"frame": 0, "value": [0.2, 0.2], "ease": "elasticOut"},
            {"frame": 50, "value": [1.3, 1.3]}]}]})


def tutorial_box(y, caption, size=34, key=None, sample=False):
    return [
        node("ImageView", "bubble", (CX, y), image=PANEL, scale9=[40, 40, 40, 40],
             size=[620, 250]),
        text("lbl_text", (CX, y + 10), caption, size=size, area=[580, 210], key=key,
             sample=sample),
        text("lbl_tap", (CX, y - 150), "Tap to continue", size=26, color=WHITE,
             key="tutorial_tap", outline=DARK),
    ]


def tutorial():
    # The dialog writes each step's text.
    return root(tutorial_box(330, "That CLOUD is so\nfluffy and floaty!", key="tutorial_cloud1",
                             sample=True) + [
        sprite("hand", (470, 560), UI + "common/hand.png", rotation=-20),
    ], {"fps": 60, "duration": 60, "animations": [{"name": "hand", "start": 0, "end": 60}],
        "tracks": [{"node": "hand", "property": "position", "frames": [
            {"frame": 0, "value": [470, 560], "ease": "sineInOut"},
            {"frame": 30, "value": [490, 590], "ease": "sineInOut"},
            {"frame": 60, "value": [470, 560]}]}]})


def tutorial_blackhole():
    """Level 374 brings the blackhole: every few turns it swallows the gems of its block.

    A block of three cells, the blackhole in the first; its counter runs 3, 2, 1, then the
    two gems slide into the hole, shrink and vanish; the cells refill and it starts again.
    """
    cell = 100
    x0, y0 = CX - cell, 820
    cells = [node("ImageView", "cell%d" % i, (x0 + cell * i, y0), image=UI + "dlg/item_slot.png",
                  size=[cell - 6, cell - 6], scale9=[20, 20, 20, 20]) for i in range(3)]
    hole = node("Node", "hole", (x0, y0), children=[
        sprite("swirl", (0, 0), "images/game/blackhole_swirl.png", scale=[1.1, 1.1]),
        sprite("body", (0, 0), "images/game/blackhole.png"),
    ])
    gems = [sprite("gem%d" % i, (x0 + cell * i, y0), "images/game/PrimaryGems_%d.png" % g,
                   scale=[0.9, 0.9]) for i, g in ((1, 2), (2, 4))]
    # Frames: 0-89 counting down (the counter changes every 30 frames), 90-130 swallowing,
    # 131-170 refill.
    tracks = [
        {"node": "hole/swirl", "property": "rotation", "frames": [
            {"frame": 0, "value": 0}, {"frame": 170, "value": 720}]},
        {"node": "hole/body", "property": "scale", "frames": [
            {"frame": 0, "value": [1, 1]}, {"frame": 90, "value": [1, 1], "ease": "sineInOut"},
            {"frame": 110, "value": [1.25, 1.25], "ease": "sineInOut"},
            {"frame": 130, "value": [1, 1]}, {"frame": 170, "value": [1, 1]}]},
    ]
    for i, g in ((1, 2), (2, 4)):
        start = [x0 + cell * i, y0]
        tracks.append({"node": "gem%d" % i, "property": "position", "frames": [
            {"frame": 0, "value": start}, {"frame": 90, "value": start, "ease": "quadIn"},
            {"frame": 122, "value": [x0, y0], "ease": "step"},
            {"frame": 131, "value": [start[0], start[1] + 90], "ease": "bounceOut"},
            {"frame": 160, "value": start}]})
        tracks.append({"node": "gem%d" % i, "property": "scale", "frames": [
            {"frame": 0, "value": [0.9, 0.9]}, {"frame": 90, "value": [0.9, 0.9], "ease": "quadIn"},
            {"frame": 122, "value": [0.1, 0.1], "ease": "step"},
            {"frame": 131, "value": [0.9, 0.9]}]})
        tracks.append({"node": "gem%d" % i, "property": "opacity", "frames": [
            {"frame": 0, "value": 255}, {"frame": 100, "value": 255},
            {"frame": 122, "value": 0, "ease": "step"},
            {"frame": 131, "value": 0}, {"frame": 140, "value": 255}]})
    # The counter's digits: one text per value, shown in turn (3, 2, 1, then none while
    # the hole swallows, 3 again once the block has refilled).
    counters = []
    shown = {"3": [(0, True), (30, False), (131, True)], "2": [(0, False), (30, True), (60, False)],
             "1": [(0, False), (60, True), (90, False)]}
    for value, frames in shown.items():
        counters.append(text("count" + value, (x0, y0 - 2), value, size=34, color=WHITE,
                             outline=DARK, visible=frames[0][1], max_width=90))
        tracks.append({"node": "count" + value, "property": "visible",
                       "frames": [{"frame": f, "value": v} for f, v in frames]})
    return root(tutorial_box(330, "Watch the BLACKHOLE!\nEvery few turns it swallows\n"
                             "the gems of its block.", 30, key="tutorial_blackhole") + [
        node("ImageView", "board", (CX, y0), image=INNER, scale9=[30, 30, 30, 30],
             size=[360, 160]),
    ] + cells + [hole] + gems + counters, {
        "fps": 60, "duration": 170,
        "animations": [{"name": "animation0", "start": 0, "end": 170}], "tracks": tracks})


# ---- in-level dialogs ------------------------------------------------------------------

def game_pause():
    return root([panel(620, 860, 640)] + level_ribbon(1060) + [
        text("lbl_paused", (CX, 960), "Paused", size=34, key="pause_title"),
        inner((CX, 830), (460, 190)),
    ] + target_slots(830, True) + sliders(670, 580) + [
        button("btn_resume", (CX, 440), UI + "common/btn_green.png", "Resume", "pause_resume",
               38),
        button("btn_quit", (CX, 310), UI + "common/btn_red.png", "Quit", "pause_quit", 38),
        close_button(640, 1040),
    ])


def level_quit():
    return root([panel(600, 560, 660)] + ribbon(930, "lbl_title", "Quit level?",
                                               "quit_title") + [
        sprite("icon", (CX, 790), UI + "icons/icon_heart.png"),
        text("lbl_text", (CX, 660), "You will lose a life\nif you quit now.", size=30,
             key="quit_text", area=[520, 100]),
        button("btn_quit", (CX, 500), UI + "common/btn_red.png", "Quit", "quit_ok", 40),
        close_button(630, 910),
    ])


def out_of_moves():
    no_move = node("Node", "no_move", (0, 0), size=[W, H], children=[
        text("lbl_content", (CX, 880), "Play on with 5 more moves!", size=30,
             key="oom_no_move", area=[540, 80]),
        inner((CX, 740), (460, 190)),
    ] + target_slots(740, True))
    escaped = node("Node", "butterfly_escaped", (0, 0), size=[W, H], visible=False, children=[
        sprite("icon", (CX, 760), UI + "icons/objectiveIcon_Butterfly.png", scale=[1.5, 1.5]),
        text("lbl_content", (CX, 880), "A butterfly escaped!\nPlay on with 5 more moves?",
             size=30, key="oom_butterfly", area=[540, 90]),
    ])
    ran_out = node("Node", "countdown_ran_out", (0, 0), size=[W, H], visible=False, children=[
        sprite("icon", (CX, 740), UI + "icons/icon_countdown.png", scale=[1.6, 1.6]),
        text("lbl_content", (CX, 880), "A countdown gem reached zero!\nPlay on with 5 more moves?",
             size=30, key="oom_countdown", area=[540, 90]),
    ])
    buy = button("btn_continue_1", (CX - 140, 500), UI + "common/btn_green.png", children=[
        sprite("coin", (60, 52), UI + "level/coin.png", scale=[0.7, 0.7]),
        text("lbl_coin", (112, 52), "50", size=34, color=WHITE, outline=DARK, max_width=70),
        text("lbl_moves", (185, 52), "+5", size=34, color=[255, 240, 120], outline=DARK,
             max_width=70),
    ])
    video = button("btn_continue_2", (CX + 140, 500), UI + "common/btn_blue.png", children=[
        sprite("icon", (60, 52), UI + "icons/icon_video.png", scale=[0.6, 0.6]),
        text("lbl_free", (150, 52), "Free +5", size=30, color=WHITE, key="oom_free",
             outline=DARK, max_width=150),
    ])
    return root([
        node("Node", "top_bar", (CX, 1220), children=[
            node("ImageView", "bar", (0, 0), image=UI + "level/header_slot.png",
                 size=[240, 64], scale9=[20, 20, 20, 20]),
            sprite("coin", (-80, 0), UI + "level/coin.png", scale=[0.8, 0.8]),
            text("lbl_coin", (25, 0), "0", size=32, color=WHITE, outline=DARK, max_width=150),
        ]),
        panel(620, 740, 680),
    ] + ribbon(1030, "lbl_title", "Out of moves!", "oom_title") + [
        no_move, escaped, ran_out, buy, video,
        button("btn_close", (635, 1010), CLOSE),
    ])


# ---- map navigation ----------------------------------------------------------------------

def map_dlg():
    return root([
        node("Panel", "strip", (CX - 245, 0), size=[490, H], background=[40, 70, 110],
             backgroundOpacity=230),
        node("ScrollView", "scroll", (CX - 225, 0), size=[450, H], direction="vertical",
             innerSize=[450, H], bounce=True),
        button("btn_close", (650, 1210), CLOSE),
    ])


def map_nav_node():
    return {"format": "gemlore-layout", "version": 1, "root": node(
        "Node", "root", children=[
            button("btn_mapnav", (360, 0), "images/mapnav/BC_landmark_symbol_1.png",
                   scale=[0.8, 0.8], disabled=None),
            node("Node", "label_star", (360, -72), children=[
                node("ImageView", "plate", (0, 0), image=UI + "level/header_slot.png",
                     size=[150, 40], scale9=[20, 20, 20, 20]),
                sprite("star", (-52, 0), UI + "level/level_star.png", scale=[0.8, 0.8]),
                text("lbl_starnumber", (14, 0), "0 / 45", size=22, color=WHITE,
                     outline=DARK, max_width=110),
            ]),
        ])}


LAYOUTS = {
    "LevelStartDlg.csb": level_start,
    "LevelRetryDlg.csb": level_retry,
    "LevelSuccessDlg.csb": level_success,
    "ShopDlg.csb": shop,
    "DailyBonusDlg.csb": daily_bonus_dlg,
    "DailyBonusGroup.csb": daily_bonus_group,
    "DailyBonusNode.csb": daily_bonus_node,
    "SettingsDlg.csb": settings,
    "RateDlg.csb": rate,
    "ShareAppDlg.csb": share,
    "TutorialDlg.csb": tutorial,
    "TutorialDlg1.csb": tutorial_blackhole,
    "GamePauseDlg.csb": game_pause,
    "LevelQuitDlg.csb": level_quit,
    "outofmoves.csb": out_of_moves,
    "MapDlgNew.csb": map_dlg,
    "MapNavNode.csb": map_nav_node,
}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    folder = os.path.join(assets, "scene")
    os.makedirs(folder, exist_ok=True)
    for name, build in LAYOUTS.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            json.dump(build(), f, indent=1, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
