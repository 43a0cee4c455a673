"""Draws every picture of Gemlore and writes the 17 sprite sheets, one PNG per frame at the
frame's own path (the engine falls back to that file when a frame is missing), and the
single large images.

    make_art.py OUT_DIR [--contact PNG]

Frame names are the paths the game uses ("images/game/rock1.png"); a frame goes into the
sheet of its folder (see SHEET_OF_FOLDER).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import atlas  # noqa: E402
import effects_art as fx  # noqa: E402
import gems  # noqa: E402
import obstacles as ob  # noqa: E402
import ui  # noqa: E402
from draw import surface, paint, paint_scaled  # noqa: E402

SHEET_OF_FOLDER = {
    "images/board": "images/img_board",
    "images/booster": "images/img_booster",
    "images/butterfly": "images/img_butterfly",
    "images/conveyer": "images/img_conveyer",
    "images/darksphere": "images/img_darksphere",
    "images/effect": "images/img_effect",
    "images/game": "images/img_game",
    "images/gold": "images/img_gold",
    "images/hypercube": "images/img_hypercube",
    "images/letters": "images/img_letters",
    "images/ui/common": "images/img_ui_common",
    "images/ui/dlg": "images/img_ui_dlg",
    "images/ui/icons": "images/img_ui_icons",
    "images/ui/ingame": "images/img_ui_ingame",
    "images/ui/level": "images/img_ui_level",
    "images/mapnav": "images/img_ui_mapnav",
    "images/ui/splash": "images/img_ui_splash",
}

# The sheets of the in-level screen share one texture, so that the board, its pieces and
# effects, the banner words and the bars around the board batch into a few draw calls.
PLAY_ATLAS = "images/img_play_atlas"
PLAY_ATLAS_SHEETS = {"images/img_board", "images/img_booster", "images/img_butterfly",
                     "images/img_conveyer", "images/img_darksphere", "images/img_effect",
                     "images/img_game", "images/img_gold", "images/img_hypercube",
                     "images/img_letters", "images/img_ui_common", "images/img_ui_dlg",
                     "images/img_ui_icons", "images/img_ui_ingame"}

# Light-only frames: they brighten what lies under them (glows, flashes, sparks, beams).
# The atlas stores them with their colour and zero alpha, which the normal blend adds.
LIGHT_FRAMES = {"images/effect/flash.png", "images/effect/spark.png", "images/effect/beam.png",
                "images/effect/ring.png", "images/effect/lightning.png",
                "images/effect/cell_flash.png", "images/hypercube/glow.png",
                "images/hypercube/ray.png", "images/game/gem_glow.png"}

# Frames stored rotated in their sheet (exercises the loader's rotated path).
ROTATED = {"images/board/autob_right.png", "images/ui/common/slider_bar.png", "images/effect/beam.png"}


def frames():
    """Every sprite-sheet frame: name -> surface."""
    f = {}
    # --- pieces
    for c in range(1, 8):
        f["images/game/PrimaryGems_%d.png" % c] = gems.gem_image(c)
        f["images/game/%s_%d.png" % ("SkyGem" if c == 1 else "SkyGems", c)] = gems.sky_gem_image(c)
        f["images/butterfly/wing_%d.png" % c] = gems.butterfly_wing(c)
        f["images/butterfly/butterfly_%d.png" % c] = gems.butterfly_image(c)
    f["images/game/sky_wings.png"] = gems.sky_wings()
    f["images/game/flame_aura.png"] = gems.flame_aura()
    f["images/game/star_rays.png"] = gems.star_rays()
    f["images/game/tie_ropes.png"] = gems.tie_ropes()
    f["images/game/gem_glow.png"] = fx.soft_dot(96, (255, 255, 255), 0.1, 0.9)
    for i in range(1, 6):
        f["images/game/rock%d.png" % i] = ob.rock(i)
    for i in range(1, 4):
        f["images/game/wall%d.png" % i] = ob.wall(i)
        f["images/game/crystal%d.png" % i] = ob.crystal(i)
    f["images/game/pocket.png"] = ob.pocket()
    f["images/game/blackhole.png"] = ob.blackhole()
    f["images/game/blackhole_swirl.png"] = ob.blackhole_swirl()
    f["images/game/moss.png"] = ob.moss()
    f["images/game/moss_tuft.png"] = ob.moss_tuft()
    f["images/game/relic.png"] = gems.relic_image()
    f["images/game/relic_exit.png"] = ob.relic_exit()
    f["images/game/relic_arrow.png"] = ob.relic_exit_arrow()
    f["images/game/countdown_ring.png"] = gems.countdown_ring()
    f["images/game/countdown_badge.png"] = gems.countdown_badge()
    f["images/game/countdown_badge_urgent.png"] = gems.countdown_badge(urgent=True)
    f["images/butterfly/body.png"] = gems.butterfly_body()
    f["images/butterfly/exit.png"] = gems.butterfly_exit()
    f["images/hypercube/hypercube.png"] = gems.hypercube_image()
    f["images/hypercube/glow.png"] = fx.soft_dot(128, (255, 255, 255), 0.05, 0.8)
    f["images/hypercube/ray.png"] = fx.beam(128, 24, (255, 240, 255))
    f["images/darksphere/darksphere.png"] = gems.darksphere_image()
    f["images/darksphere/ring.png"] = gems.darksphere_ring()
    f["images/darksphere/glow.png"] = fx.soft_dot(96, (190, 90, 255), 0.05, 0.9)
    for st in ("raw", "lead", "gold"):
        f["images/gold/gold_%s.png" % st] = ob.gold_state(st)
    f["images/gold/shine.png"] = ob.gold_shine()
    # --- board
    f["images/board/tile1.png"] = ob.tile(1)
    f["images/board/tile2.png"] = ob.tile(2)
    for p in ("top", "bottom", "left", "right", "topleft", "topright", "bottomleft", "bottomright"):
        f["images/board/board_edge_%s.png" % p] = ob.board_edge(p)
    for p in ("center", "right", "lb", "lt_concave"):
        f["images/board/autob_%s.png" % p] = ob.autob(p)
    for p in ("top", "bottom", "left", "right", "topleft_inverted", "topright_inverted",
              "bottomleft_inverted", "bottomright_inverted"):
        f["images/board/blackhole_edge_%s.png" % p] = ob.blackhole_edge(p)
    f["images/board/cloud_puff.png"] = ob.cloud_puff()
    for k in ("straight", "ccw", "cw"):
        f["images/conveyer/belt_%s.png" % k] = ob.belt(k)
    f["images/conveyer/arrow.png"] = ob.belt_arrow()
    # --- effects
    f["images/effect/flash.png"] = fx.soft_dot(128, (255, 255, 255), 0.08, 1.0)
    f["images/effect/ring.png"] = fx.ring()
    f["images/effect/spark.png"] = fx.spark()
    f["images/effect/flame_burst.png"] = fx.flame_burst()
    f["images/effect/beam.png"] = fx.beam()
    f["images/effect/lightning.png"] = fx.lightning()
    f["images/effect/lightning_dark.png"] = fx.lightning(seed=11, core=(255, 230, 255), glow=(120, 40, 200))
    for k in range(1, 4):
        f["images/effect/shard_%d.png" % k] = fx.shard(k)
    f["images/effect/rope_bit.png"] = fx.rope_bit()
    f["images/effect/cell_fire.png"] = fx.cell_square(84, (255, 150, 30))
    f["images/effect/cell_flash.png"] = fx.cell_square(84, (255, 255, 255))
    f["images/booster/glove_hand.png"] = ui.glove_hand()
    f["images/booster/hammer.png"] = fx.hammer_big()
    f["images/booster/impact.png"] = fx.impact()
    f["images/booster/glove_select.png"] = fx.select_ring()
    for key in fx.BANNERS:
        f["images/letters/%s.png" % key] = fx.banner(key)
    # --- icons
    f["images/ui/icons/boostIconHammer.png"] = ui.hammer_icon()
    f["images/ui/icons/boostIconScrambler.png"] = ui.scrambler_icon()
    f["images/ui/icons/boostIconFlame.png"] = ui.flame_icon()
    f["images/ui/icons/boostIconHyper.png"] = ui.hyper_icon()
    f["images/ui/icons/boostIconGlove.png"] = ui.glove_icon()
    for k, s in ui.objective_icons().items():
        f["images/ui/icons/objectiveIcon_%s.png" % k] = s
    f["images/ui/icons/icon_setting.png"] = ui.gear()
    f["images/ui/icons/icon_shop.png"] = ui.cart()
    f["images/ui/icons/icon_map.png"] = ui.map_icon()
    f["images/ui/icons/icon_gift.png"] = ui.gift()
    f["images/ui/icons/icon_lock.png"] = ui.lock()
    f["images/ui/icons/icon_tick.png"] = ui.tick()
    f["images/ui/icons/icon_cross.png"] = ui.cross()
    f["images/ui/icons/icon_heart.png"] = ui.heart()
    f["images/ui/icons/icon_countdown.png"] = ui.countdown_icon()
    for g in ("play", "pause", "plus", "sound", "music", "video", "share", "infinite", "question"):
        f["images/ui/icons/icon_%s.png" % g] = ui.simple_glyph(g)
    # --- common widgets
    f["images/ui/common/img_empty.png"] = surface(64, 64)[0]
    for tone in ui.BUTTON_TONES:
        f["images/ui/common/btn_%s.png" % tone] = ui.button(tone)
    f["images/ui/common/btn_close.png"] = ui.round_button("red", 80, ui.cross(96))
    f["images/ui/common/btn_round_green.png"] = ui.round_button("green", 96)
    f["images/ui/common/btn_round_blue.png"] = ui.round_button("blue", 96)
    f["images/ui/common/btn_round_orange.png"] = ui.round_button("orange", 96)
    f["images/ui/common/slider_bar.png"] = ui.plate(400, 28, (60, 40, 80), (255, 215, 130), 14, 1.0)
    f["images/ui/common/slider_progress.png"] = ui.plate(400, 28, (90, 200, 80), (255, 255, 255), 14, 1.0)
    f["images/ui/common/slider_ball.png"] = ui.round_button("orange", 56)
    f["images/ui/common/checkbox_bg.png"] = ui.plate(56, 56, (255, 250, 240), (160, 110, 60), 12, 1.0)
    f["images/ui/common/checkbox_tick.png"] = ui.tick(56)
    f["images/ui/common/hand.png"] = ui.glove_hand(80)
    w8 = surface(8, 8)
    w8[1].set_source_rgb(1, 1, 1)
    w8[1].paint()
    f["images/ui/common/white.png"] = w8[0]
    # --- dialogs
    f["images/ui/dlg/starFilled.png"] = ui.star(110, True)
    f["images/ui/dlg/starEmpty.png"] = ui.star(110, False)
    f["images/ui/dlg/dlg_bg.png"] = ui.panel()
    f["images/ui/dlg/dlg_inner.png"] = ui.inner_panel()
    f["images/ui/dlg/dlg_title.png"] = ui.ribbon()
    f["images/ui/dlg/dlg_tab.png"] = ui.plate(200, 80, (200, 150, 110), (255, 240, 210), 24, 1.0)
    f["images/ui/dlg/dlg_tab_on.png"] = ui.plate(200, 80, (255, 200, 80), (255, 255, 255), 24, 1.0)
    f["images/ui/dlg/target_slot.png"] = ui.inner_panel(130, 130)
    f["images/ui/dlg/item_slot.png"] = ui.inner_panel(200, 220)
    # --- in-level bars
    f["images/ui/ingame/top_bar.png"] = ui.top_bar()
    f["images/ui/ingame/ribbon_bottom.png"] = ui.ribbon_bottom()
    f["images/ui/ingame/move_plate.png"] = ui.plate(150, 120)
    f["images/ui/ingame/target_plate.png"] = ui.plate(140, 120)
    f["images/ui/ingame/score_plate.png"] = ui.plate(220, 56, r=26)
    f["images/ui/ingame/meter_fill.png"] = ui.meter_fill()
    f["images/ui/ingame/meter_frame.png"] = ui.meter_frame()
    f["images/ui/ingame/meter_star.png"] = ui.star(44, True)
    f["images/ui/ingame/item_bg.png"] = ui.item_bg()
    f["images/ui/ingame/item_selected.png"] = ui.item_selected()
    f["images/ui/ingame/item_buy.png"] = ui.badge(48, (60, 190, 60))
    f["images/ui/ingame/item_num.png"] = ui.badge(48)
    f["images/ui/ingame/check.png"] = ui.tick(56)
    f["images/ui/ingame/btn_pause.png"] = ui.round_button("orange", 80, ui.simple_glyph("pause"))
    # --- level map
    f["images/ui/level/coin.png"] = ui.coin()
    f["images/ui/level/level_indicator.png"] = ui.level_indicator()
    f["images/ui/level/UI_stage block in hole.png"] = ui.stage_block(False)
    f["images/ui/level/UI_stage block in hole color.png"] = ui.stage_block(True)
    for st in ("blue", "gold", "silver", "current"):
        f["images/ui/level/level_btn_%s.png" % st] = ui.level_button(st)
    f["images/ui/level/bg_3star.png"] = ui.bg_3star()
    f["images/ui/level/level_star.png"] = ui.star(36, True)
    f["images/ui/level/header_bar.png"] = ui.header_bar()
    f["images/ui/level/header_slot.png"] = ui.plate(200, 60, r=28)
    f["images/ui/level/map_lock.png"] = ui.cloud_big(512, 256, 900, with_lock=True)
    f["images/ui/level/heart.png"] = ui.heart(72)
    # --- map navigation
    for k in range(1, 6):
        f["images/mapnav/BC_landmark_symbol_%d.png" % k] = ui.landmark(k)
    f["images/mapnav/map_level.png"] = ui.map_level_badge()
    f["images/mapnav/map_line.png"] = ui.map_line()
    for u in (0, 1):
        for letter in "ab":
            f["images/mapnav/map_road_%d%s.png" % (u, letter)] = ui.map_road(u == 1, letter)
    f["images/mapnav/slide_scene_slice.png"] = ui.slide_slice()
    # --- title screen
    f["images/ui/splash/logo.png"] = fx.logo()
    f["images/ui/splash/loading_bg.png"] = ui.plate(500, 44, (40, 20, 70), (255, 255, 255), 22, 1.0)
    f["images/ui/splash/loading_fill.png"] = ui.plate(488, 32, (255, 190, 40), (255, 250, 200), 16, 1.0)
    f["images/ui/splash/btn_play.png"] = ui.button("green", 300, 120)
    return f


def images():
    """Single pictures loaded from their own files (not sprite-sheet frames)."""
    out = {
        "images/game_bg.png": fx.game_background(),
        "images/start_bg.png": fx.start_background(),
        "images/cloud_comingsoon.png": ui.cloud_big(512, 256, 901, text="Coming Soon"),
    }
    out["images/map/map_seg0.png"] = fx.map_segment(0, h=640)
    for i in range(1, 6):
        out["images/map/map_seg%d.png" % i] = fx.map_segment(i)
    return out


def sheet_of(name):
    folder = os.path.dirname(name)
    if folder not in SHEET_OF_FOLDER:
        raise KeyError("no sheet for folder " + folder)
    return SHEET_OF_FOLDER[folder]


def contact(frames_, path):
    names = [n for n in sorted(frames_) if frames_[n].get_width() <= 220 and frames_[n].get_height() <= 240]
    cell = 110
    cols = 16
    rows = (len(names) + cols - 1) // cols
    s, cr = surface(cols * cell, rows * cell)
    cr.set_source_rgb(0.3, 0.27, 0.4)
    cr.paint()
    for i, n in enumerate(names):
        im = frames_[n]
        k = min(1.0, (cell - 8) / max(im.get_width(), im.get_height()))
        paint_scaled(cr, im, (i % cols) * cell + cell / 2, (i // cols) * cell + cell / 2, k)
    s.write_to_png(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--contact")
    a = ap.parse_args()
    fr = frames()
    sheets = {}
    for name in sorted(fr):
        sheets.setdefault(sheet_of(name), atlas.Sheet(sheet_of(name))).add(name, fr[name], name in ROTATED)
    for folder, sheet_name in SHEET_OF_FOLDER.items():
        if sheet_name not in sheets:
            raise SystemExit("sheet %s has no frames" % sheet_name)
    in_atlas = [sheets[n] for n in sorted(PLAY_ATLAS_SHEETS)]
    w, h = atlas.build_atlas(PLAY_ATLAS, in_atlas, a.out, LIGHT_FRAMES)
    print("%-28s %2d sheets  %4d x %4d" % (PLAY_ATLAS, len(in_atlas), w, h))
    for sheet_name in sorted(sheets):
        if sheet_name in PLAY_ATLAS_SHEETS:
            continue
        w, h = atlas.build(sheets[sheet_name], a.out)
        print("%-28s %2d frames  %4d x %4d" % (sheet_name, len(sheets[sheet_name].frames), w, h))
    for name, s in sorted(fr.items()):
        p = os.path.join(a.out, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        s.write_to_png(p)
    for name, s in sorted(images().items()):
        p = os.path.join(a.out, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        s.write_to_png(p)
    if a.contact:
        contact(fr, a.contact)


if __name__ == "__main__":
    main()
