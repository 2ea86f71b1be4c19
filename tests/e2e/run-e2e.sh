#!/usr/bin/env bash
# Runs a suite against a real X server, as a user meets the program:
#   run-e2e.sh WIDTHxHEIGHT program [args…]
# Starts Xvfb at that screen size, a private D-Bus session bus, SANE with only
# its test backend (two test scanners) and the camera library with one virtual
# document camera, all private to this run; called inside run-test.sh, so HOME
# is already a temporary folder.
set -euo pipefail
geometry=${1:?screen size, e.g. 1920x1080}
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/paginor-e2e.XXXXXX")
xvfb_pid=
bus_pid=
cleanup() {
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Polls for a helper to come up end on the event; their bound only guards
# against a hang: 60 s in steps of 0.1 s (the suites' own guard, testwait.h),
# stretched by PAGINOR_TEST_TIMEOUT_SCALE.
polls=$(awk -v s="${PAGINOR_TEST_TIMEOUT_SCALE:-1}" 'BEGIN { if (s + 0 < 1) s = 1; printf "%d", 600 * s }')

# Xvfb picks a free display itself and writes its number to the given descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 "$polls"); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb printed no display" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=1 >"$work/bus.address" 2>"$work/bus.log" &
bus_pid=$!
for _ in $(seq 1 "$polls"); do
  [ -s "$work/bus.address" ] && break
  sleep 0.1
done
[ -s "$work/bus.address" ] || { echo "dbus-daemon did not start: $(cat "$work/bus.log")" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus.address")"

mkdir -p "$work/sane"
printf 'test\n' >"$work/sane/dll.conf"
printf 'number_of_devices 2\n' >"$work/sane/test.conf"
export SANE_CONFIG_DIR="$work/sane"
export MORVIK_VIRTUAL=only
export QT_QPA_PLATFORM=xcb
# The program draws nothing with OpenGL. Where Xvfb offers GLX, Qt's GLX
# integration loads Mesa's software driver for every window, and Mesa keeps a
# block of its own start-up that the leak check at exit finds in a driver
# already unloaded, so nothing can name it.
export QT_XCB_GL_INTEGRATION=none
# The X keyboard map library copies names with strndup from reply buffers
# that hold no terminating NUL; the sanitizer's strict string check then reads
# on past the reply. Only the X platform loads that library.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export PAGINOR_E2E_SCREEN="$geometry"
"$@"
