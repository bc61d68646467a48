#!/usr/bin/env python3
"""Writes the sign-up page's background animation, a small training session, as Lottie JSON.

Drawn with the shapes of lottie_kit.py. Run it again after a change:
    scripts/lottie/business_training.py > app/assets/images/lottie/vc_business-training.json
"""
from lottie_kit import FRAMES, H, W, animated, ellipse, fill, group, layer, loop, person, rect, write

# The room.
layer("room", [
    group("floor", [rect((W, 120), (W / 2, H - 60)), fill("#E3ECFA")]),
    group("wall", [rect((W, H - 120), (W / 2, (H - 120) / 2)), fill("#F2F6FD")]),
])

# Drifting circles, seen blurred through the panel on the right.
for i, (x, y, d, colour, dx, dy) in enumerate([
        (90, 70, 130, "#CFE0FC", 26, 20), (470, 60, 100, "#FCDCCB", -24, 22), (640, 170, 240, "#DCD2F8", 36, -28),
        (780, 400, 250, "#C3E7F3", -30, 24), (560, 460, 150, "#FBE8B8", 22, -20), (830, 110, 130, "#F6CADB", -26, 28)]):
    layer(f"circle {i}", [group("circle", [ellipse((d, d)), fill(colour)])],
          position=animated(loop([[x, y, 0], [x + dx, y + dy, 0]])), opacity=70)

# The screen on the wall: a chart whose bars rise and fall in turn.
# Lottie draws a layer's first shape on top.
layer("screen", [
    group("baseline", [rect((200, 3), (0, 58)), fill("#9DB1D6")]),
    group("glass", [rect((252, 152), (0, 0), 6), fill("#FFFFFF")]),
    group("frame", [rect((270, 170), (0, 0), 10), fill("#3E4C6B")]),
    group("stand", [rect((10, 40), (0, 110), 2), fill("#9DB1D6")]),
], position=(200, 150))
for i, (x, colour, heights) in enumerate([(-69, "#5B8DEF", [40, 90]), (-23, "#F2A65A", [85, 45]),
                                          (23, "#4CC3A5", [55, 100]), (69, "#E86F8E", [100, 60])]):
    keys = loop([[100, h / 100 * 100, 100] for h in heights])
    layer(f"bar {i}", [group("bar", [rect((30, 100), (0, -50), 4), fill(colour)])],
          position=(200 + x, 206), scale=animated(keys))

# The trainer beside the screen, pointing at it.
layer("pointer", [group("stick", [rect((80, 5), (-40, 0), 2), fill("#6B4A2B")])],
      position=(378, 250), anchor=(0, 0), rotation=animated(loop([-16, -4])))
layer("trainer legs", [group("legs", [rect((16, 110), (-12, 0), 6), fill("#3E4C6B"),
                                      rect((16, 110), (12, 0), 6), fill("#3E4C6B")])], position=(405, 360))
person("trainer", 405, 330, "#E86F8E", "#F1C7A5", "#3B2F2F", 0)

# The audience in front, seen from behind, on a bench.
for i, (x, shirt, hair, phase) in enumerate([(120, "#5B8DEF", "#1F1A17", 0), (260, "#4CC3A5", "#6B4A2B", 1),
                                             (400, "#F2A65A", "#3B2F2F", 0)]):
    layer(f"listener {i}", [
        group("hair", [ellipse((40, 40), (0, -92)), fill(hair)]),
        group("body", [rect((64, 76), (0, -26), 24), fill(shirt)]),
    ], position=animated(loop([[x, 478, 0], [x, 474, 0]] if phase == 0 else [[x, 474, 0], [x, 478, 0]])))
layer("bench", [group("bench", [rect((420, 24), (0, 0), 8), fill("#56668A")])], position=(260, 500))

write("business training")
