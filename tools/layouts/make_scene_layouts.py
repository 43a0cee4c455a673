#!/usr/bin/env python3
"""Writes the screens' layout files: the title screen, the level map (its header and its
six background segments) and the in-level screen (assets/scene/*.csb, the JSON layout
format of docs/layout-format.md).

Every name the screens' code looks up is here: "btn_play", "loadingBar/loadingControl";
the map header's "btn_heart" (count, infinite, time), "btn_coin" (count), "btn_setting",
"btn_store", "btn_map", "btn_dailydlg" (time), "image_bp"; the segments "seg0".."seg5"
whose "level" node holds one node per level button ("button", "label", "img_silver",
"img_blue", "img_gold", "img_current", "bg_3star", "star1".."star3") and the lock cloud
"maplock"; the in-level "top" (btn_pause, tab_meter with move, prog/bg and star1..3,
target1/2 with icon, count and check, score) and "ribbon_bottom" (item1..item5 with
num/label, buy, selected, button).

    python3 tools/layouts/make_scene_layouts.py [assets folder]
"""
import json
import math
import os
import sys

W, H = 720, 1280
CX, CY = W // 2, H // 2
FONT = "fonts/DejaVuSans-Bold.ttf"
WHITE = [255, 255, 255]
DARK = [60, 30, 10]
BROWN = [112, 62, 24]
UI = "images/ui/"

# The stepping stones of each repeating map segment (segment points, bottom first); the
# segment images are drawn with their road through these points.
STONES = {
    1: [(549, 64), (554, 192), (485, 320), (369, 448), (249, 576), (171, 704), (166, 832),
        (235, 960), (351, 1088), (471, 1216)],
    2: [(533, 64), (438, 192), (314, 320), (208, 448), (159, 576), (187, 704), (282, 832),
        (406, 960), (512, 1088), (561, 1216)],
    3: [(386, 64), (263, 192), (178, 320), (162, 448), (222, 576), (334, 704), (457, 832),
        (542, 960), (558, 1088), (498, 1216)],
    4: [(219, 64), (161, 192), (179, 320), (266, 448), (389, 576), (501, 704), (559, 832),
        (541, 960), (454, 1088), (331, 1216)],
    5: [(159, 64), (210, 192), (318, 320), (441, 448), (534, 576), (561, 704), (510, 832),
        (402, 960), (279, 1088), (186, 1216)],
}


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


def text(name, pos, value, size=30, color=None, key=None, outline=DARK, max_width=None,
         sample=False, **more):
    """A one-line label; a longer translation than `max_width` allows is drawn smaller, and
    a `sample` (a text the screen replaces) is drawn from its key in the chosen language."""
    t = node("Text", name, pos, text=value, font=FONT, fontSize=size, align="center",
             valign="center", color=color or WHITE, **more)
    if key:
        t["textKey"] = key
        if sample:
            t["textSample"] = True
    if max_width:
        t["maxWidth"] = max_width
    if outline:
        t["outline"] = {"color": outline, "size": 2}
    return t


def sprite(name, pos, image, **more):
    return node("Sprite", name, pos, image=image, **more)


def doc(root, timeline=None):
    d = {"format": "gemlore-layout", "version": 1, "root": root}
    if timeline:
        d["timeline"] = timeline
    return d


def screen(name, children):
    return node("Node", name, size=[W, H], children=children)


# ---- title screen ------------------------------------------------------------------------

def start_scene():
    children = [
        sprite("bg", (CX, CY), "images/start_bg.png"),
        sprite("logo", (CX, 900), UI + "splash/logo.png"),
        node("Node", "loadingBar", (CX, 400), size=[500, 44], anchor=[0.5, 0.5], children=[
            node("ImageView", "loading_bg", (250, 22), image=UI + "splash/loading_bg.png"),
            node("LoadingBar", "loadingControl", (250, 22), image=UI + "splash/loading_fill.png",
                 percent=0, direction="left"),
            text("lbl_loading", (250, 80), "Loading...", size=30, key="start_loading",
                 max_width=600),
        ]),
        node("Button", "btn_play", (CX, 400), normal=UI + "splash/btn_play.png", title="Play",
             titleKey="start_play", titleFont=FONT, titleSize=52, titleColor=WHITE),
    ]
    # The logo breathes while the play button waits (played in a loop once loaded).
    timeline = {"fps": 60, "duration": 120, "animations": [{"name": "idle", "start": 0, "end": 120}],
                "tracks": [{"node": "logo", "property": "scale", "frames": [
                    {"frame": 0, "value": [1.0, 1.0], "ease": "sineInOut"},
                    {"frame": 60, "value": [1.04, 1.04], "ease": "sineInOut"},
                    {"frame": 120, "value": [1.0, 1.0]}]}]}
    return doc(screen("StartScene", children), timeline)


# ---- level map header --------------------------------------------------------------------

def round_button(name, pos, icon, caption, key, extra=None):
    # The buttons stand 75 from the screen's edge: a caption centred under one has 140.
    children = [sprite("icon", (48, 50), UI + "icons/" + icon, scale=[0.8, 0.8]),
                text("caption", (48, -4), caption, size=20, key=key, max_width=140)]
    if extra:
        children += extra
    return node("Button", name, pos, normal=UI + "common/btn_round_blue.png", children=children)


def level_select():
    heart = node("Button", "btn_heart", (145, 1222), normal=UI + "level/header_slot.png",
                 size=[220, 60], scale9=[30, 30, 30, 30], children=[
                     sprite("icon", (20, 32), UI + "level/heart.png", scale=[0.9, 0.9]),
                     text("count", (20, 30), "5", size=26, max_width=40),
                     sprite("infinite", (20, 32), UI + "icons/icon_infinite.png",
                            scale=[0.45, 0.45], visible=False),
                     # "FULL", or the time until the next heart.
                     text("time", (122, 30), "FULL", size=26, key="map_full", sample=True,
                          max_width=140),
                     sprite("plus", (205, 30), UI + "icons/icon_plus.png", scale=[0.4, 0.4]),
                 ])
    coin = node("Button", "btn_coin", (420, 1222), normal=UI + "level/header_slot.png",
                size=[220, 60], scale9=[30, 30, 30, 30], children=[
                    sprite("icon", (20, 32), UI + "level/coin.png"),
                    text("count", (112, 30), "0", size=28, max_width=140),
                    sprite("plus", (205, 30), UI + "icons/icon_plus.png", scale=[0.4, 0.4]),
                ])
    setting = node("Button", "btn_setting", (650, 1222), normal=UI + "common/btn_round_orange.png",
                   scale=[0.75, 0.75], children=[
                       sprite("icon", (48, 50), UI + "icons/icon_setting.png", scale=[0.8, 0.8])])
    children = [
        sprite("header", (CX, 1220), UI + "level/header_bar.png"),
        heart, coin, setting,
        round_button("btn_dailydlg", (75, 250), "icon_gift.png", "Daily Bonus", "map_daily",
                     [text("time", (48, -32), "00:00:00", size=20, max_width=140)]),
        round_button("btn_store", (75, 95), "icon_shop.png", "Shop", "map_store"),
        round_button("btn_map", (645, 95), "icon_map.png", "Map", "map_map"),
        node("ImageView", "image_bp", (645, 260), image=UI + "dlg/target_slot.png",
             visible=False),
    ]
    return doc(screen("LevelSelect", children))


# ---- level map segments ------------------------------------------------------------------

def level_button(index, pos):
    """One level's stone: the three looks, the star background with its stars, the number
    and a transparent button over them (its tag carries the level number)."""
    stars = []
    for i in (1, 2, 3):
        dx = (i - 2) * 34
        stars.append(sprite("star%d" % i, (50 + dx, 104 + (6 if i == 2 else 0)),
                            UI + "level/level_star.png", visible=False))
    children = [
        sprite("bg_3star", (50, 100), UI + "level/bg_3star.png", scale=[0.8, 0.8],
               visible=False),
        sprite("img_silver", (50, 50), UI + "level/level_btn_silver.png"),
        sprite("img_blue", (50, 50), UI + "level/level_btn_blue.png", visible=False),
        sprite("img_gold", (50, 50), UI + "level/level_btn_gold.png", visible=False),
        sprite("img_current", (50, 50), UI + "level/level_btn_current.png", visible=False),
    ] + stars + [
        node("Button", "button", (50, 50), normal="images/ui/common/img_empty.png",
             size=[100, 100], scale9=[0, 0, 0, 0]),
        text("label", (50, 54), "1", size=34),
    ]
    return node("Node", "lv%d" % index, pos, size=[100, 100], anchor=[0.5, 0.5],
                children=children)


def level_select_scene():
    segs = [node("Node", "seg0", (CX, 320), size=[W, 640], anchor=[0.5, 0.5], children=[
        sprite("bg", (CX, 320), "images/map/map_seg0.png")])]
    for s in range(1, 6):
        buttons = [level_button(i + 1, p) for i, p in enumerate(STONES[s])]
        segs.append(node("Node", "seg%d" % s, (CX, 640 + 1280 * s), size=[W, H],
                         anchor=[0.5, 0.5], children=[
                             sprite("bg", (CX, CY), "images/map/map_seg%d.png" % s),
                             node("Node", "level", (0, 0), size=[W, H], children=buttons)]))
    segs.append(sprite("maplock", (CX, 640), UI + "level/map_lock.png"))
    return doc(node("Node", "LevelSelectScene", size=[W, H], children=segs))


# ---- in-level screen ---------------------------------------------------------------------

def meter_star(i, centre, radius, percent):
    # The meter fills counter-clockwise from twelve o'clock; a star sits where its segment
    # ends.
    a = math.radians(percent * 3.6)
    x = centre[0] - math.sin(a) * radius
    y = centre[1] + math.cos(a) * radius
    return sprite("star%d" % i, (round(x, 1), round(y, 1)), UI + "ingame/meter_star.png",
                  visible=False)


def target_node(name, pos):
    return node("Node", name, pos, size=[140, 120], anchor=[0.5, 0.5], scale=[0.9, 0.9],
                children=[
                    sprite("plate", (70, 60), UI + "ingame/target_plate.png"),
                    sprite("icon", (70, 70), UI + "icons/objectiveIcon_ClearGems.png",
                           scale=[0.75, 0.75]),
                    text("count", (70, 20), "0", size=30, max_width=120),
                    sprite("check", (104, 28), UI + "ingame/check.png", visible=False),
                ])


def booster_item(i, x):
    icons = ["boostIconHammer", "boostIconScrambler", "boostIconFlame", "boostIconHyper",
             "boostIconGlove"]
    return node("Node", "item%d" % i, (x, 92), size=[120, 120], anchor=[0.5, 0.5], children=[
        sprite("selected", (60, 60), UI + "ingame/item_selected.png"),
        node("Button", "button", (60, 60), normal=UI + "ingame/item_bg.png"),
        sprite("icon", (60, 62), UI + "icons/%s.png" % icons[i - 1], scale=[0.8, 0.8]),
        node("Node", "num", (100, 22), size=[48, 48], anchor=[0.5, 0.5], children=[
            sprite("badge", (24, 24), UI + "ingame/item_num.png"),
            text("label", (24, 24), "3", size=24)]),
        sprite("buy", (100, 22), UI + "ingame/item_buy.png", visible=False),
    ])


def game_scene():
    meter_c = (330, 128)
    tab_meter = node("Node", "tab_meter", (0, 0), size=[W, 220], children=[
        sprite("move_plate", (158, 108), UI + "ingame/move_plate.png", scale=[0.9, 0.9]),
        text("lbl_moves", (158, 136), "Moves", size=22, key="game_moves", max_width=110),
        text("move", (158, 92), "0", size=46, max_width=110),
        node("Node", "prog", meter_c, scale=[0.82, 0.82], children=[
            sprite("frame", (0, 0), UI + "ingame/meter_frame.png", z=-1),
            sprite("bg", (0, 0), UI + "ingame/meter_fill.png"),
        ]),
        meter_star(1, meter_c, 52, 55),
        meter_star(2, meter_c, 52, 70),
        meter_star(3, meter_c, 52, 85),
    ])
    top = node("Node", "top", (0, H - 220), size=[W, 220], children=[
        sprite("bar", (CX, 110), UI + "ingame/top_bar.png"),
        tab_meter,
        sprite("score_plate", (330, 30), UI + "ingame/score_plate.png", scale=[0.8, 0.8]),
        text("score", (330, 30), "0", size=28, max_width=170),
        target_node("target1", (505, 110)),
        target_node("target2", (635, 110)),
        node("Button", "btn_pause", (46, 184), normal=UI + "ingame/btn_pause.png",
             scale=[0.7, 0.7]),
    ])
    ribbon = node("Node", "ribbon_bottom", (0, 0), size=[W, 170], children=[
        sprite("bg", (CX, 85), UI + "ingame/ribbon_bottom.png")] +
        [booster_item(i, 72 + 144 * (i - 1)) for i in range(1, 6)])
    return doc(screen("GameScene", [top, ribbon]))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    files = {"StartScene": start_scene(), "LevelSelect": level_select(),
             "LevelSelectScene": level_select_scene(), "GameScene": game_scene()}
    for name, content in files.items():
        with open(os.path.join(out, "scene", name + ".csb"), "w") as f:
            json.dump(content, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
