# shellcheck shell=bash
# Shared by the benchmark scripts that hold the program's JPEG files against
# scanimage's. scanimage --format=jpeg encodes at quality 75, always; the
# program's scans are JPEGs of quality 50, smaller files for less work. So
# beside scanimage as it is, the scripts measure the one work that differs:
# the same page encoded PAGES times by cjpeg (libjpeg, the encoder of both) at
# 75 and at 50, as sides interleaved with the others. scanimage encodes on
# its one thread as it reads, so its time less the processor time that 75
# takes more than 50 is scanimage at quality 50 (the processor time, not the
# wall time: on a loaded machine the difference drowns in the waits).
# Source it, then
#   quality_sides FOLDER PAGES SCANIMAGE_OPTION...
#       untimed: scans one page of those options as PNM into FOLDER (under a
#       `timeout`: a scan that hangs ends the script, named a hang) and
#       defines the sides q75 and q50 (name them among interleave's sides)
#   quality_cost
#       prints the processor time of the encodes and their difference
#   quality_ratio LABEL OURS SCANIMAGE TARGET
#       ours against scanimage at its quality 75 (shown, no target), then
#       against scanimage brought to quality 50 (held to TARGET)
#   jpeg_bytes FOLDER
#       the bytes of the folder's JPEG files

quality_sides() {
  quality_folder=$1 quality_pages=$2
  shift 2
  mkdir -p "$quality_folder"
  : > "$quality_folder/q75.cpu"
  : > "$quality_folder/q50.cpu"
  local status=0
  reference_scan 60 "$@" --format=pnm > "$quality_folder/page.pnm" \
    2> "$quality_folder/log" || status=$?
  if [ "$status" -eq 124 ]; then
    echo "  scanimage HUNG on the page to encode: its timeout cut it off"
    exit 1
  fi
  [ "$status" -eq 0 ] || { echo "  scanimage gave no page to encode:"; tail -3 "$quality_folder/log"; exit 1; }
  export quality_folder quality_pages
}

# quality_encode QUALITY: the pages, and their processor time in ms appended to qQUALITY.cpu.
quality_encode() {
  local n TIMEFORMAT='%3U %3S'
  {
    time for ((n = 0; n < quality_pages; ++n)); do
      cjpeg -quality "$1" -outfile "$quality_folder/page.jpg" "$quality_folder/page.pnm" 2>&1 || return 1
    done
  } 2> "$quality_folder/time"
  awk '{ print ($1 + $2) * 1000 }' "$quality_folder/time" >> "$quality_folder/q$1.cpu"
}

side_q75() { quality_encode 75; }
side_q50() { quality_encode 50; }

# quality_cpu QUALITY min|median
quality_cpu() {
  sort -n "$quality_folder/q$1.cpu" | awk -v which="$2" '{ v[NR] = $1 } END {
    print which == "min" ? v[1] : (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

quality_cost() {
  quality_extra_min=$(awk -v a="$(quality_cpu 75 min)" -v b="$(quality_cpu 50 min)" 'BEGIN { print a - b }')
  quality_extra_median=$(awk -v a="$(quality_cpu 75 median)" -v b="$(quality_cpu 50 median)" 'BEGIN { print a - b }')
  printf '  %s pages through cjpeg, processor time: quality 75 min %.0f ms median %.0f ms, quality 50 min %.0f ms median %.0f ms\n' \
    "$quality_pages" "$(quality_cpu 75 min)" "$(quality_cpu 75 median)" "$(quality_cpu 50 min)" "$(quality_cpu 50 median)"
  printf '  quality 75 costs %.0f ms more than 50 by min, %.0f by median\n' "$quality_extra_min" "$quality_extra_median"
}

quality_ratio() {
  local what=$1 ours=$2 reference=$3 target=$4
  awk -v what="$what" -v a1="$(figure "$ours" min)" -v a2="$(figure "$ours" median)" \
    -v b1="$(figure "$reference" min)" -v b2="$(figure "$reference" median)" 'BEGIN {
    printf "  ratio %s, quality 50 / scanimage at 75: %.3f by min, %.3f by median (not the same work: no target)\n",
      what, a1 / b1, a2 / b2 }'
  ratio "$what, both quality 50 (scanimage less the difference)" "$ours" "$reference" "$target" \
    "$(awk -v d="$quality_extra_min" 'BEGIN { print -d }')" "$(awk -v d="$quality_extra_median" 'BEGIN { print -d }')"
}

jpeg_bytes() {
  find "$1" -maxdepth 1 -name '*.jpg' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'
}

export -f quality_encode jpeg_bytes
. "$(dirname "${BASH_SOURCE[0]}")/unwinder.sh"
command -v cjpeg > /dev/null || { echo "cjpeg is missing (libjpeg-turbo-progs, scripts/install-deps)"; exit 1; }
