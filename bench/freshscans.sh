#!/usr/bin/env bash
# Counts the fresh processes whose feeder scan hangs. SANE's thread-based
# readers (the test backend's among them) can deadlock a process the first
# time one of them ends or is cancelled, and only then: so what counts is
# many new processes, not many pages in one. For each road, RUNS processes
# (the second argument, else FRESHSCANS_RUNS, else 200; make bench runs the
# 200) each scan one feeder batch of 10 A4 pages at 300 dpi in colour from
# the test backend ("Color pattern"):
#   library  braviksdk_scan, the scanner library alone (pages not written)
#   worker   scanner_road -b 2, the scanner worker: list, options and two
#            batches, every page through the image pipeline into a JPEG file
# Every run is a process of its own under a `timeout` of FRESHSCANS_LIMIT
# seconds (60; a run takes about a second alone): one that it cut off hung.
# FRESHSCANS_JOBS processes run at once (the cores), the two roads taking
# turns, so that 200 of each take a minute or two: each process still meets
# the race by itself, on a machine the others load; FRESHSCANS_JOBS=1 runs
# them one after another. Prints for each road how many of RUNS hung and how
# many failed otherwise (a status not 0, or fewer pages than asked), with the
# last output of the first of each; exits 1 when any hung or failed.
set -euo pipefail
build=${1:-build}
runs=${2:-${FRESHSCANS_RUNS:-200}}
jobs=${FRESHSCANS_JOBS:-$(nproc)}
export scan_limit=${FRESHSCANS_LIMIT:-60}
. "$(dirname "$0")/common/testbackend.sh"
sdk_driver=$(bench_driver freshscans "$build" braviksdk_scan) || exit 1
worker_driver=$(bench_driver freshscans "$build" scanner_road) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
test_backend "$work/sane" 'test-picture "Color pattern"' "geometry_max 300.0"
export work sdk_driver worker_driver

# fresh_run ROAD K: one process of the road; its status (or "pages") in
# ROAD.K, its folder kept only when it did not end well.
fresh_run() {
  local road=$1 k=$2 dir="$work/$1/$2" status=0
  mkdir -p "$dir/home/Documents" "$dir/home/Downloads" "$dir/out"
  case $road in
    library) sdk_scan 1 - "$feeder" ;;
    worker) worker_home="$dir/home" worker_scan 2 "$dir/out" 0 ;;
  esac > "$dir/log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    case $road in
      library) grep -q '^10 pages, status 0$' "$dir/log" || status=pages ;;
      worker) [ "$(find "$dir/out" -name '*.jpg' | wc -l)" -eq 20 ] || status=pages ;;
    esac
  fi
  echo "$status" > "$work/$road.$k"
  if [ "$status" = 0 ]; then rm -rf "$dir"; fi
}
export -f fresh_run

# tally ROAD LABEL: its line; returns 1 when a run of it hung or failed.
tally() {
  local road=$1 hung=0 failed=0 first_hung='' first_failed='' k status
  for ((k = 1; k <= runs; ++k)); do
    status=$(cat "$work/$road.$k" 2> /dev/null || echo missing)
    case $status in
      0) ;;
      124) hung=$((hung + 1)) && first_hung=${first_hung:-$k} ;;
      *) failed=$((failed + 1)) && first_failed=${first_failed:-$k} ;;
    esac
  done
  printf '  %-44s %4d of %d hung, %d failed otherwise\n' "$2" "$hung" "$runs" "$failed"
  if [ -n "$first_hung" ]; then
    echo "    run $first_hung hung; its last output:"
    tail -3 "$work/$road/$first_hung/log" | sed 's/^/      /'
  fi
  if [ -n "$first_failed" ]; then
    echo "    run $first_failed failed (status $(cat "$work/$road.$first_failed")); its last output:"
    tail -3 "$work/$road/$first_failed/log" 2> /dev/null | sed 's/^/      /'
  fi
  [ "$hung" -eq 0 ] && [ "$failed" -eq 0 ]
}

echo "freshscans: $runs fresh processes a road, each a feeder scan of A4 pages at 300 dpi colour" \
  "(SANE test backend), $jobs at once, a timeout of ${scan_limit} s each"
start=$(date +%s)
for ((k = 1; k <= runs; ++k)); do
  echo "library $k"
  echo "worker $k"
done | xargs -P "$jobs" -n 2 bash -c 'fresh_run "$0" "$1"'
echo "  $((2 * runs)) processes in $(($(date +%s) - start)) s"
status=0
tally library "libBravikSDK (braviksdk_scan, 10 pages)" || status=1
tally worker "scanner worker (scanner_road -b 2, 20 pages)" || status=1
exit $status
