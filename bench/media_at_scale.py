#!/usr/bin/env python3
"""Measures the launcher at scale, side by side in one run: for data folders of 7, 40 and 160 channels at
1080x1920 (8 to a page) and 200 at 1080x2400 (10 to a page), made fresh by tools/make_channel_folder.py
under a new temporary folder,
  - the peak memory (maximum resident set) of a headless start: the tap, the load, six seconds of grid;
  - the time from the tap to the grid, and the single-core floor of decoding page 0's icons, on one core
    and on four (taskset), with their ratio;
  - how long an opening channel waits for a banner not decoded yet, against the 0.55 s zoom.

    /usr/bin/python3 bench/media_at_scale.py [BUILD_DIR]     (default: build-release, else build)

Prints a Markdown table for bench/README.md.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CASES = [(7, "1080x1920", 8), (40, "1080x1920", 8), (160, "1080x1920", 8), (200, "1080x2400", 10)]
CORES = [("1 core", "0"), ("4 cores", "0-3")]


def build_dir(argv):
    if argv:
        return Path(argv[0]).resolve()
    for name in ("build-release", "build"):
        if (ROOT / name / "app" / "quilby").exists():
            return ROOT / name
    sys.exit("no build folder with app/quilby")


def make_folder(parent, count, per_page):
    folder = parent / f"channels{count}"
    subprocess.run(
        [sys.executable, str(ROOT / "tools" / "make_channel_folder.py"), str(folder), str(count),
         "--per-page", str(per_page)],
        check=True,
    )
    return folder


def peak_megabytes(build, folder, size, scratch):
    """Maximum resident set of a headless start on a copy of the folder (a start writes to it)."""
    data = scratch / (folder.name + "-run")
    subprocess.run(["cp", "-r", str(folder), str(data)], check=True)
    script = scratch / "tap.input"
    script.write_text("2.0 tap 540 1200\n")
    log = scratch / (folder.name + ".log")
    timed = subprocess.run(
        ["/usr/bin/time", "-f", "%M", str(build / "app" / "quilby"), "--headless", "--size", size,
         "--fixed-step", "0.02", "--run-for", "8", "--data-dir", str(data), "--input", str(script),
         "--log", str(log)],
        capture_output=True, text=True, check=True,
    )
    if "Finished loading channels!" not in log.read_text():
        sys.exit(f"the start on {folder} never loaded its channels")
    return int(timed.stderr.strip().splitlines()[-1]) / 1024


def bench(build, folder, size, cpus, name):
    result = subprocess.run(
        ["taskset", "-c", cpus, str(build / "bench" / "quilby_bench"), f"--benchmark_filter={name}/",
         "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
        env=dict(os.environ, QUILBY_SCALE_FOLDER=str(folder), QUILBY_SCALE_SIZE=size),
    )
    runs = json.loads(result.stdout)["benchmarks"]
    # Repeated benchmarks give their median; the others their one run.
    medians = [run for run in runs if run.get("aggregate_name") == "median"]
    return medians[0] if medians else runs[0]


def main(argv):
    build = build_dir(argv)
    scratch = Path(tempfile.mkdtemp(prefix="quilby-scale-"))
    rows = []
    for count, size, per_page in CASES:
        folder = make_folder(scratch, count, per_page)
        row = {"channels": count, "size": size, "peak": peak_megabytes(build, folder, size, scratch)}
        for label, cpus in CORES:
            grid = bench(build, folder, size, cpus, "BM_TapToGrid")
            floor = bench(build, folder, size, cpus, "BM_FirstPageIconsDecodeFloor")
            banner = bench(build, folder, size, cpus, "BM_OpenUndecodedBanner")
            row[label] = (grid["real_time"], floor["real_time"], banner)
        rows.append(row)
        print(json.dumps(row), file=sys.stderr)
    base = rows[0]["peak"]
    print("| channels | size | peak memory | vs 7 | tap to grid, 1 core | floor, 1 core | ratio | "
          "tap to grid, 4 cores | ratio to the 1-core floor | banner wait median / max, 4 cores | "
          "waits past 0.6 s / late past 0.7 s |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for row in rows:
        grid1, floor1, _ = row["1 core"]
        grid4, _, banner4 = row["4 cores"]
        print(f"| {row['channels']} | {row['size']} | {row['peak']:.0f} MB | {row['peak'] / base:.2f} | "
              f"{grid1:.0f} ms | {floor1:.0f} ms | {grid1 / floor1:.2f} | {grid4:.0f} ms | {grid4 / floor1:.2f} | "
              f"{banner4['median_s']:.2f} / {banner4['max_s']:.2f} s | "
              f"{banner4['waits']:.0f} / {banner4['late']:.0f} of {banner4['banners']:.0f} |")
    subprocess.run(["rm", "-rf", str(scratch)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
