#!/usr/bin/env bash
# The whole road as a user meets it: from the Scan click on a feeder batch of
# ten A4 pages at 300 dpi in colour (SANE's test backend) to the tenth file
# shown in the Files tab of the real main window, against scanimage --batch
# --format=jpeg of the same batch. Prints the ratio (target: at most 2).
set -euo pipefail
build=${1:-build}
driver="$build/bin/road_driver"
if [ ! -x "$driver" ]; then
  echo "road: $driver is not built (configure with -DPAGINOR_BENCH=ON)"
  exit 1
fi
command -v scanimage > /dev/null || { echo "road: scanimage is missing (scripts/install-deps)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sane"
echo test > "$work/sane/dll.conf"
cat > "$work/sane/test.conf" <<CONF
number_of_devices 1
test-picture "Color pattern"
geometry_max 300.0
CONF
export SANE_CONFIG_DIR="$work/sane" MORVIK_VIRTUAL=only:0 QT_QPA_PLATFORM=offscreen
runs=${ROAD_BENCH_RUNS:-3}

best_road=""
for _ in $(seq "$runs"); do
  home="$work/home" && rm -rf "$home" && mkdir -p "$home/Documents" "$home/Downloads" "$work/out"
  rm -rf "$work/out"/*
  line=$(HOME="$home" XDG_RUNTIME_DIR="$home" timeout 300 "$driver" "$work/out" 10 2>"$work/log" | grep '^road ' || true)
  [ -n "$line" ] || { echo "road: the driver failed:"; tail -5 "$work/log"; exit 1; }
  secs=$(echo "$line" | awk '{ print $2 }')
  if [ -z "$best_road" ] || awk -v a="$secs" -v b="$best_road" 'BEGIN { exit !(a < b) }'; then best_road=$secs; fi
done
best_scan=""
for _ in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  start=$(date +%s.%N)
  timeout 120 scanimage -d test:0 --source "Automatic Document Feeder" --mode Color --resolution 300 \
    -l 0 -t 0 -x 210 -y 297 --format=jpeg --batch="$work/out/page%d.jpg" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  [ "$(find "$work/out" -name '*.jpg' | wc -l)" -eq 10 ] || { echo "road: scanimage wrote no batch of 10"; exit 1; }
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  if [ -z "$best_scan" ] || awk -v a="$secs" -v b="$best_scan" 'BEGIN { exit !(a < b) }'; then best_scan=$secs; fi
done
awk -v r="$best_road" -v s="$best_scan" -v n="$runs" 'BEGIN {
  printf "road: Scan click to the tenth file in the Files tab %.2f s, scanimage --batch (jpeg) %.2f s, best of %d\n", r, s, n
  printf "road: ratio %.3f (target <= 2)\n", r / s
}'
