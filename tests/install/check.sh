#!/usr/bin/env bash
# The desktop install and the package, checked from outside as a player's system would see them.
#
#   check.sh validate  SOURCE_DIR                 the .desktop and AppStream files pass their validators
#   check.sh installed SOURCE_DIR BUILD_DIR       cmake --install --strip into a fresh prefix: the
#                                                 tree's files, no debug info, and the installed game
#                                                 run headless from there to the Game
#   check.sh package   SOURCE_DIR BUILD_DIR       cpack's .deb: its fields, Depends and contents
#   check.sh window    SOURCE_DIR BUILD_DIR       the game in a real (Xvfb) window carries its icon,
#                                                 and its class is the desktop entry's StartupWMClass
#   check.sh licences  SOURCE_DIR BUILD_DIR       dist/libraries.txt names exactly the libraries the
#                                                 built game links and loads; their notices are installed
#                                                 and the licence panel names each
#   check.sh uninstall SOURCE_DIR BUILD_DIR       the uninstall target takes away what install wrote
set -euo pipefail
mode=$1 src=$2 build=${3:-}
id=org.quaffora.Quaffora
work=$(mktemp -d "${TMPDIR:-/tmp}/quaffora-install-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { [ -e "$1" ] || fail "missing ${1#"$work"/}"; }
# dist/libraries.txt without its comments, one "NAME|SONAME|HOW|PACKAGE|LICENCE" a line.
libraries() { grep -v '^#' "$src/dist/libraries.txt" | sed 's/ *| */|/g; s/ *$//'; }
# The file name a library's notice is installed under.
notice_name() { tr '/ ' '--' <<<"$1"; }

case "$mode" in
validate)
  desktop-file-validate "$src/dist/$id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$src/dist/$id.metainfo.xml" || fail "appstreamcli validate"
  ;;

installed)
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" --strip >/dev/null
  for f in bin/quaffora share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
           share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
           share/icons/hicolor/256x256/apps/$id.png share/quaffora/assets/icon.png \
           share/quaffora/data/catalogue.json share/quaffora/data/config.json share/quaffora/data/privacy.html \
           share/doc/quaffora/copyright share/doc/quaffora/libraries/SDL2.copyright \
           share/doc/quaffora/libraries/nlohmann-json.copyright; do
    need "$prefix/$f"
  done
  need "$prefix/share/quaffora/assets/manifest.txt"
  while IFS='|' read -r name _; do
    need "$prefix/share/doc/quaffora/libraries/$(notice_name "$name").copyright"
  done < <(libraries)
  ls "$prefix"/share/quaffora/assets/sprites/*.png >/dev/null 2>&1 || fail "no sprites installed"
  [ -n "$(ls "$prefix"/share/quaffora/assets/sounds)" ] || fail "no sounds installed"
  # Only what the game reads: none of CMake's own files from the build tree's folders.
  if find "$prefix" -name 'CMakeFiles' -o -name '*.cmake' | grep -q .; then fail "CMake files installed"; fi
  # --strip leaves no debug sections.
  if readelf -S "$prefix/bin/quaffora" | grep -q '\.debug_'; then fail "debug info left in bin/quaffora"; fi
  grep -q '<html' "$prefix/share/quaffora/data/privacy.html" || fail "privacy.html is not an HTML page"
  grep -q '<h1>Quaffora privacy policy</h1>' "$prefix/share/quaffora/data/privacy.html" || fail "privacy.html has no title"

  # The installed game, started by its absolute path from an unrelated folder, finds its own tree.
  cat >"$work/scenario.json" <<'JSON'
[{"at": 0.5, "tap": "playButton"}, {"at": 1.5, "tap": [270, 480]}, {"at": 3.0, "snapshot": "arrived"}]
JSON
  mkdir "$work/settings" "$work/elsewhere"
  status=0
  (cd "$work/elsewhere" && env -u QUAFFORA_ASSETS -u QUAFFORA_DATA "$prefix/bin/quaffora" --headless --verbose \
      --data-dir "$work/settings" --scenario "$work/scenario.json" --trace "$work/trace.jsonl" \
      --screenshot "$work/shot.png") >"$work/out.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$work/out.txt" >&2; fail "the installed game exited $status"; }
  grep -qF "game files: assets from $prefix/share/quaffora/assets, data from $prefix/share/quaffora/data" \
    "$work/out.txt" || { cat "$work/out.txt" >&2; fail "the installed game did not use its installed files"; }
  grep -q '"label":"arrived".*"scene":"Game"' "$work/trace.jsonl" || fail "the installed game did not reach the Game"
  # It checked its assets against the installed manifest, not only the files that happen to be there.
  if grep -F "assets: no " "$work/out.txt"; then fail "the installed game found no asset manifest"; fi
  need "$work/shot.png"
  need "$work/settings/settings.db"
  ;;

package)
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
    { cat "$work/cpack.txt" >&2; fail "cpack"; }
  deb=$(ls "$work"/out/*.deb)
  dpkg-deb -I "$deb" >"$work/info.txt"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  [ "$(dpkg-deb -f "$deb" Package)" = quaffora ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
  [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || fail "no long description"
  # Every library the game links, by its Debian package, as dpkg-shlibdeps found them.
  names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
  for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libbox2d2 \
           libsqlite3-0 libfontconfig1 libv4l-0 libc6 libstdc++6 fonts-dejavu-core; do
    grep -qxF "$p" <<<"$names" || fail "Depends lacks $p"
  done
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents.txt"
  for f in ./usr/bin/quaffora ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
           ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/128x128/apps/$id.png \
           ./usr/share/quaffora/data/config.json ./usr/share/quaffora/data/privacy.html \
           ./usr/share/quaffora/assets/icon.png ./usr/share/quaffora/assets/manifest.txt \
           ./usr/share/doc/quaffora/copyright; do
    grep -qxF "$f" "$work/contents.txt" || fail "the package lacks $f"
  done
  grep -q '^./usr/share/quaffora/assets/sprites/.*\.png$' "$work/contents.txt" || fail "the package has no sprites"
  # The packaged binary is stripped too.
  dpkg-deb -x "$deb" "$work/x"
  if readelf -S "$work/x/usr/bin/quaffora" | grep -q '\.debug_'; then fail "debug info in the packaged binary"; fi
  ;;
licences)
  bin="$build/quaffora"
  # What the game links (its NEEDED entries) and what it opens by name (the library names written in
  # it for dlopen), as library names without versions: libSDL2_mixer-2.0.so.0 -> libSDL2_mixer.
  base() { sed -E 's/(-[0-9.]+)?\.so(\.[0-9]+)*$//'; }
  # The C and C++ runtime, and a sanitizer's (whose runtime names its own library in a test tree).
  runtime='^(libc|libm|libdl|libpthread|librt|libresolv|libutil|libstdc\+\+|libgcc_s|libatomic|ld-linux.*|lib[atlm]san|libubsan|libclang_rt.*)$'
  {
    readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
    grep -aoE 'lib[A-Za-z0-9_+-]+(-[0-9.]+)?\.so(\.[0-9]+)*' "$bin"
  } | base | grep -Ev "$runtime" | sort -u >"$work/found.txt"
  # Whether a library is linked or opened later may change (a start-up that loads it lazily); that
  # the list names it may not.
  libraries | awk -F'|' '$3 == "links" || $3 == "loads" {print $2}' | base | sort -u >"$work/listed.txt"
  diff -u "$work/listed.txt" "$work/found.txt" >&2 ||
    fail "dist/libraries.txt's \"links\" and \"loads\" lines (-) are not what $bin links and opens by name (+)"
  while IFS='|' read -r name soname how package licence; do
    case "$how" in
    "via "*)
      # Linked by a listed library of the game's.
      grep -qxF "${how#via }" <(libraries | awk -F'|' '{print $2}') || fail "$name: ${how#via } is not listed"
      lib=$(ldconfig -p | awk -v s="${how#via }" '$1 == s && /x86-64|aarch64/ && !n++ {print $NF}')
      readelf -d "$lib" | grep -F "[$soname]" >/dev/null || fail "$name: ${how#via } does not link $soname"
      ;;
    links | loads | "compiled in" | reads) ;;
    *) fail "$name: unknown kind '$how'" ;;
    esac
    # The notice comes from the package that holds the library.
    if [ "$soname" != - ]; then
      # (awk reads to the end: a pipe cut short would fail the whole line)
      lib=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64|aarch64/ && !n++ {print $NF}')
      [ -n "$lib" ] || fail "$name: $soname is not installed here"
      owner=$(dpkg -S "$(readlink -f "$lib")" | cut -d: -f1)
      [ "$owner" = "$package" ] || fail "$name: $soname belongs to $owner, not $package"
    fi
    [ -f "/usr/share/doc/$package/copyright" ] || fail "$name: $package has no copyright file"
    # The licence panel's text is in the binary as it is shown.
    grep -aqF "$name — $licence" "$bin" || fail "the licence panel does not show \"$name — $licence\""
    grep -qF "$name" "$src/dist/copyright" || fail "dist/copyright does not name $name"
  done < <(libraries)
  ;;

uninstall)
  prefix="$work/prefix"
  # Another program's menu entry in a folder the game installs into too.
  mkdir -p "$prefix/share/applications"
  echo "[Desktop Entry]" >"$prefix/share/applications/other.desktop"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  need "$prefix/bin/quaffora"
  cmake --build "$build" --target uninstall >"$work/uninstall.txt" 2>&1 || { cat "$work/uninstall.txt" >&2; fail "uninstall"; }
  left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "./share ./share/applications ./share/applications/other.desktop " ] ||
    fail "after uninstall the prefix holds: $left"
  ;;

window)
  # What a window manager sees of the game's window: its title and the icon the game gave it.
  cat >"$work/look.sh" <<LOOK
#!/bin/sh
"$build/quaffora" --data-dir "$work" --seconds 30 --camera none >"$work/out.txt" 2>&1 &
game=\$!
for i in \$(seq 100); do
  id=\$(xwininfo -root -tree | awk '/"Quaffora"/ {print \$1; exit}')
  # The window shows before its icon is set: wait for the icon, not only the window.
  [ -n "\$id" ] && xprop -id "\$id" _NET_WM_ICON | head -n 1 >"$work/icon.txt" && grep -q 'Icon (' "$work/icon.txt" && break
  sleep 0.1
done
[ -n "\$id" ] && xprop -id "\$id" WM_CLASS >"$work/class.txt"
kill \$game; wait \$game 2>/dev/null
exit 0
LOOK
  chmod +x "$work/look.sh"
  # Leaks inside the X and D-Bus client libraries are not this check's business.
  ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1366x768x24" "$work/look.sh"
  grep -q 'Icon (128 x 128)' "$work/icon.txt" 2>/dev/null ||
    { cat "$work/out.txt" "$work/icon.txt" >&2 2>/dev/null; fail "the window has no 128x128 icon"; }
  # The desktop matches the window to its menu entry by the window's class (WM_CLASS's second
  # string), which the entry's StartupWMClass names.
  wmclass=$(sed -n 's/^StartupWMClass=//p' "$src/dist/$id.desktop")
  [ -n "$wmclass" ] || fail "the desktop entry names no StartupWMClass"
  class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$work/class.txt" 2>/dev/null)
  [ "$class" = "$wmclass" ] ||
    fail "the window's class is '$class' ($(cat "$work/class.txt" 2>/dev/null)), the desktop entry's StartupWMClass '$wmclass'"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "ok: $mode"
