"""Shape helpers of the account screens' background animations, written as Lottie JSON.

Only shape layers made of groups, rectangles, ellipses, fills and transforms are used, with
linear keyframes in the classic start/end form: what Qt's Lottie player draws, also with the
software scene graph.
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
    """A person from the waist up: body, head and hair; the body breathes and the head nods."""
    bob = loop([[x, y, 0], [x, y - 3, 0]] if phase == 0 else [[x, y - 3, 0], [x, y, 0]])
    nod = loop([0, 4, 0, -3] if phase == 0 else [-3, 0, 4, 0])
    layer(name, [
        group("head", [ellipse((30, 8), (0, -104)), fill(hair),
                       ellipse((34, 36), (0, -88)), fill(skin)],
              position=(0, -70), anchor=(0, -70), rotation=animated(nod)),
        group("neck", [rect((12, 12), (0, -66), 3), fill(skin)]),
        group("body", [rect((56, 70), (0, -26), 22), fill(shirt)]),
    ], position=animated(bob))


def write(name):
    """Writes the layers to standard output, the first one made drawn at the back."""
    layers.reverse()  # Lottie draws the first layer on top
    for index, entry in enumerate(layers):
        entry["ind"] = index + 1
    json.dump({"v": "5.5.2", "fr": 30, "ip": 0, "op": FRAMES, "w": W, "h": H, "nm": name, "ddd": 0,
               "assets": [], "layers": layers}, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")
