"""The launcher's stored JSON forms, written the way the launcher writes them: compact, members in a
fixed order, floats as the shortest text that reads back as the same single-precision value, an integral
value keeping ".0"."""

import json

import numpy as np

MODULE_NAME = "Quilby"
BACKGROUND_LAYER = -100
BACKGROUND_DEPTH = 1000.0


def _text(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return np.format_float_positional(np.float32(value), unique=True, trim="0")
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, dict):
        return "{" + ",".join(_text(k) + ":" + _text(v) for k, v in value.items()) + "}"
    return "[" + ",".join(_text(v) for v in value) + "]"


def dumps(value):
    return _text(value)


def vec2(x, y):
    return {"x": float(x), "y": float(y)}


def vec3(x, y, z=0.0):
    return {"x": float(x), "y": float(y), "z": float(z)}


def color(r, g, b, a=1.0):
    return {"r": float(r), "g": float(g), "b": float(b), "a": float(a)}


def _timing(start, end, loops, loop_delay):
    return {"startTime": float(start), "endTime": float(end), "loops": loops, "loopDelay": float(loop_delay)}


def _effect(kind, own, ease, start, end, loops=False, loop_delay=0.0):
    entry = {"$type": f"{kind}, {MODULE_NAME}", **own}
    if ease is not None:
        entry["ease"] = ease
    entry.update(_timing(start, end, loops, loop_delay))
    return entry


# ---------------------------------------------------------------- the nine effects

def move(to, start, end, ease="OutCubic", loops=False, loop_delay=0.0):
    return _effect("MovementAnimation", {"finalPosition": vec3(*to)}, ease, start, end, loops, loop_delay)


def rotate(to_degrees, start, end, ease="Linear", loops=False, loop_delay=0.0):
    own = {"finalRotation": vec3(0, 0, to_degrees), "rotationMode": "ALWAYS_RIGHT"}
    return _effect("RotationAnimation", own, ease, start, end, loops, loop_delay)


def size(to, start, end, ease="OutQuad", loops=False, loop_delay=0.0):
    return _effect("SizeAnimation", {"finalSize": vec3(to, to, 1)}, ease, start, end, loops, loop_delay)


def path(points, start, end, ease="InOutSine", kind="CatmullRom", loops=False, loop_delay=0.0):
    own = {"positions": [vec2(x, y) for x, y in points], "pathType": kind}
    return _effect("PathAnimation", own, ease, start, end, loops, loop_delay)


def scroll(dx, dy, speed, start, end, loops=False, loop_delay=0.0):
    own = {"offsetX": float(dx), "offsetY": float(dy), "speedPerSecond": float(speed)}
    return _effect("ScrollAnimation", own, None, start, end, loops, loop_delay)


def shadow(rgba, direction, fill_time, start=0.0, end=-1.0):
    own = {"shadowColor": color(*rgba), "shadowDirection": vec2(*direction), "shadowFillTime": float(fill_time)}
    return _effect("ShadowAnimation", own, "OutQuad", start, end)


def glow(rgba, reach, fill_time, start=0.0, end=-1.0):
    own = {"outlineColor": color(*rgba), "outlineDirection": vec2(reach, reach),
           "outlineFillTime": float(fill_time)}
    return _effect("OutlineAnimation", own, "OutQuad", start, end)


def fade_in(start, end):
    return _effect("FadeInAnimation", {}, "OutQuad", start, end)


def fade_out(start, end):
    return _effect("FadeOutAnimation", {}, "InQuad", start, end)


# ---------------------------------------------------------------- layers and documents

def layer(image_name, order, effects=(), position=(0, 0), scale=1.0, rotation=0.0, tint=(1, 1, 1, 1),
          start=0.0, end=-1.0, is_gif=False, refresh_after_end=True, speed=1.0):
    sx, sy = (scale, scale) if isinstance(scale, (int, float)) else scale
    return {
        "imageName": image_name, "enabled": True, "freezeLastFrame": False,
        "refreshAfterEnd": refresh_after_end, "isIcon": False, "playbackSpeed": float(speed),
        "isVideo": False, "isGif": is_gif, "layer": order, "animationList": list(effects),
        "startTime": float(start), "endTime": float(end), "initialColor": color(*tint),
        "initialLocalPosition": vec3(*position), "initialLocalScale": vec3(sx, sy, 1),
        "initialLocalRotation": vec3(0, 0, rotation),
    }


def background(rgb, stage):
    return layer("Background", BACKGROUND_LAYER, position=(0, 0, BACKGROUND_DEPTH), scale=stage, tint=(*rgb, 1))


def document(kind, name, layers, background_layer, doc_id, last_edited, duration=5.0, loop_audio=False):
    return {
        "type": kind, "name": name, "images": layers, "background": background_layer, "id": doc_id,
        "lastEdited": last_edited, "duration": float(duration), "shouldLoopAudio": loop_audio,
    }


def file_safe(name):
    """The document name as its package file name holds it: lower case, no spaces."""
    return name.lower().replace(" ", "")


def package_name(kind, name, doc_id):
    return f"{kind.lower()}_{file_safe(name)}_{doc_id}.zip"


def channel(name, package, grid, x, y, channel_id, icon_package, banner_package):
    return {
        "info": {"name": name, "packageName": package, "iconAsBytes": None},
        "gridNumber": grid, "xPosition": x, "yPosition": y, "id": channel_id,
        "IconAnimation": icon_package, "BannerAnimation": banner_package,
    }


def channel_file_name(package, channel_id):
    return f"channel_{package.lower().replace(' ', '')}_{channel_id}.json"
