#!/usr/bin/env bash
# libBravikSDK against scanimage: a feeder scan of 10 A4 pages at 300 dpi in
# colour from SANE's test backend. Both write every page as a PNM file into
# the same memory-backed folder, so that neither waits on a disk; the driver
# also runs once without writing, which leaves the library's own work. Prints
# the time ratios (target: within 5 %) and the driver's peak memory for one
# page and for ten (it must not grow with the page count: one page buffer at
# a time).
set -euo pipefail
build=${1:-build}
driver="$build/bin/braviksdk_scan"
if [ ! -x "$driver" ]; then
  echo "braviksdk: $driver is not built (configure with -DPAGINOR_BENCH=ON)"
  exit 1
fi
for tool in scanimage /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "braviksdk: $tool is missing (scripts/install-deps)"; exit 1; }
done

shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d)
out=$(mktemp -d -p "$shm")
trap 'rm -rf "$work" "$out"' EXIT
echo test > "$work/dll.conf"
cat > "$work/test.conf" <<CONF
number_of_devices 1
mode Color
depth 8
resolution 300.0
test-picture "Solid black"
geometry_max 300.0
tl_x 0.0
tl_y 0.0
br_x 210.0
br_y 297.0
CONF
export SANE_CONFIG_DIR="$work"

feeder="Automatic Document Feeder"
settings=(mode=Color resolution=300 tl-x=0 tl-y=0 br-x=210 br-y=297)
runs=7

# measure LABEL COMMAND...: best wall time (s) and largest peak memory (kB) of
# $runs runs, and the pages the command reports.
measure() {
  local label=$1 best="" peak=0 secs kb pages
  shift
  for _ in $(seq "$runs"); do
    rm -f "$out"/*
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/log" 2>&1 || {
      echo "braviksdk: $label failed:"; tail -5 "$work/log"; exit 1; }
    read -r secs kb < "$work/time"
    if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$secs; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  pages=$(grep -o '[0-9]* pages' "$work/log" | tail -1)
  printf '  %-34s %6.2f s  peak %6.1f MB  %s\n' "$label" "$best" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$pages"
  result_secs=$best
  result_kb=$peak
}

echo "braviksdk: feeder, 10 A4 pages, 300 dpi colour (SANE test backend), best of $runs"
measure "scanimage --batch --format=pnm" scanimage -d test:0 --source "$feeder" --mode Color --resolution 300 \
  -l 0 -t 0 -x 210 -y 297 --format=pnm --batch="$out/out%d.pnm"
scan_secs=$result_secs
scan_kb=$result_kb
measure "libBravikSDK, PNM files" "$driver" test:0 "$out/out%d.pnm" "$feeder" "${settings[@]}"
sdk_secs=$result_secs
sdk_kb=$result_kb
measure "libBravikSDK, pages not written" "$driver" test:0 - "$feeder" "${settings[@]}"
bare_secs=$result_secs
measure "libBravikSDK, 1 page" "$driver" test:0 "$out/out%d.pnm" Flatbed "${settings[@]}"
one_kb=$result_kb

awk -v s="$sdk_secs" -v b="$bare_secs" -v r="$scan_secs" -v m10="$sdk_kb" -v m1="$one_kb" -v ms="$scan_kb" 'BEGIN {
  printf "  time ratio libBravikSDK / scanimage: %.3f writing PNM, %.3f not writing (target <= 1.05)\n", s / r, b / r
  printf "  peak memory 10 pages / 1 page: %.3f (one page buffer at a time; scanimage streams: %.1f MB)\n", m10 / m1, ms / 1024
}'
