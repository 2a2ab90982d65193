#!/usr/bin/env bash
# Peak memory: the reader after stepping through all 187 chapters, against a bare window of the same size.
# Usage: bench/memory.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build-bench}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"FontName"="DejaVu Sans"\n"Lesson"=dword:00000001\n' >"$dir/registry.reg"
{ for _ in $(seq 1 187); do echo "command 109"; done; echo "state"; echo "close"; } >"$dir/steps.txt"
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}'; }
export QT_QPA_PLATFORM=offscreen
reader=$(VELLORA_REGISTRY="$dir/registry.reg" peak "$build/vellora-drive" "$dir/steps.txt")
bare=$(peak "$build/bench/bare_window")
echo "peak RSS reader after 187 chapters: ${reader} KiB"
echo "peak RSS bare window:               ${bare} KiB"
awk -v r="$reader" -v b="$bare" 'BEGIN { printf "memory ratio reader/bare window: %.2f (target <= 1.3)\n", r / b }'
