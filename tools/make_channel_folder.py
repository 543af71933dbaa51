#!/usr/bin/env python3
"""Makes a data folder holding COUNT channels made from the default channels, for measuring the launcher
at scale: the defaults are taken in turn, each channel with its own copy of its icon and banner packages
(as a user who made or downloaded that many would have), placed page by page, PER_PAGE to a page (two
columns), with preferences that open straight onto the grid with enough pages for them all.

    /usr/bin/python3 tools/make_channel_folder.py OUT_DIR COUNT [--per-page 8]

then run, for example, build/app/quilby --headless --data-dir OUT_DIR ...
OUT_DIR must not exist yet, or be empty. Uses only Python's standard library.
"""

import argparse
import json
import math
import shutil
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULTS = ROOT / "assets" / "defaults"
MAX_PAGES = 20
FIRST_ID = 1_800_000_000_000


def read_defaults():
    return json.loads((DEFAULTS / "defaults.json").read_text(encoding="utf-8"))


def copy_package(kind_folder, name, copy_name, out):
    source = DEFAULTS / "Animations" / kind_folder / (name + ".zip")
    target = out / "Animations" / kind_folder / copy_name
    shutil.copyfile(source, target)


def make_channel(default, number, per_page, out):
    """The channel file and its two packages for channel `number`; their names carry its own id."""
    channel = json.loads((DEFAULTS / "Channels" / (default["channel"] + ".json")).read_text(encoding="utf-8"))
    channel_id = FIRST_ID + number
    icon = f"icon_scale{number}_{channel_id}.zip"
    banner = f"banner_scale{number}_{channel_id}.zip"
    copy_package("Icons", default["icon"], icon, out)
    copy_package("Banners", default["banner"], banner, out)
    cell = number % per_page
    channel.update(
        {
            "gridNumber": number // per_page,
            "xPosition": cell % 2,
            "yPosition": cell // 2,
            "id": channel_id,
            "IconAnimation": icon,
            "BannerAnimation": banner,
        }
    )
    package = channel["info"]["packageName"]
    (out / "Channels" / f"channel_{package}_{channel_id}.json").write_text(
        json.dumps(channel, separators=(",", ":")), encoding="utf-8"
    )


def write_preferences(out, pages):
    # The launcher's preference file: each key with its kind.
    prefs = {
        "FirstTimeOpening": {"int": 0},
        "FixedQuilbyShop": {"int": 1},
        "HasOpenedEditor": {"int": 1},
        "Language": {"string": "English"},
        "NumberOfPages": {"int": pages},
    }
    (out / "prefs.json").write_text(json.dumps(prefs, indent=1), encoding="utf-8")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=Path)
    parser.add_argument("count", type=int)
    parser.add_argument("--per-page", type=int, default=8)
    args = parser.parse_args(argv)
    if args.per_page < 2 or args.per_page % 2:
        parser.error("--per-page must be an even number of at least 2")
    pages = max(4, math.ceil(args.count / args.per_page))
    if args.count < 0 or pages > MAX_PAGES:
        parser.error(f"{args.count} channels do not fit {MAX_PAGES} pages of {args.per_page}")
    if args.out.exists() and any(args.out.iterdir()):
        parser.error(f"{args.out} is not empty")
    for folder in ("Channels", "Animations/Icons", "Animations/Banners"):
        (args.out / folder).mkdir(parents=True, exist_ok=True)
    defaults = read_defaults()
    for number in range(args.count):
        make_channel(defaults[number % len(defaults)], number, args.per_page, args.out)
    write_preferences(args.out, pages)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
