#!/usr/bin/env bash
# What a screen reader reads of the real reader: under an X server and an accessibility bus of the test's
# own, screen_reader_probe.py starts the reader and reads and works its windows through AT-SPI.
# Usage: screen_reader_test.sh VELLORA BOOK_DIR
set -euo pipefail
exe="$1"
book="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (./dev installs it)"
done
# The system's Python, which the Debian package's module belongs to (not one a user put first on the path).
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3 || true)"
[ -n "$py" ] && "$py" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed (./dev installs it)"
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$l" ] && launcher="$l" && break
done
[ -n "$launcher" ] || skip "at-spi2-core is not installed (./dev installs it)"

work="$(mktemp -d)"
xpid=""
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# An X server on a display nobody else uses: it names the one it took.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb named no display within 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# A session bus of its own; the probe starts the accessibility bus on it. Every wait inside is bounded, and
# so is the whole.
timeout --kill-after=10 200 dbus-run-session -- "$py" "$here/screen_reader_probe.py" "$exe" "$book" "$work" "$launcher"
