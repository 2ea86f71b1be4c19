#!/usr/bin/env bash
# The scan worker's whole road against scanimage: a feeder batch of 10 A4
# pages at 300 dpi in colour from SANE's test backend ("Color pattern"),
# every page found, cut out (isCut 1) and saved as JPEG by the worker, and
# saved as JPEG by scanimage --batch (which does no cropping). Prints the time
# ratio (target: at most 1.5) and the worker's peak memory for one page, ten
# and forty (four batches in one process): it must not grow with the page count.
set -euo pipefail
build=${1:-build}
driver="$build/bin/scanner_road"
if [ ! -x "$driver" ]; then
  echo "scanner: $driver is not built (configure with -DPAGINOR_BENCH=ON)"
  exit 1
fi
for tool in scanimage /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "scanner: $tool is missing (scripts/install-deps)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sane" "$work/home/Documents" "$work/home/Downloads"
echo test > "$work/sane/dll.conf"
cat > "$work/sane/test.conf" <<CONF
number_of_devices 1
test-picture "Color pattern"
geometry_max 300.0
CONF
export SANE_CONFIG_DIR="$work/sane"
feeder="Automatic Document Feeder"
runs=${SCANNER_BENCH_RUNS:-3}

# SANE's test backend now and then deadlocks when it cancels its reader
# thread (the thread dies holding the dynamic loader's lock), whoever its
# front end is; such a run is cut off and made again.
attempts=3
limit=30

# run COMMAND...: one timed run into an empty folder, made again after a hang.
run() {
  local status
  for _ in $(seq "$attempts"); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    status=0
    HOME="$work/home" timeout "$limit" /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/log" 2>&1 ||
      status=$?
    [ "$status" -eq 124 ] || return "$status"
    echo "  (a run hung in the test backend and was made again)"
  done
  return 1
}

# measure LABEL COMMAND...: best wall time (s), best time of the scan job the
# driver reports (s) and largest peak memory (kB) of $runs runs, each into an
# empty folder; and the files the last run wrote.
measure() {
  local label=$1 best="" peak=0 job="" secs kb this
  shift
  for _ in $(seq "$runs"); do
    run "$@" || { echo "scanner: $label failed:"; tail -5 "$work/log"; exit 1; }
    read -r secs kb < "$work/time"
    this=$(grep -o 'scan job [0-9.]*' "$work/log" | awk '{ print $3 }' || true)
    if [ -n "$this" ] && { [ -z "$job" ] || awk -v a="$this" -v b="$job" 'BEGIN { exit !(a < b) }'; }; then
      job=$this
    fi
    if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$secs; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  result_files=$(find "$work/out" -maxdepth 1 -type f -name '*.jpg' | wc -l)
  printf '  %-30s %6.2f s  peak %7.1f MB  %2d files\n' "$label" "$best" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$result_files"
  result_secs=$best
  result_kb=$peak
  result_job=$job
}

options=(mode=Color resolution=300 tl-x=0 tl-y=0 br-x=210 br-y=297)
echo "scanner: feeder, 10 A4 pages, 300 dpi colour (SANE test backend), best of $runs"
measure "scanimage --batch (jpeg)" scanimage -d test:0 --source "$feeder" --mode Color --resolution 300 \
  -l 0 -t 0 -x 210 -y 297 --format=jpeg --batch="$work/out/page%d.jpg"
scan_secs=$result_secs
measure "worker, isCut 1, 10 pages" "$driver" test:0 "$work/out" 1 jpg "source=$feeder" "${options[@]}"
road_secs=$result_secs
road_kb=$result_kb
job_secs=$result_job
measure "worker, isCut 1, 1 page" "$driver" test:0 "$work/out" 1 jpg source=Flatbed "${options[@]}"
one_kb=$result_kb
measure "worker, isCut 1, 4 x 10 pages" "$driver" -b 4 test:0 "$work/out" 1 jpg "source=$feeder" "${options[@]}"
forty_kb=$result_kb

# The road is the scan job: open, options, every page through the pipeline
# into its file. The driver's own start (loading the program's libraries,
# the scanner list and the option discovery that precede a scan in the
# program) is shown apart.
awk -v s="$road_secs" -v j="$job_secs" -v r="$scan_secs" -v m10="$road_kb" -v m1="$one_kb" -v m40="$forty_kb" 'BEGIN {
  printf "  time ratio worker road (scan job, %.2f s) / scanimage: %.3f (target <= 1.5)\n", j, j / r
  printf "  time ratio whole driver process / scanimage: %.3f\n", s / r
  printf "  peak memory 10 pages / 1 page: %.3f, 40 pages / 10 pages: %.3f (one page in the pipeline while the next is read)\n", m10 / m1, m40 / m10
}'
