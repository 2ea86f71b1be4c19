#!/usr/bin/env bash
# The program's start-up, both ratios in one run, every figure a whole process,
# the kinds of start interleaved (each round starting with the next kind),
# minimum and median reported. The ratios are those of a first start, from an
# empty home (the settings file and the device store are written then):
# - process start to the window's first paint, against a bare QApplication
#   and QWidget window started the same way (target: at most 1.5);
# - process start to the device list filled with SANE's two test scanners
#   and the virtual camera, against `scanimage -L` on the same configuration
#   plus the bare window's first paint (target: at most 1.3).
# The same two figures are also given for a later start, from a copy of the
# home an earlier start left (settings and device store in place), as a user
# starts the program most of the time.
set -euo pipefail
build=${1:-build}
timer="$build/bin/startup_timer"
bare="$build/bin/startup_bare_window"
app="$build/bin/FendoApp"
for f in "$timer" "$bare" "$app"; do
  [ -x "$f" ] || { echo "startup: $f is not built (configure with -DPAGINOR_BENCH=ON)"; exit 1; }
done
command -v scanimage > /dev/null || { echo "startup: scanimage is missing (scripts/install-deps)"; exit 1; }

work=$(mktemp -d)
# A desktop session's runtime folder (the single-instance lock and socket) is on
# a memory file system; a folder on the disk would make every lock a disk flush.
runtime_base=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work" "$runtime_base"' EXIT
mkdir -p "$work/sane"
echo test > "$work/sane/dll.conf"
echo "number_of_devices 2" > "$work/sane/test.conf"
export SANE_CONFIG_DIR="$work/sane"
export MORVIK_VIRTUAL=only
# Both windows are drawn by the same platform plugin; offscreen unless asked otherwise.
export QT_QPA_PLATFORM=${STARTUP_BENCH_QPA:-offscreen}
export LC_ALL=C.UTF-8
unset QT_LOGGING_RULES
runs=${STARTUP_BENCH_RUNS:-7}

# fresh_home: an empty HOME, so that every start finds an empty device store.
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home/Documents" "$work/home/Downloads" "$work/home/.cache"
  rm -rf "$runtime_base/runtime"
  mkdir -m 700 "$runtime_base/runtime"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$runtime_base/runtime"
}

# later_home: a copy of the home one whole start left, for a later start.
later_home() {
  fresh_home
  rm -rf "$work/home"
  cp -a "$work/later" "$work/home"
}

# scanimage_ms: one `scanimage -L` in milliseconds.
scanimage_ms() {
  local start end
  start=$(date +%s%N)
  scanimage -L > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# The four kinds of start, each printing its milliseconds.
kind_bare_paint() { "$timer" 20000 "first paint" "$bare"; }
kind_app_paint() { "$timer" 20000 "first paint" "$app"; }
# The device list page logs its device count at every rebuild; three is the filled list.
kind_app_list() { "$timer" 60000 "获取到的设备数量： 3" "$app"; }
kind_scan_list() { scanimage_ms; }
kind_later_paint() { "$timer" 20000 "first paint" "$app"; }
# A later start shows the stored devices at once; the discovery's end is when they are found again.
kind_later_list() { "$timer" 60000 "设备参数停止线程" "$app"; }
kinds=(bare_paint app_paint app_list scan_list later_paint later_list)

# The home of a later start: what one start left once its device list was filled.
fresh_home
"$timer" 60000 "获取到的设备数量： 3" "$app" > /dev/null || { echo "startup: the first start failed" >&2; exit 1; }
cp -a "$work/home" "$work/later"

for kind in "${kinds[@]}"; do : > "$work/$kind"; done
for ((round = 0; round < runs; ++round)); do
  for ((k = 0; k < ${#kinds[@]}; ++k)); do
    kind=${kinds[$(((k + round) % ${#kinds[@]}))]}
    case $kind in
      later_*) later_home ;;
      *) fresh_home ;;
    esac
    "kind_$kind" >> "$work/$kind" || { echo "startup: $kind failed" >&2; exit 1; }
  done
done
# stat KIND min|median
stat() {
  sort -n "$work/$1" | awk -v what="$2" '{ v[NR] = $1 } END {
    print what == "min" ? v[1] : (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

echo "startup: $runs rounds interleaved, platform $QT_QPA_PLATFORM"
status=0
for what in min median; do
  awk -v what="$what" -v bp="$(stat bare_paint "$what")" -v ap="$(stat app_paint "$what")" \
    -v al="$(stat app_list "$what")" -v sl="$(stat scan_list "$what")" \
    -v lp="$(stat later_paint "$what")" -v ll="$(stat later_list "$what")" 'BEGIN {
    printf "  by %s:\n", what
    printf "    bare window, first paint        %6d ms\n", bp
    printf "    FendoApp, first paint           %6d ms\n", ap
    printf "    scanimage -L                    %6d ms\n", sl
    printf "    FendoApp, device list filled    %6d ms\n", al
    r1 = ap / bp; r2 = al / (sl + bp)
    printf "    first paint / bare window: %.3f (target <= 1.5) %s\n", r1, r1 <= 1.5 ? "ok" : "OVER"
    printf "    device list / (scanimage -L + bare paint): %.3f (target <= 1.3) %s\n", r2, r2 <= 1.3 ? "ok" : "OVER"
    printf "    later start: first paint %d ms (%.3f of the bare window), device list %d ms (%.3f)\n", lp, lp / bp, ll, ll / (sl + bp)
    exit !(r1 <= 1.5 && r2 <= 1.3)
  }' || status=1
done
exit $status
