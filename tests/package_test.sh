#!/usr/bin/env bash
# What the project installs and packages, each file read by the tool that
# reads it on a user's system.
#   package_test.sh <source dir> <build dir> entry|metainfo|manual|install|uninstall|deb|deb-tools|
#                   deb-reproducible
set -euo pipefail
src=$1 build=$2 what=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
metainfo=example.tessal2.Tessal2.metainfo.xml

expect_tree() {
  local root=$1 n
  [ -x "$root/bin/tessal2" ] || fail "no executable bin/tessal2 under $root"
  [ -f "$root/share/applications/tessal2.desktop" ] || fail "no desktop entry under $root"
  [ -f "$root/share/metainfo/$metainfo" ] || fail "no AppStream metadata under $root"
  [ -f "$root/share/man/man1/tessal2.1.gz" ] || fail "no manual page under $root"
  [ -f "$root/share/doc/tessal2/copyright" ] || fail "no copyright file under $root"
  [ -f "$root/share/doc/tessal2/changelog.gz" ] || fail "no changelog under $root"
  for n in 16 24 32 48 64 128 256; do
    local icon=$root/share/icons/hicolor/${n}x${n}/apps/tessal2.png
    [ -f "$icon" ] || fail "no ${n}x${n} icon under $root"
    # As a GTK desktop loads it: through GdkPixbuf, which checks every chunk.
    gdk-pixbuf-pixdata "$icon" "$scratch/icon.pixdata" || fail "GdkPixbuf cannot load $icon"
  done
  man --warnings -l "$root/share/man/man1/tessal2.1.gz" 2>&1 >/dev/null | grep . &&
    fail "man warns about the installed page" || true
}

case $what in
  entry)
    out=$(desktop-file-validate "$src/desktop/tessal2.desktop" 2>&1) || fail "desktop-file-validate: $out"
    # Not even a hint (two main categories, say).
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    grep -qx "Exec=tessal2" "$src/desktop/tessal2.desktop" || fail "Exec is not tessal2"
    ;;
  metainfo)
    appstreamcli validate --no-net --explain "$build/desktop/$metainfo" ||
      fail "appstreamcli does not accept $metainfo"
    grep -q '<launchable type="desktop-id">tessal2.desktop</launchable>' "$build/desktop/$metainfo" ||
      fail "the metadata does not launch the desktop entry"
    ;;
  manual)
    out=$(man --warnings -l "$src/desktop/tessal2.1" 2>&1 >/dev/null) || fail "man: $out"
    [ -z "$out" ] || fail "man warns: $out"
    text=$(MANWIDTH=200 man -l "$src/desktop/tessal2.1" 2>/dev/null)
    for topic in "EXIT STATUS" "Error in" SDL_VIDEODRIVER DISPLAY "\-\-save" "\-\-scale" XDG_PICTURES_DIR; do
      grep -q "$topic" <<<"$text" || fail "the manual page says nothing of $topic"
    done
    ;;
  install)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    expect_tree "$scratch/prefix"
    ;;
  uninstall)
    # A prefix in use: a folder of the install's own with another program's
    # file, and one left empty.  Installed twice (an update), then
    # uninstalled: the prefix is as it was, to the last folder.
    prefix=$scratch/prefix
    mkdir -p "$prefix/share/applications" "$prefix/share/icons/hicolor"
    echo other >"$prefix/share/applications/other.desktop"
    before=$(cd "$prefix" && find . | sort)
    cmake --install "$build" --prefix "$prefix" >/dev/null
    cmake --install "$build" --prefix "$prefix" >/dev/null
    expect_tree "$prefix"
    cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall target failed"
    after=$(cd "$prefix" && find . | sort)
    [ "$before" = "$after" ] || fail "the uninstall left the prefix changed:
$(diff <(echo "$before") <(echo "$after"))"
    # A prefix that the install makes, two folders deep (~/.local on a new
    # account): gone again after the uninstall.
    cmake --install "$build" --prefix "$scratch/new/prefix" >/dev/null
    expect_tree "$scratch/new/prefix"
    cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall target failed"
    [ ! -e "$scratch/new" ] || fail "the uninstall left the prefix it created: $(cd "$scratch" && find new)"
    echo "installed twice and uninstalled: the prefix is as before; a prefix the install made is gone"
    ;;
  deb)
    (cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null) || fail "cpack -G DEB failed"
    deb=$(ls "$scratch"/out/*.deb)
    dpkg -x "$deb" "$scratch/root"
    expect_tree "$scratch/root/usr"
    # The description as apt show gives it, word for word.
    want=$(cat <<'TEXT'
interactive viewer of the quadratic Julia set
 Tessal 2 shows the Julia set of z -> z^2 + c for the constant c under the
 mouse pointer, in a window of 640 x 480 pixels. The picture is refined in
 64 passes in the order of the Bayer matrix, so that a coarse picture of a
 new c appears at once and fills in. Every pixel is the exact IEEE double
 result of the arithmetic, the same on every machine.
TEXT
    )
    description=$(dpkg-deb -f "$deb" Description)
    [ "$description" = "$want" ] || fail "the package's Description is not the text written:
$description"
    # The home page configured (TESSAL2_HOMEPAGE), as apt show gives it.
    want=$(sed -n 's/^TESSAL2_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
    homepage=$(dpkg-deb -f "$deb" Homepage)
    [ -n "$want" ] && [ "$homepage" = "$want" ] ||
      fail "the package's Homepage is '$homepage', not the configured '$want'"
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q "libsdl2" <<<"$depends" || fail "package depends on '$depends', not on SDL 2"
    # No error and no warning.  Left at lintian's level of information only:
    # the .comment section that CPack's strip keeps.
    lintian --fail-on error,warning "$deb" ||
      fail "lintian: $(lintian "$deb" 2>&1)"
    echo "$(basename "$deb"): Depends: $depends; lintian: clean"
    ;;
  deb-tools)
    # Without dpkg-shlibdeps or file, no .deb at all rather than one that
    # depends on nothing: a PATH of every program but the one left out.
    for tool in dpkg-shlibdeps file; do
      rm -rf "$scratch/bin" "$scratch/out"
      mkdir -p "$scratch/bin"
      # One ln for them all (where /bin is /usr/bin, it meets each name twice).
      ln -s /usr/bin/* /bin/* "$scratch/bin/" 2>/dev/null || true
      rm -f "$scratch/bin/$tool"
      status=0
      out=$(cd "$build" && PATH=$scratch/bin cpack -G DEB -B "$scratch/out" 2>&1) || status=$?
      [ $status -ne 0 ] || fail "cpack without $tool succeeded"
      tr -s '\n ' ' ' <<<"$out" | grep -q "needs .*$tool" || fail "cpack without $tool does not name it: $out"
      ! ls "$scratch"/out/*.deb >/dev/null 2>&1 || fail "cpack without $tool wrote a .deb"
    done
    echo "without dpkg-shlibdeps or file, cpack names it and writes no .deb"
    ;;
  deb-reproducible)
    # Two builds of the package from this source, in folders of other names
    # and lengths, seconds apart: the same bytes.
    jobs=$(nproc 2>/dev/null || echo 2)
    for dir in first the-second-build; do
      cmake -S "$src" -B "$scratch/$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DTESSAL2_BENCHMARKS=OFF >/dev/null || fail "cmake failed in $dir"
      cmake --build "$scratch/$dir" --parallel "$jobs" >/dev/null || fail "the build in $dir failed"
      (cd "$scratch/$dir" && cpack -G DEB -B "$scratch/$dir/out" >/dev/null) || fail "cpack failed in $dir"
      [ $dir = first ] && sleep 2
    done
    a=$(ls "$scratch"/first/out/*.deb) b=$(ls "$scratch"/the-second-build/out/*.deb)
    cmp "$a" "$b" >/dev/null || fail "two builds of $(basename "$a") differ:
$(ar tv "$a"; ar tv "$b")"
    echo "$(basename "$a"): two builds in other folders, seconds apart, are the same bytes ($(ar tv "$a" | sed -n 1p | awk '{print $4, $5, $7, $6}'))"
    ;;
  *) fail "unknown check $what" ;;
esac
