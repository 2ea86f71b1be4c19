#!/usr/bin/env bash
# The environment `make demo` starts the program in, as SANE itself sees it:
# the two test scanners deliver their colour pattern.
set -euo pipefail
src=${PAGINOR_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/paginor-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# demo-env keeps its files beside the scripts folder it is sourced from.
mkdir "$work/scripts"
cp "$src/scripts/demo-env" "$work/scripts/"
# shellcheck source=/dev/null
. "$work/scripts/demo-env"
[ "$SANE_CONFIG_DIR" = "$work/build/demo-sane" ] || fail "SANE reads $SANE_CONFIG_DIR"
[ "$HOME" = "$work/build/demo-home" ] || fail "the demo's home is $HOME"

for device in test:0 test:1; do
  scanimage -d "$device" -A >"$work/options" 2>"$work/err" || fail "$device: $(cat "$work/err")"
  picture=$(grep -e '--test-picture' "$work/options") || fail "$device offers no test picture"
  case "$picture" in
    *"[Color pattern]"*) echo "PASS   : $device shows the colour pattern" ;;
    *) fail "$device: $picture" ;;
  esac
done
