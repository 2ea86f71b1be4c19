# Shared by the benchmark scripts in bench/: both sides of a comparison timed
# the same way, as whole processes, interleaved in one run (each round starts
# with the next side, so none always runs first or last), reported as minimum
# and median wall time and the largest peak memory. Source it, define each
# side as a shell function side_NAME, then
#   interleave ROUNDS NAME...   runs the sides; a side that fails or hangs ends the script
#   figure NAME min|median|kb   one of its figures (ms, or kB)
#   show LABEL NAME             prints its line
# A side runs as `bash -c side_NAME`, so its peak memory is the largest of
# the processes it starts. bench_prepare (a function, if defined) runs before
# every side, untimed.

# A script that names bench_figures inside a folder of its own removes it
# with that folder: its EXIT trap stays as it is.
if [ -z "${bench_figures:-}" ]; then
  bench_figures=$(mktemp -d)
  trap 'rm -rf "$bench_figures"' EXIT
fi
mkdir -p "$bench_figures"

# A side runs its scans under a `timeout`: a run that one cut off (status 124)
# hung, and fails the bench as any other failure does, but is named a hang.
# No run is made again, so that a hang cannot hide behind a second attempt.
bench_run_side() {
  local side=$1 status=0
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$bench_figures/time" bash -c "side_$side" > "$bench_figures/log" 2>&1 || status=$?
  end=$(date +%s%N)
  if [ "$status" -eq 124 ]; then
    echo "  side $side HUNG: its timeout cut the run off after $(((end - start) / 1000000)) ms; its last output:"
    tail -5 "$bench_figures/log"
    return 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "  side $side failed (status $status):"
    tail -5 "$bench_figures/log"
    return 1
  fi
}

interleave() {
  local rounds=$1 round k n side start end
  shift
  local names=("$@")
  n=${#names[@]}
  for side in "${names[@]}"; do
    export -f "side_$side"
    : > "$bench_figures/$side.ms"
    : > "$bench_figures/$side.kb"
  done
  for ((round = 0; round < rounds; ++round)); do
    for ((k = 0; k < n; ++k)); do
      side=${names[$(((k + round) % n))]}
      if declare -F bench_prepare > /dev/null; then bench_prepare "$side"; fi
      bench_run_side "$side" || exit 1
      echo $(((end - start) / 1000000)) >> "$bench_figures/$side.ms"
      tail -1 "$bench_figures/time" >> "$bench_figures/$side.kb"
      if declare -F bench_check > /dev/null; then bench_check "$side" "$bench_figures/log" || exit 1; fi
    done
  done
}

figure() {
  case $2 in
    min) sort -n "$bench_figures/$1.ms" | head -1 ;;
    median) sort -n "$bench_figures/$1.ms" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' ;;
    kb) sort -n "$bench_figures/$1.kb" | tail -1 ;;
  esac
}

show() {
  printf '  %-40s min %8.0f ms  median %8.0f ms  peak %7.1f MB\n' "$1" "$(figure "$2" min)" \
    "$(figure "$2" median)" "$(awk -v k="$(figure "$2" kb)" 'BEGIN { print k / 1024 }')"
}

# ratio LABEL OURS REFERENCE TARGET [EXTRA_REFERENCE_MS]: prints ours / reference by minimum and by
# median (the reference plus EXTRA ms when given); returns 1 when either is over the target.
ratio() {
  awk -v what="$1" -v a1="$(figure "$2" min)" -v a2="$(figure "$2" median)" -v b1="$(figure "$3" min)" \
    -v b2="$(figure "$3" median)" -v t="$4" -v x1="${5:-0}" -v x2="${6:-${5:-0}}" 'BEGIN {
    r1 = a1 / (b1 + x1); r2 = a2 / (b2 + x2)
    printf "  ratio %s: %.3f by min, %.3f by median (target at most %.2f) %s\n", what, r1, r2, t,
      (r1 <= t && r2 <= t) ? "met" : "NOT MET"
    exit !(r1 <= t && r2 <= t)
  }'
}
