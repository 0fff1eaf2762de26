#!/usr/bin/env bash
# The desktop entry, the installed tree and the .deb package.
#   package_test.sh <source dir> <build dir> entry|install|deb
set -euo pipefail
src=$1 build=$2 what=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

expect_tree() {
  local root=$1
  [ -x "$root/bin/tessal2" ] || fail "no executable bin/tessal2 under $root"
  [ -f "$root/share/applications/tessal2.desktop" ] || fail "no desktop entry under $root"
  for n in 48 64 128 256; do
    local icon=$root/share/icons/hicolor/${n}x${n}/apps/tessal2.png
    [ -f "$icon" ] || fail "no ${n}x${n} icon under $root"
    [ "$(png_size "$icon")" = "${n}x${n}" ] || fail "$icon is $(png_size "$icon"), not ${n}x${n}"
  done
}

case $what in
  entry)
    out=$(desktop-file-validate "$src/desktop/tessal2.desktop" 2>&1) || fail "desktop-file-validate: $out"
    ! grep -q "error" <<<"$out" || fail "desktop-file-validate: $out"
    grep -qx "Exec=tessal2" "$src/desktop/tessal2.desktop" || fail "Exec is not tessal2"
    ;;
  install)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    expect_tree "$scratch/prefix"
    ;;
  deb)
    (cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null) || fail "cpack -G DEB failed"
    deb=$(ls "$scratch"/out/*.deb)
    dpkg -x "$deb" "$scratch/root"
    expect_tree "$scratch/root/usr"
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q "libsdl2" <<<"$depends" || fail "package depends on '$depends', not on SDL 2"
    echo "$(basename "$deb"): Depends: $depends"
    ;;
  *) fail "unknown check $what" ;;
esac
