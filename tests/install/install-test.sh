#!/usr/bin/env bash
# Installs the built program into a temporary prefix the way a user's
# `make install` does, checks the desktop entry and icon, and starts the
# installed program from its installed place.
set -euo pipefail
src=${PAGINOR_SOURCE_DIR:?}
bin=${PAGINOR_BIN_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/paginor-install.XXXXXX")
first_pid=
cleanup() {
  if [ -n "$first_pid" ]; then kill "$first_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass=0
ok() { echo "PASS   : $*"; pass=$((pass + 1)); }
# The waits for the started program end on its log line; their bound only
# guards against a hang: 60 s in steps of 0.1 s, stretched by PAGINOR_TEST_TIMEOUT_SCALE.
polls=$(awk -v s="${PAGINOR_TEST_TIMEOUT_SCALE:-1}" 'BEGIN { if (s + 0 < 1) s = 1; printf "%d", 600 * s }')

# Refusals: a relative prefix, a folder without the program.
if "$src/scripts/install-program" "$bin" relative/prefix >"$work/out" 2>&1; then fail "a relative prefix was accepted"; fi
grep -q "absolute path" "$work/out" || fail "no reason given for a relative prefix: $(cat "$work/out")"
mkdir "$work/empty"
if "$src/scripts/install-program" "$work/empty" "$work/nowhere" >"$work/out" 2>&1; then fail "an unbuilt folder was installed"; fi
[ ! -e "$work/nowhere" ] || fail "a refused installation left files"
ok "refuses a relative prefix and an unbuilt program"

# `make bench` builds its drivers into the same folder; only the program is installed.
mkdir "$work/benchbin"
for f in FendoApp libBravikSDK.so road_driver scanner_road worker_driver startup_timer braviksdk_scan bench_codecs tst_x; do
  printf '#!/bin/sh\n' >"$work/benchbin/$f" && chmod +x "$work/benchbin/$f"
done
"$src/scripts/install-program" "$work/benchbin" "$work/benchprefix" >/dev/null
installed=$(cd "$work/benchprefix/lib/paginor" && echo *)
[ "$installed" = "FendoApp libBravikSDK.so" ] || fail "installed beside the program: $installed"
ok "benchmark and test programs stay behind"

prefix="$work/prefix"
"$src/scripts/install-program" "$bin" "$prefix" >/dev/null
desktop="$prefix/share/applications/org.lumetra.scanner.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" >"$work/validate" 2>&1 || fail "desktop entry invalid: $(cat "$work/validate")"
[ ! -s "$work/validate" ] || fail "desktop entry warnings: $(cat "$work/validate")"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/bin/FendoApp" ] || fail "Exec is '$exec_line'"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon not in the hicolor theme"
ok "desktop entry valid, Exec and Icon resolve"

program="$prefix/lib/paginor/FendoApp"
[ -x "$program" ] || fail "program folder without FendoApp"
[ "$(readlink -f "$prefix/bin/FendoApp")" = "$(readlink -f "$program")" ] || fail "bin/FendoApp does not lead to the program"
for f in libBravikSDK.so libImvara.so appInfo.ini translations/paginorts_zh_CN.qm; do
  [ -e "$prefix/lib/paginor/$f" ] || fail "the program folder lacks $f"
done
for f in "$prefix"/lib/paginor/*; do
  case "$(basename "$f")" in
    tst_*|bench_*|road_driver|scanner_road|worker_driver|startup_*|braviksdk_scan) fail "$(basename "$f") was installed" ;;
  esac
done
# Every library the program links comes from the system or its own folder.
build_root=$(dirname "$bin")
if ldd "$program" | grep -F "$build_root/"; then fail "the installed program loads libraries from the build tree"; fi
ok "program folder complete, linked to its own libraries"

# Start the installed program through its link, then knock a second time:
# the second start must find the first running and exit with -1.
"$prefix/bin/FendoApp" >"$work/first.log" 2>&1 &
first_pid=$!
for _ in $(seq 1 "$polls"); do
  grep -q "current system's language" "$work/first.log" 2>/dev/null && break
  kill -0 "$first_pid" 2>/dev/null || fail "installed program exited: $(tail -20 "$work/first.log")"
  sleep 0.1
done
grep -q "current system's language" "$work/first.log" || fail "installed program did not start: $(tail -20 "$work/first.log")"
set +e
"$prefix/bin/FendoApp" >"$work/second.log" 2>&1
second=$?
set -e
[ "$second" -eq 255 ] || fail "second start exited $second: $(tail -20 "$work/second.log")"
for _ in $(seq 1 "$polls"); do
  grep -q "activated the window" "$work/first.log" && break
  sleep 0.1
done
grep -q "activated the window" "$work/first.log" || fail "the installed program was not activated: $(tail -20 "$work/first.log")"
kill -0 "$first_pid" || fail "installed program stopped"
ok "the installed program starts from its installed place and keeps one instance"

echo "Totals: $pass passed, 0 failed"
