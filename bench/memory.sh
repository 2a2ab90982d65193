#!/usr/bin/env bash
# Peak memory: the reader after stepping through all 187 chapters, against a bare window of the same size.
# Both run in a folder of their own (settings file and runtime folder), so a reader the user has open is
# neither handed over to nor disturbed; the reader's state line shows that the reader was measured.
# Usage: bench/memory.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build-bench}"
dir="$(mktemp -d)"
chmod 700 "$dir"
trap 'rm -rf "$dir"' EXIT
export VELLORA_REGISTRY="$dir/registry.reg" XDG_RUNTIME_DIR="$dir" QT_QPA_PLATFORM=offscreen
face="DejaVu Sans"   # the benchmarks' face (bench_env.h)
echo "font: $face (the reader's settings)"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"FontName"="%s"\n"Lesson"=dword:00000001\n' "$face" >"$VELLORA_REGISTRY"
{ for _ in $(seq 1 187); do echo "command 109"; done; echo "state"; echo "close"; } >"$dir/steps.txt"

fail() { echo "BENCHMARK FAILED: $*" >&2; exit 1; }
# Runs a program under /usr/bin/time; its output goes to $dir/out, its peak resident size (KiB) to stdout.
peak() {
    /usr/bin/time -v -o "$dir/time" "$@" >"$dir/out" || fail "$* ended with an error"
    awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}' "$dir/time"
}

reader=$(peak "$build/vellora-drive" "$dir/steps.txt")
state=$(grep '^chapter=' "$dir/out" || true)
# 187 steps forward from chapter 1 come back to chapter 1, with its text shown.
[[ "$state" =~ ^chapter=1\ .*\ visible=[1-9] ]] || fail "the reader did not step through the book; it said: $(head -c 300 "$dir/out")"
bare=$(peak "$build/bench/bare_window")
grep -qx painted "$dir/out" || fail "the bare window did not paint; it said: $(head -c 300 "$dir/out")"

echo "peak RSS reader after 187 chapters: ${reader} KiB"
echo "peak RSS bare window:               ${bare} KiB"
awk -v r="$reader" -v b="$bare" 'BEGIN { v = r / b; printf "figure\tpeak memory / bare window\t%.2f\t<= 1.30\t%s\n", v, (v <= 1.3 ? "pass" : "miss") }'
