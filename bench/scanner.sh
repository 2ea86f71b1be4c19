#!/usr/bin/env bash
# The scan worker's whole road against scanimage, both as whole processes,
# interleaved: 20 A4 pages at 300 dpi in colour from SANE's test backend
# ("Color pattern") in two feeder batches of 10 (the backend's feeder holds
# 10 sheets). scanimage --batch --format=jpeg runs once a batch; the driver
# runs the program's scanner list, option discovery and both scans in one
# process, every page through the image pipeline into a JPEG file.
# scanimage's JPEGs are of quality 75, the program's of 50: each ratio is
# shown as it is, and at the same quality, with scanimage's time less the
# processor time that 20 pages take at 75 more than at 50
# (common/scanimage.sh). Compared on the same work (the whole page saved,
# isCut 0; target at most 1.1), and with every document found and cut out
# (isCut 1, work scanimage does not do; target at most 1.5). Then the
# worker's growth from 10 to 40 and 160 pages: time a page, the process's
# peak memory, and the worker's memory: that peak less the driver's own
# without a scan, not a peak of its own (target: at most three page
# buffers, about 80 MB, and flat).
set -euo pipefail
build=${1:-build}
. "$(dirname "$0")/common/testbackend.sh"
worker_driver=$(bench_driver scanner "$build" scanner_road) || exit 1
for tool in scanimage /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "scanner: $tool is missing (scripts/install-deps)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_figures="$work/figures"
. "$(dirname "$0")/common/interleave.sh"
. "$(dirname "$0")/common/scanimage.sh"
mkdir -p "$work/home/Documents" "$work/home/Downloads"
test_backend "$work/sane" 'test-picture "Color pattern"' "geometry_max 300.0"
export work worker_driver worker_home="$work/home"
rounds=${SCANNER_BENCH_RUNS:-5}
quality_sides "$work/quality" 20 -d test:0 --mode Color --resolution 300 -l 0 -t 0 -x 210 -y 297

side_scanimage() {
  for batch in 1 2; do
    reference_scan 60 -d test:0 --source "$feeder" --mode Color \
      --resolution 300 -l 0 -t 0 -x 210 -y 297 --format=jpeg --batch="$work/out/b${batch}p%d.jpg" || return $?
  done
}
# worker BATCHES ISCUT
worker() { worker_scan "$1" "$work/out" "$2"; }
side_worker() { worker 2 0; }
side_worker_cut() { worker 2 1; }
side_w0() { worker 0 0; }
side_w1() { worker 1 0; }
side_w4() { worker 4 0; }
side_w16() { worker 16 0; }
export -f worker

bench_prepare() { rm -rf "$work/out" && mkdir -p "$work/out"; }
# Every side must have written its pages.
bench_check() {
  local want
  case $1 in
    q75 | q50) return 0 ;;
    w0) want=0 ;; w1) want=10 ;; w4) want=40 ;; w16) want=160 ;; *) want=20 ;;
  esac
  local got
  got=$(find "$work/out" -maxdepth 1 -name '*.jpg' | wc -l)
  [ "$got" -eq "$want" ] || { echo "  $1 wrote $got files, not $want:"; tail -5 "$2"; return 1; }
  jpeg_bytes "$work/out" > "$work/$1.bytes"
}

echo "scanner: 20 A4 pages, 300 dpi colour (SANE test backend, two feeder batches), whole processes," \
  "$rounds rounds interleaved"
interleave "$rounds" scanimage worker worker_cut q75 q50
show "scanimage --format=jpeg, twice, q75" scanimage
show "worker road, isCut 0, JPEG q50" worker
show "worker road, isCut 1, JPEG q50" worker_cut
awk -v a="$(cat "$work/worker.bytes")" -v b="$(cat "$work/scanimage.bytes")" 'BEGIN {
  printf "  JPEG written: %.1f MB by the worker (isCut 0) at quality 50, %.1f MB by scanimage at 75\n",
    a / 1e6, b / 1e6 }'
quality_cost
status=0
quality_ratio "worker (isCut 0) / scanimage" worker scanimage 1.1 || status=1
quality_ratio "worker (isCut 1) / scanimage" worker_cut scanimage 1.5 || status=1

growth_rounds=${SCANNER_GROWTH_RUNS:-1}
echo "scanner: the worker from 10 to 160 pages (isCut 0), $growth_rounds round(s)"
interleave "$growth_rounds" w0 w1 w4 w16
base_ms=$(figure w0 min)
base_kb=$(figure w0 kb)
for n in 1 4 16; do
  awk -v pages=$((n * 10)) -v ms="$(figure "w$n" min)" -v b="$base_ms" -v kb="$(figure "w$n" kb)" -v bk="$base_kb" 'BEGIN {
    printf "  %3d pages: %6.0f ms a page, process peak %6.1f MB, worker %6.1f MB (above the driver without a scan)\n",
      pages, (ms - b) / pages, kb / 1024, (kb - bk) / 1024
  }'
done
awk -v k1="$(figure w1 kb)" -v k16="$(figure w16 kb)" -v bk="$base_kb" -v m1="$(figure w1 min)" \
  -v m16="$(figure w16 min)" -v b="$base_ms" 'BEGIN {
  over = (k16 - bk) / 1024
  printf "  160 / 10 pages: time a page %.3f, worker memory %.3f; worker memory at 160 pages %.1f MB above the driver without a scan (target at most 80) %s\n",
    ((m16 - b) / 160) / ((m1 - b) / 10), (k16 - bk) / (k1 - bk), over, over <= 80 ? "met" : "NOT MET"
}'
exit $status
