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

# The screen on the wall with slides that take turns: a chart, a list and a pie.
layer("screen", [
    group("stand", [rect((10, 40), (0, 110), 2), fill("#9DB1D6")]),
    group("frame", [rect((270, 170), (0, 0), 10), fill("#3E4C6B")]),
    group("glass", [rect((252, 152), (0, 0), 6), fill("#FFFFFF")]),
], position=(250, 150))
third = FRAMES // 3


def slide(name, shapes, start):
    """A slide shown from `start` for a third of the loop."""
    keys = [(0, 0)]
    if start > 0:
        keys.append((start, 0))
    keys += [(start + 8, 100), (start + third - 8, 100), (start + third, 0)]
    if start + third < FRAMES:
        keys.append((FRAMES, 0))
    layer(name, shapes, position=(250, 150), opacity=animated(keys))


slide("slide chart", [group(f"bar {i}", [rect((28, h), (-70 + 46 * i, 50 - h / 2), 4), fill(c)])
                      for i, (h, c) in enumerate([(50, "#5B8DEF"), (80, "#F2A65A"), (65, "#4CC3A5"), (100, "#E86F8E")])],
      0)
slide("slide list", [group(f"line {i}", [ellipse((12, 12), (-90, -45 + 30 * i)), fill("#5B8DEF"),
                                         rect((150, 10), (0, -45 + 30 * i), 5), fill("#C9D5EE")])
                     for i in range(4)], third)
slide("slide pie", [group("pie", [ellipse((110, 110)), fill("#4CC3A5"),
                                  rect((55, 55), (27.5, -27.5)), fill("#F2A65A")])], 2 * third)

# The trainer beside the screen, pointing at it.
layer("pointer", [group("stick", [rect((90, 5), (-45, 0), 2), fill("#6B4A2B")])],
      position=(470, 250), anchor=(0, 0), rotation=animated(loop([-18, -6])))
person("trainer", 500, 330, "#E86F8E", "#F1C7A5", "#3B2F2F", 0)
layer("trainer legs", [group("legs", [rect((16, 110), (-12, 0), 6), fill("#3E4C6B"),
                                      rect((16, 110), (12, 0), 6), fill("#3E4C6B")])], position=(500, 360))

# The audience in front, seen from behind, on a bench.
for i, (x, shirt, hair, phase) in enumerate([(120, "#5B8DEF", "#1F1A17", 0), (260, "#4CC3A5", "#6B4A2B", 1),
                                             (400, "#F2A65A", "#3B2F2F", 0)]):
    layer(f"listener {i}", [
        group("hair", [ellipse((40, 40), (0, -92)), fill(hair)]),
        group("body", [rect((64, 76), (0, -26), 24), fill(shirt)]),
    ], position=animated(loop([[x, 478, 0], [x, 474, 0]] if phase == 0 else [[x, 474, 0], [x, 478, 0]])))
layer("bench", [group("bench", [rect((420, 24), (0, 0), 8), fill("#56668A")])], position=(260, 500))

write("business training")
