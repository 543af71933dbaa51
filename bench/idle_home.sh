#!/usr/bin/env bash
# The idle home screen over 30 s: CPU time and frames drawn, with the shipped icons playing and with
# still icons (the same packages with their effects and GIF layers taken out), in a window drawn by SDL's
# software renderer (on Xvfb) and headless. Each figure is a run of 40 s less a run of 10 s, so that the
# start and the loading of the channels drop out. Usage: bench/idle_home.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
quilby="$build/app/quilby"
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The first run copies the shipped channels; the tap on the start screen loads them.
printf '2.0 tap 540 1200\n' >"$work/tap.input"
mkdir "$work/playing"
"$quilby" --headless --size 1080x1920 --fixed-step 0.05 --data-dir "$work/playing" --input "$work/tap.input" \
    --run-for 8 >/dev/null 2>&1
# The next start replaces the shop channel's packages with the shipped ones, once: it runs before the
# copy, or it would put the effects and GIF layers back into the still icons' shop package.
"$quilby" --headless --size 1080x1920 --fixed-step 0.05 --data-dir "$work/playing" --run-for 1 >/dev/null 2>&1
cp -r "$work/playing" "$work/still"
/usr/bin/python3 - "$work/still/Animations/Icons" <<'PY'
import json, pathlib, sys, zipfile
for package in pathlib.Path(sys.argv[1]).glob("*.zip"):
    with zipfile.ZipFile(package) as source:
        entries = {name: source.read(name) for name in source.namelist()}
    document = json.loads(entries["animation.json"])
    document["images"] = [layer for layer in document["images"] if not layer["isGif"] and not layer["isVideo"]]
    for layer in document["images"]:
        layer["animationList"] = []
    entries["animation.json"] = json.dumps(document).encode()
    with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as target:
        for name, data in entries.items():
            target.writestr(name, data)
PY

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x2000x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1

# CPU seconds (user + system) and frames drawn of one run of that many seconds.
run() {
    local folder=$1 seconds=$2 mode=$3 log="$work/run.log"
    local start
    rm -f "$log"
    if [ "$mode" = window ]; then
        DISPLAY=$display SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software /usr/bin/time -f '%U %S' -o "$work/time" \
            "$quilby" --size 1080x1920 --data-dir "$work/$folder" --input "$work/tap.input" --run-for "$seconds" \
            --log "$log" >/dev/null 2>&1
    else
        /usr/bin/time -f '%U %S' -o "$work/time" "$quilby" --headless --size 1080x1920 --data-dir "$work/$folder" \
            --input "$work/tap.input" --run-for "$seconds" --log "$log" >/dev/null 2>&1
    fi
    read -r user system <"$work/time"
    local drawn frames
    read -r drawn frames < <(sed -n 's/.*Drew \([0-9]*\) of \([0-9]*\) frames.*/\1 \2/p' "$log" | tail -1)
    echo "$(echo "$user + $system" | bc) $drawn $frames"
}

printf '%-8s %-8s %12s %14s %8s\n' icons where "CPU (30 s)" "frames drawn" frames
for folder in playing still; do
    for mode in window headless; do
        read -r cpuShort drawnShort framesShort < <(run "$folder" 10 "$mode")
        read -r cpuLong drawnLong framesLong < <(run "$folder" 40 "$mode")
        printf '%-8s %-8s %11.2fs %14d %8d\n' "$folder" "$mode" "$(echo "$cpuLong - $cpuShort" | bc)" \
            $((drawnLong - drawnShort)) $((framesLong - framesShort))
    done
done
