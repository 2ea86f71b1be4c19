#!/usr/bin/env bash
# The whole road as a user meets it, as whole processes, interleaved: the
# driver starts the real main window, waits for the device list, opens the
# test scanner, clicks Scan on a feeder batch of ten A4 pages at 300 dpi in
# colour (SANE's test backend), then the Files tab, and ends once the tab
# shows the tenth file. Its reference does the same steps with the tools: a
# bare Qt window to its first paint, `scanimage -L`, and scanimage --batch
# --format=jpeg of the same batch. scanimage's JPEGs are of quality 75, the
# program's of 50: the ratio is shown as it is, and at the same quality
# (target: at most 2), with scanimage's time less the processor time that
# ten pages take at 75 more than at 50 (common/scanimage.sh). Prints minimum
# and median of both, the bytes each wrote, and the driver's own figure from
# the Scan click to the tenth file shown.
set -euo pipefail
build=${1:-build}
driver=$(realpath "$build/bin/road_driver" 2> /dev/null || true)
timer=$(realpath "$build/bin/startup_timer" 2> /dev/null || true)
bare=$(realpath "$build/bin/startup_bare_window" 2> /dev/null || true)
for f in "$driver" "$timer" "$bare"; do
  [ -x "$f" ] || { echo "road: a driver is not built in $build/bin (configure with -DPAGINOR_BENCH=ON)"; exit 1; }
done
for tool in scanimage /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "road: $tool is missing (scripts/install-deps)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_figures="$work/figures"
. "$(dirname "$0")/common/interleave.sh"
. "$(dirname "$0")/common/scanimage.sh"
mkdir -p "$work/sane"
echo test > "$work/sane/dll.conf"
cat > "$work/sane/test.conf" <<CONF
number_of_devices 1
test-picture "Color pattern"
geometry_max 300.0
CONF
export SANE_CONFIG_DIR="$work/sane" MORVIK_VIRTUAL=only:0 QT_QPA_PLATFORM=offscreen work driver timer bare
rounds=${ROAD_BENCH_RUNS:-5}
quality_sides "$work/quality" 10 -d test:0 --mode Color --resolution 300 -l 0 -t 0 -x 210 -y 297

side_road() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/home" timeout 300 "$driver" "$work/out" 10 > "$work/road.last"
}
side_tools() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/home" "$timer" 20000 "first paint" "$bare" > /dev/null &&
    scanimage -L > /dev/null &&
    reference_scan 120 -d test:0 --source "Automatic Document Feeder" \
      --mode Color --resolution 300 -l 0 -t 0 -x 210 -y 297 --format=jpeg --batch="$work/out/page%d.jpg"
}
bench_prepare() {
  rm -rf "$work/home" "$work/out"
  mkdir -p "$work/home/Documents" "$work/home/Downloads" "$work/out"
}
clicks=()
bench_check() {
  local files
  [ "$1" = road ] || [ "$1" = tools ] || return 0
  files=$(find "$work/out" -name '*.jpg' | wc -l)
  [ "$files" -eq 10 ] || { echo "  $1 wrote $files files, not 10:"; tail -5 "$2"; return 1; }
  jpeg_bytes "$work/out" > "$work/$1.bytes"
  if [ "$1" = road ]; then clicks+=("$(awk '/^road / { print $2 * 1000 }' "$work/road.last")"); fi
}

echo "road: start, device list, a feeder batch of 10 pages into the Files tab, whole processes," \
  "$rounds rounds interleaved"
interleave "$rounds" road tools q75 q50
show "FendoApp road (road_driver), JPEG q50" road
show "bare window, scanimage -L, --batch, q75" tools
awk -v a="$(cat "$work/road.bytes")" -v b="$(cat "$work/tools.bytes")" 'BEGIN {
  printf "  JPEG written: %.1f MB by the road at quality 50, %.1f MB by scanimage at 75\n", a / 1e6, b / 1e6 }'
printf '%s\n' "${clicks[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "  of it, Scan click to the tenth file shown: min %.0f ms, median %.0f ms\n", v[1], v[int((NR + 1) / 2)] }'
quality_cost
quality_ratio "road / tools" road tools 2
