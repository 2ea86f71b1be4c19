#!/usr/bin/env bash
# Runs one test executable offscreen with a HOME of its own, so that no test
# reads or writes a real user's Documents, Downloads or cache.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/paginor-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/Downloads" "$home/.cache" "$home/.config"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
# QtTest ends a test function after 5 minutes. That only guards against a hang,
# and a sanitizer build on a loaded or small machine runs several times slower:
# the limit is stretched as CTest's TIMEOUTs are (tests/CMakeLists.txt), by 4
# and by PAGINOR_TEST_TIMEOUT_SCALE. A limit the caller sets wins.
if [ -z "${QTEST_FUNCTION_TIMEOUT:-}" ]; then
  QTEST_FUNCTION_TIMEOUT=$(awk -v s="${PAGINOR_TEST_TIMEOUT_SCALE:-1}" \
    'BEGIN { if (s + 0 < 1) s = 1; printf "%d", 4 * 300000 * s }')
  export QTEST_FUNCTION_TIMEOUT
fi
# Leaks inside third-party libraries (fontconfig, Qt plugins, SANE backends) are
# suppressed by name; the project's own leaks still fail the test.
supp="$(dirname "$(readlink -f "$0")")/lsan.supp"
# intercept_tls_get_addr=0: the sanitizer runtime of this compiler misreads the
# dynamic thread-local blocks that glibc hands to libraries loaded with dlopen
# (libjpeg-turbo through Qt's JPEG image plugin has one), and the leak checker
# then crashes while scanning a garbage range at exit. With the option off, only
# those dlopen'ed blocks stop being scanned as roots; static TLS, stacks, globals
# and the heap (everything the project's own code holds) are still checked.
# Options given by the caller come last and win.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
"$@"
