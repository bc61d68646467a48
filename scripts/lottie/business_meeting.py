#!/usr/bin/env python3
"""Writes the sign-in page's background animation, a small business meeting, as Lottie JSON.

Only shape layers made of groups, rectangles, ellipses, fills and transforms are used, with
linear keyframes in the classic start/end form: what Qt's Lottie player draws, also with the
software scene graph. Run it again after a change:
    scripts/lottie/business_meeting.py > app/assets/images/lottie/vc_business-meeting.json
"""
import json
import sys

W, H = 860, 540
FRAMES = 240  # 8 s at 30 frames per second, looping


def rgb(hex_text):
    hex_text = hex_text.lstrip("#")
    return [round(int(hex_text[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [1]


def static(value):
    return {"a": 0, "k": value}


def animated(keys):
    """keys: [(frame, value), ...]; each span eases in and out; the last key closes the loop."""
    frames = []
    for (t, start), (_, end) in zip(keys, keys[1:]):
        dims = len(start) if isinstance(start, list) else 1
        start = start if isinstance(start, list) else [start]
        end = end if isinstance(end, list) else [end]
        frames.append({"t": t, "s": start, "e": end,
                       "i": {"x": [0.45] * dims, "y": [1] * dims},
                       "o": {"x": [0.55] * dims, "y": [0] * dims}})
    frames.append({"t": keys[-1][0]})
    return {"a": 1, "k": frames}


def group_transform(position=(0, 0), anchor=(0, 0), scale=(100, 100), rotation=0, opacity=100):
    def prop(value):
        return value if isinstance(value, dict) else static(list(value) if isinstance(value, tuple) else value)
    return {"ty": "tr", "nm": "transform", "p": prop(position), "a": prop(anchor), "s": prop(scale),
            "r": prop(rotation), "o": prop(opacity), "sk": static(0), "sa": static(0)}


def rect(size, position=(0, 0), radius=0):
    return {"ty": "rc", "nm": "rect", "d": 1, "s": static(list(size)), "p": static(list(position)),
            "r": static(radius)}


def ellipse(size, position=(0, 0)):
    return {"ty": "el", "nm": "ellipse", "d": 1, "s": static(list(size)), "p": static(list(position))}


def fill(colour, opacity=100):
    return {"ty": "fl", "nm": "fill", "c": static(rgb(colour)), "o": static(opacity), "r": 1}


def group(name, items, **transform):
    return {"ty": "gr", "nm": name, "it": items + [group_transform(**transform)]}


layers = []


def layer(name, shapes, position=(0, 0), anchor=(0, 0), scale=(100, 100), rotation=0, opacity=100):
    def prop(value, dims):
        if isinstance(value, dict):
            return value
        if isinstance(value, tuple):
            return static(list(value) + [0] * (dims - len(value)))
        return static(value)
    layers.append({
        "ddd": 0, "ind": len(layers) + 1, "ty": 4, "nm": name, "sr": 1, "ao": 0,
        "ks": {"o": prop(opacity, 1), "r": prop(rotation, 1), "p": prop(position, 3),
               "a": prop(anchor, 3), "s": prop(scale, 3)},
        "shapes": shapes, "ip": 0, "op": FRAMES, "st": 0, "bm": 0,
    })


def loop(values, frames=FRAMES):
    """Evenly spaced keys over the loop, back to the first value at its end."""
    step = frames / len(values)
    return [(round(i * step), v) for i, v in enumerate(values)] + [(frames, values[0])]


def person(name, x, y, shirt, skin, hair, phase):
    """A seated person: body, head and hair; the body breathes and the head nods."""
    bob = loop([[x, y, 0], [x, y - 3, 0]] if phase == 0 else [[x, y - 3, 0], [x, y, 0]])
    nod = loop([0, 4, 0, -3] if phase == 0 else [-3, 0, 4, 0])
    layer(name, [
        group("head", [ellipse((30, 8), (0, -104)), fill(hair),
                       ellipse((34, 36), (0, -88)), fill(skin)],
              position=(0, -70), anchor=(0, -70), rotation=animated(nod)),
        group("neck", [rect((12, 12), (0, -66), 3), fill(skin)]),
        group("body", [rect((56, 70), (0, -26), 22), fill(shirt)]),
    ], position=animated(bob))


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

# Lottie draws the first layer on top: the room must come last.
layers.reverse()
for index, entry in enumerate(layers):
    entry["ind"] = index + 1

json.dump({"v": "5.5.2", "fr": 30, "ip": 0, "op": FRAMES, "w": W, "h": H, "nm": "business meeting", "ddd": 0,
           "assets": [], "layers": layers}, sys.stdout, separators=(",", ":"))
sys.stdout.write("\n")
