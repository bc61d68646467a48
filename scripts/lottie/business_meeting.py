#!/usr/bin/env python3
"""Writes the sign-in page's background animation, a small business meeting, as Lottie JSON.

Drawn with the shapes of lottie_kit.py. Run it again after a change:
    scripts/lottie/business_meeting.py > app/assets/images/lottie/vc_business-meeting.json
"""
from lottie_kit import FRAMES, H, W, animated, ellipse, fill, group, layer, loop, person, rect, write

# The room: wall, floor and soft light.
layer("room", [
    group("floor", [rect((W, 130), (W / 2, H - 65)), fill("#DCE6F7")]),
    group("wall", [rect((W, H - 130), (W / 2, (H - 130) / 2)), fill("#EEF3FC")]),
])

# Drifting circles: they also show through the frosted panel on the right.
for i, (x, y, d, colour, dx, dy) in enumerate([
        (120, 90, 150, "#C9DAFB", 30, 18), (400, 70, 90, "#FBD9C9", -20, 24), (600, 140, 220, "#D6CCF7", 40, -30),
        (760, 380, 260, "#BFE3F2", -36, 20), (540, 440, 140, "#FCE7B2", 24, -18), (820, 90, 120, "#F7C6D9", -28, 30)]):
    layer(f"circle {i}", [group("circle", [ellipse((d, d)), fill(colour)])],
          position=animated(loop([[x, y, 0], [x + dx, y + dy, 0]])), opacity=70)

# The chart on the wall: a board and three bars that rise and fall.
layer("board", [
    group("frame", [rect((190, 124), (0, 0), 10), fill("#FFFFFF")]),
    group("baseline", [rect((150, 3), (0, 44)), fill("#9DB1D6")]),
], position=(150, 120))
for i, (x, colour, heights) in enumerate([(-45, "#5B8DEF", [40, 70]), (0, "#F2A65A", [65, 35]),
                                          (45, "#4CC3A5", [50, 85])]):
    keys = loop([[100, h / 85 * 100, 100] for h in heights])
    layer(f"bar {i}", [group("bar", [rect((26, 85), (0, -42.5), 4), fill(colour)])],
          position=(150 + x, 164), scale=animated(keys))

# Speech bubbles over the people, taking turns.
for i, (x, y, colour, start) in enumerate([(92, 250, "#FFFFFF", 0), (236, 222, "#FFFFFF", 80),
                                           (378, 250, "#FFFFFF", 160)]):
    grow = [(0, [0, 0, 100])]
    if start > 0:
        grow.append((start, [0, 0, 100]))
    grow += [(start + 12, [100, 100, 100]), (start + 62, [100, 100, 100]), (start + 74, [0, 0, 100]),
             (FRAMES, [0, 0, 100])]
    dots = [group(f"dot {j}", [ellipse((7, 7), (-14 + 14 * j, 0)), fill("#7C8DB5")]) for j in range(3)]
    layer(f"bubble {i}", dots + [
        group("tail", [rect((12, 12), (-16, 18), 2), fill(colour)], rotation=45),
        group("cloud", [rect((64, 38), (0, 0), 19), fill(colour)]),
    ], position=(x, y), anchor=(-16, 24), scale=animated(grow))

# The people, then the table in front of them.
person("left person", 110, 398, "#5B8DEF", "#F1C7A5", "#3B2F2F", 0)
person("middle person", 236, 376, "#F2A65A", "#C98E6B", "#1F1A17", 1)
person("right person", 362, 398, "#4CC3A5", "#F5D3B8", "#6B4A2B", 0)
layer("table", [
    group("cup right", [rect((16, 18), (70, -30), 3), fill("#FFFFFF")]),
    group("cup left", [rect((16, 18), (-90, -30), 3), fill("#FFFFFF")]),
    group("laptop", [rect((70, 6), (0, -22), 2), fill("#9DB1D6"),
                     rect((56, 38), (0, -44), 4), fill("#4A5A7A")]),
    group("top", [rect((340, 22), (0, -8), 8), fill("#3E4C6B")]),
    group("legs", [rect((14, 90), (-140, 40), 3), fill("#56668A"),
                   rect((14, 90), (140, 40), 3), fill("#56668A")]),
], position=(236, 420))

# A plant in the corner, swaying.
layer("plant", [
    group("leaf a", [ellipse((26, 70), (0, -40)), fill("#4CAF7A")], rotation=-25),
    group("leaf b", [ellipse((26, 76), (0, -44)), fill("#3E9B6B")], rotation=20),
    group("leaf c", [ellipse((24, 84), (0, -48)), fill("#5CC08A")]),
    group("pot", [rect((44, 46), (0, 22), 8), fill("#D98B5F")]),
], position=(430, 470), anchor=(0, 0), rotation=animated(loop([-3, 3])))

write("business meeting")
