#!/usr/bin/env python3
"""Writes the password-reset page's background animation, digital marketing, as Lottie JSON.

Drawn with the shapes of lottie_kit.py. Run it again after a change:
    scripts/lottie/digital_marketing.py > app/assets/images/lottie/vc_digital-marketing.json
"""
from lottie_kit import FRAMES, H, W, animated, ellipse, fill, group, layer, loop, person, rect, write

# The room.
layer("room", [
    group("floor", [rect((W, 110), (W / 2, H - 55)), fill("#E6E9F8")]),
    group("wall", [rect((W, H - 110), (W / 2, (H - 110) / 2)), fill("#F4F1FC")]),
])

# Drifting circles, seen blurred through the panel on the right.
for i, (x, y, d, colour, dx, dy) in enumerate([
        (100, 80, 140, "#D6CCF7", 28, 18), (430, 50, 90, "#C9DAFB", -22, 26), (620, 160, 230, "#FBD9C9", 38, -26),
        (770, 390, 270, "#D3F0E4", -34, 22), (520, 450, 130, "#FCE7B2", 26, -16), (840, 80, 110, "#C6DDF7", -24, 30)]):
    layer(f"circle {i}", [group("circle", [ellipse((d, d)), fill(colour)])],
          position=animated(loop([[x, y, 0], [x + dx, y + dy, 0]])), opacity=70)

# The monitor with a growing chart.
# Lottie draws a layer's first shape on top.
layer("monitor", [
    group("glass", [rect((280, 170), (0, 0), 6), fill("#FFFFFF")]),
    group("frame", [rect((300, 190), (0, 0), 12), fill("#3E4C6B")]),
    group("neck", [rect((16, 40), (0, 105), 2), fill("#9DB1D6")]),
    group("foot", [rect((90, 10), (0, 128), 4), fill("#9DB1D6")]),
], position=(230, 170))
for i, (x, colour, heights) in enumerate([(-90, "#B9A7F2", [30, 50]), (-40, "#8E7BEA", [45, 75]),
                                          (10, "#6E5BE0", [60, 100]), (60, "#4C3FC8", [80, 130])]):
    keys = loop([[100, h / 130 * 100, 100] for h in heights])
    layer(f"bar {i}", [group("bar", [rect((34, 130), (0, -65), 4), fill(colour)])],
          position=(230 + x + 17, 240), scale=animated(keys))

# A megaphone beside the monitor, and the likes and hearts that rise from it.
layer("megaphone", [
    group("mouth", [rect((22, 70), (46, 0), 6), fill("#F2A65A")]),
    group("cone", [rect((60, 44), (12, 0), 10), fill("#F7C08A")]),
    group("handle", [rect((14, 30), (-6, 30), 4), fill("#56668A")]),
], position=(390, 330), anchor=(0, 0), rotation=animated(loop([-8, 4])))
for i, (x, colour, start) in enumerate([(380, "#E86F8E", 0), (405, "#5B8DEF", 80), (430, "#4CC3A5", 160)]):
    rise = [(0, [x, 300, 0])]
    if start > 0:
        rise.append((start, [x, 300, 0]))
    rise += [(start + 80, [x + 10, 120, 0]), (FRAMES, [x + 10, 120, 0])]
    fade = [(0, 0)]
    if start > 0:
        fade.append((start, 0))
    fade += [(start + 10, 100), (start + 70, 100), (start + 80, 0), (FRAMES, 0)]
    layer(f"bubble {i}", [
        group("heart", [ellipse((16, 16), (-6, -4)), fill("#FFFFFF"), ellipse((16, 16), (6, -4)), fill("#FFFFFF"),
                        rect((14, 14), (0, 4), 2), fill("#FFFFFF")], rotation=45),
        group("badge", [ellipse((44, 44)), fill(colour)]),
    ], position=animated(rise), opacity=animated(fade))

# The marketer at the desk.
person("marketer", 230, 430, "#5B8DEF", "#C98E6B", "#1F1A17", 1)
layer("desk", [
    group("top", [rect((420, 22), (0, 0), 8), fill("#3E4C6B")]),
    group("legs", [rect((14, 80), (-180, 50), 3), fill("#56668A"), rect((14, 80), (180, 50), 3), fill("#56668A")]),
], position=(230, 440))

write("digital marketing")
