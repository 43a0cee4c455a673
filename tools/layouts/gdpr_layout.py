#!/usr/bin/env python3
"""Writes the privacy consent dialog's layout (assets/scene/GdprDlg.csb).

The dialog asks whether the adverts may be personalised: a cream panel with the title
ribbon, a short explanation, the "Privacy policy" button (btn_ppweb) that opens the policy
page (hidden when none is configured), the check box (cb_agree) with its caption in one
screen-wide row (row_agree: the arrow keys take the box to stand where its row stands), the
accept button (btn_play) and the close button (btn_close), which leaves without agreeing.
The hint hand (img_hand) starts hidden just below and right of the box, its fingers towards
it; the dialog nudges it by (5, -5) and back when accept is pressed without the tick.

It uses the helpers and style of make_dialog_layouts.py (same panel, ribbon, fonts and
colours).

    python3 tools/layouts/gdpr_layout.py [assets folder]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dialog_layouts import (CX, UI, button, close_button, node, panel,  # noqa: E402
                                 ribbon, root, row, sprite, text)

BOX = (120, 610)  # the check box's centre
ROW_HEIGHT = 80  # the row of the box and its caption, as wide as the screen


def gdpr():
    return root([panel(620, 800, 640)] + ribbon(1020, "lbl_title", "Your Privacy",
                                               "gdpr_title") + [
        sprite("icon", (CX, 900), UI + "icons/icon_lock.png", color=[150, 90, 40]),
        text("lbl_text", (CX, 765), "With your agreement, the adverts in this game may use data "
             "about you to suit you. Without it you play all the same, with adverts that are "
             "not personalised.", size=26, key="gdpr_text", area=[540, 190]),
        button("btn_ppweb", (CX, 345), UI + "common/btn_purple.png", "Privacy policy",
               "gdpr_policy", 26),
        row("row_agree", ROW_HEIGHT, [
            node("CheckBox", "cb_agree", (BOX[0], ROW_HEIGHT // 2),
                 background=UI + "common/checkbox_bg.png",
                 cross=UI + "common/checkbox_tick.png", selected=False, scale=[1.1, 1.1]),
            text("lbl_agree", (BOX[0] + 46, ROW_HEIGHT // 2), "I agree to personalised adverts",
                 size=25, key="gdpr_agree", align="left", anchor=[0, 0.5]),
        ], y=BOX[1] - ROW_HEIGHT // 2),
        button("btn_play", (CX, 475), UI + "common/btn_green.png", "Play", "gdpr_play", 40),
        sprite("img_hand", (BOX[0] + 34, BOX[1] - 40), UI + "common/hand.png",
               rotation=-25, visible=False, z=10),
        close_button(640, 1000),
    ])


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    folder = os.path.join(assets, "scene")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "GdprDlg.csb"), "w", encoding="utf-8") as f:
        json.dump(gdpr(), f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
