#!/usr/bin/env bash
# The Debian package of a build: it builds; it holds the program, the desktop entry, icon and metadata
# under one id, the manual page and the licence; it depends on what the program loads at run time as well
# as what it links; its desktop entry and metadata pass their validators. (Installing it for real is
# left to .ci/run.)   Usage: package_test.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"
id="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (./dev installs it)"; exit 77; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb="$(ls "$work"/out/vellora_*.deb)"
echo "built $(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/vellora "usr/share/applications/$id.desktop" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
         "usr/share/metainfo/$id.metainfo.xml" usr/share/man/man1/vellora.1.gz usr/share/doc/vellora/copyright; do
    [ -s "$work/root/$f" ] || fail "the package has no $f"
done
[ -x "$work/root/usr/bin/vellora" ] || fail "usr/bin/vellora is not executable"
zcat "$work/root/usr/share/man/man1/vellora.1.gz" | grep -q '^\.TH VELLORA 1' || fail "the manual page has no title line"
grep -q 'MIT' "$work/root/usr/share/doc/vellora/copyright" || fail "the licence does not name MIT"

# One id: the entry names the icon by it, the metadata has it and launches the entry.
entry="$work/root/usr/share/applications/$id.desktop"
meta="$work/root/usr/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=vellora" "$entry" || fail "the desktop entry does not start vellora"
grep -q "<id>$id</id>" "$meta" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "the metadata does not launch $id.desktop"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$meta" || fail "the metadata is not under CC0-1.0"

info="$(dpkg-deb --info "$deb")"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
recommends="$(sed -n 's/^ Recommends: //p' <<<"$info")"
for d in "qt6-qpa-plugins" "fonts-sil-ezra | culmus | fonts-freefont-ttf" "libqt6widgets6" "libqt6gui6" "libc6"; do
    grep -qF "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
for r in qt6-wayland xdg-utils; do
    grep -qF "$r" <<<"$recommends" || fail "Recommends lacks $r: $recommends"
done

desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
echo "package ok"
