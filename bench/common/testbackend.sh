# shellcheck shell=bash
# Shared by the benchmark scripts that scan from SANE's test backend through
# the program's drivers. Source it, then
#   test_backend FOLDER [LINE...]
#       a SANE configuration in FOLDER that sees the test backend alone, one
#       device (test:0) with the LINEs of test.conf; exports SANE_CONFIG_DIR
#   bench_driver SCRIPT BUILD NAME
#       the driver NAME of the build as an absolute path; says so and fails
#       when it was not built
#   sdk_scan BATCHES PATTERN SOURCE
#       the library's driver ($sdk_driver): BATCHES scans of A4 at 300 dpi in
#       colour from test:0, each page written after PATTERN ("-": none)
#   worker_scan BATCHES FOLDER ISCUT
#       the scanner worker's driver ($worker_driver, HOME $worker_home):
#       BATCHES feeder scans of the same into FOLDER as JPEG files
# Each scan runs under a `timeout` of $scan_limit seconds, when set, or of a
# minute and more for each batch: one that hangs ends with status 124.

export feeder="Automatic Document Feeder"

test_backend() {
  local folder=$1
  shift
  mkdir -p "$folder"
  echo test > "$folder/dll.conf"
  printf '%s\n' "number_of_devices 1" "$@" > "$folder/test.conf"
  export SANE_CONFIG_DIR="$folder"
}

bench_driver() {
  local path
  path=$(realpath "$2/bin/$3" 2> /dev/null || true)
  if [ ! -x "$path" ]; then
    echo "$1: $2/bin/$3 is not built (configure with -DPAGINOR_BENCH=ON)" >&2
    return 1
  fi
  echo "$path"
}

# The options follow the device in the driver's arguments: PATTERN and SOURCE come first.
sdk_scan() {
  local batches=$1 pattern=$2 source=$3
  timeout "${scan_limit:-$((60 + 20 * batches))}" "$sdk_driver" -b "$batches" test:0 "$pattern" "$source" mode=Color \
    resolution=300 tl-x=0 tl-y=0 br-x=210 br-y=297
}

worker_scan() {
  HOME="$worker_home" timeout "${scan_limit:-$((60 + 30 * $1))}" "$worker_driver" -b "$1" test:0 "$2" "$3" jpg "source=$feeder" \
    mode=Color resolution=300 tl-x=0 tl-y=0 br-x=210 br-y=297
}
export -f sdk_scan worker_scan
