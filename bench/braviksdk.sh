#!/usr/bin/env bash
# libBravikSDK against scanimage, both as whole processes, interleaved: a
# feeder scan of 10 A4 pages at 300 dpi in colour from SANE's test backend.
# Both write every page as a PNM file of the same size into the same
# memory-backed folder, so that neither waits on a disk: their ratio (target:
# within 5 %) is the one comparison. The driver also runs without writing;
# scanimage has no such run, so that figure is the library's own work and
# what writing the pages costs it, set against nothing. Prints minimum and
# median, and the driver's time a page and peak memory for 1, 10, 40 and 160
# pages (batches of 10 in one process, pages not written): memory must not
# grow with the page count (one page buffer at a time).
set -euo pipefail
build=${1:-build}
. "$(dirname "$0")/common/testbackend.sh"
sdk_driver=$(bench_driver braviksdk "$build" braviksdk_scan) || exit 1
for tool in scanimage /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "braviksdk: $tool is missing (scripts/install-deps)"; exit 1; }
done

shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d)
out=$(mktemp -d -p "$shm")
trap 'rm -rf "$work" "$out"' EXIT
bench_figures="$work/figures"
. "$(dirname "$0")/common/interleave.sh"
. "$(dirname "$0")/common/unwinder.sh"
test_backend "$work" "mode Color" "depth 8" "resolution 300.0" 'test-picture "Solid black"' "geometry_max 300.0" \
  "tl_x 0.0" "tl_y 0.0" "br_x 210.0" "br_y 297.0"
export out sdk_driver
rounds=${BRAVIKSDK_BENCH_RUNS:-7}

side_scanimage() {
  reference_scan 60 -d test:0 --source "$feeder" --mode Color \
    --resolution 300 -l 0 -t 0 -x 210 -y 297 --format=pnm --batch="$out/out%d.pnm"
}
side_files() { sdk_scan 1 "$out/out%d.pnm" "$feeder"; }
side_bare() { sdk_scan 1 - "$feeder"; }
side_one() { sdk_scan 1 "$out/out%d.pnm" Flatbed; }
side_b4() { sdk_scan 4 - "$feeder"; }
side_b16() { sdk_scan 16 - "$feeder"; }
bench_prepare() { rm -f "$out"/*; }
# The two sides that write compare only if they wrote the same pages: ten
# files of one pixel size (scanimage's header holds a comment of its own).
bench_check() {
  [ "$1" = scanimage ] || [ "$1" = files ] || return 0
  local sizes
  sizes=$(find "$out" -name 'out*.pnm' -printf '%s\n' | sort -u)
  [ "$(find "$out" -name 'out*.pnm' | wc -l)" -eq 10 ] && [ "$(echo "$sizes" | wc -l)" -eq 1 ] ||
    { echo "  $1 did not write ten pages of one size:"; ls -l "$out"; return 1; }
  echo "$sizes" > "$work/$1.size"
}

echo "braviksdk: feeder, 10 A4 pages, 300 dpi colour (SANE test backend), whole processes, $rounds rounds interleaved"
interleave "$rounds" scanimage files bare
show "scanimage --batch --format=pnm" scanimage
show "libBravikSDK, PNM files" files
status=0
# Alike but for scanimage's comment line in the header.
awk -v a="$(cat "$work/files.size")" -v b="$(cat "$work/scanimage.size")" 'BEGIN {
  alike = a - b < 64 && b - a < 64
  printf "  both wrote 10 PNM files: %d bytes each by libBravikSDK, %d by scanimage %s\n", a, b,
    alike ? "(the same pages)" : "(NOT THE SAME PAGES)"
  exit !alike }' || status=1
ratio "libBravikSDK (PNM files) / scanimage (PNM files)" files scanimage 1.05 || status=1
show "libBravikSDK, pages not written" bare
awk -v f1="$(figure files min)" -v f2="$(figure files median)" -v b1="$(figure bare min)" \
  -v b2="$(figure bare median)" 'BEGIN {
  printf "  writing the pages costs libBravikSDK %.0f ms by min, %.0f by median" \
    " (scanimage has no run without them: no ratio)\n", f1 - b1, f2 - b2 }'

echo "braviksdk: 1 to 160 pages in one process (batches of 10, pages not written), 1 round"
interleave 1 one b4 b16
show "libBravikSDK, 1 page" one
show "libBravikSDK, 10 pages" bare
show "libBravikSDK, 40 pages" b4
show "libBravikSDK, 160 pages" b16
awk -v m1="$(figure one kb)" -v m10="$(figure bare kb)" -v m40="$(figure b4 kb)" -v m160="$(figure b16 kb)" \
  -v t10="$(figure bare min)" -v t40="$(figure b4 min)" -v t160="$(figure b16 min)" 'BEGIN {
  printf "  time a page: %.0f ms at 10 pages, %.0f at 40, %.0f at 160\n", t10 / 10, t40 / 40, t160 / 160
  printf "  peak memory against 1 page: %.3f at 10 pages, %.3f at 40, %.3f at 160 (one page buffer at a time)\n",
    m10 / m1, m40 / m1, m160 / m1
}'
exit $status
