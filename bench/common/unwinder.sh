# shellcheck shell=bash
# Sourced by the benchmark scripts that scan with scanimage, with the build's
# folder in $build. Every scanimage scan is
#   reference_scan SECONDS ARGUMENT...
# scanimage with the build's preload (made from unwinderpreload.c) in
# LD_PRELOAD, under a `timeout` of SECONDS (status 124 when it hangs), since
# SANE's test backend can otherwise leave a fresh scanimage waiting for
# good on the dynamic loader's locks, which the first reader thread dies
# holding. The program's side needs none: its scanner library does the same
# before sane_init.
scanimage_preload=$(realpath "${build:?}/bench/libbench_unwinder_preload.so" 2> /dev/null || true)
if [ ! -f "$scanimage_preload" ]; then
  echo "$build/bench/libbench_unwinder_preload.so is not built (configure with -DPAGINOR_BENCH=ON)"
  exit 1
fi
export scanimage_preload

reference_scan() {
  local limit=$1
  shift
  timeout "$limit" env LD_PRELOAD="$scanimage_preload" scanimage "$@"
}
export -f reference_scan
