#!/usr/bin/env bash
# The Debian package as a user gets it: cpack makes it; its contents, its
# dependencies (from the linked libraries), the libraries' SONAMEs, the
# desktop files as the distribution's validators see them, the MIME types, the
# manual page; then the unpacked program is started from its desktop entry's
# Exec line with a recorded clip and plays it.
source "$(dirname "$0")/e2e_lib.bash"

for tool in cpack dpkg-deb readelf desktop-file-validate appstreamcli update-mime-database man ffmpeg; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done
APP=com.pelmora.Ostrel

# --- build the package
cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 \
  || { cat "$WORK/cpack.log" >&2; fail "cpack -G DEB failed"; }
DEB=$(ls "$WORK"/pkg/ostrel_*.deb 2>/dev/null | head -n1)
[ -f "$DEB" ] || fail "no ostrel_*.deb made"
pass "package $(basename "$DEB")"

# --- what it holds
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's#^\./#/#' > "$WORK/files"
for f in /usr/bin/ostrel /usr/bin/veltactl /usr/bin/vtrsim \
         "/usr/share/applications/$APP.desktop" "/usr/share/metainfo/$APP.metainfo.xml" \
         "/usr/share/mime/packages/$APP.xml" /usr/share/icons/hicolor/scalable/apps/ostrel.svg \
         /usr/share/man/man1/ostrel.1.gz /usr/share/man/man1/veltactl.1.gz /usr/share/man/man1/vtrsim.1.gz \
         /usr/share/doc/ostrel/ostrel.pdf; do
  grep -qxF "$f" "$WORK/files" || fail "the package lacks $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/ostrel.png" "$WORK/files" || fail "no ${size}px icon"
done
for lib in libveltaapi.so.1 libserdeck.so.1 libostrel-sound.so; do
  grep -q "/$lib" "$WORK/files" || fail "the package lacks $lib"
done
# A runtime package: no link-time names, headers, test programs or fakes. The
# sound module is opened by its own name and has no other.
! grep -vE '/libostrel-sound\.so$' "$WORK/files" | grep -E '\.so$|/include/|tapeframes|dragfile|test_|fake' \
  || fail "development or test files in the package"
pass "contents: programs, libraries, desktop files, icons, manual pages, manual"

# --- dependencies, as dpkg-shlibdeps found them, and the FFmpeg libraries the board opens by name
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6dbus6 libglib2.0-0 \
           libavcodec59 libavformat59 libavutil57 libswscale6 libswresample4 libavdevice59 libxcb-shm0; do
  tr ',' '\n' <<<"$depends" | awk "{print \$1}" | grep -xF "$lib" >/dev/null || fail "Depends lacks $lib"
done
grep -qE 'libveltaapi|libserdeck|ostrel' <<<"$depends" && fail "the package depends on its own libraries"
[ "$(dpkg-deb -f "$DEB" Package)" = ostrel ] || fail "package name"
[ "$(dpkg-deb -f "$DEB" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
pass "dependencies from the linked libraries"

# --- unpacked: SONAMEs, validators, MIME, manual page, the program's own answers
ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
for lib in veltaapi serdeck; do
  so=$(find "$ROOT/usr" -name "lib$lib.so.1.*" -type f | head -n1)
  readelf -d "$so" | grep "SONAME.*\[lib$lib.so.1\]" >/dev/null || fail "lib$lib has no SONAME lib$lib.so.1"
done
desktop-file-validate "$ROOT/usr/share/applications/$APP.desktop" || fail "desktop entry not valid"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP.metainfo.xml" >/dev/null || fail "AppStream metadata not valid"
icon=$(sed -n 's/^Icon=//p' "$ROOT/usr/share/applications/$APP.desktop")
[ -f "$ROOT/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the entry's icon $icon is not installed"
file "$ROOT/usr/share/icons/hicolor/48x48/apps/$icon.png" | grep "48 x 48" >/dev/null || fail "the 48px icon is not 48x48"
grep -q "<svg" "$ROOT/usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the scalable icon is no SVG"

mkdir -p "$WORK/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$ROOT/usr/share/mime/packages/$APP.xml" "$WORK/mime/packages/"
update-mime-database "$WORK/mime" >/dev/null 2>&1 || fail "the MIME package is refused"
# Read whole before searching: grep -q leaving a pipe early would kill the
# writer with SIGPIPE, which pipefail reports as a failure.
globs=$(cut -d: -f2- "$WORK/mime/globs2")
for pair in "*.m2p:video/mpeg" "*.m2v:video/mpv" "*.mpv:video/mpv" "*.mpa:audio/mp2" "*.cbl:application/x-ostrel-batch-list"; do
  grep -qxF "${pair#*:}:${pair%%:*}" <<<"$globs" || fail "${pair%%:*} is not ${pair#*:}"
done
for type in $(sed -n 's/^MimeType=//p' "$ROOT/usr/share/applications/$APP.desktop" | tr ';' ' '); do
  grep -qE "^$type( |$)" "$WORK/mime/types" || fail "the entry opens $type, which no MIME package defines"
done
pass "validated desktop entry and AppStream metadata, icon $icon, MIME types"

MANPAGER=cat MANWIDTH=80 man -l "$ROOT/usr/share/man/man1/ostrel.1.gz" 2>/dev/null | grep "ostrel - MPEG capture" >/dev/null \
  || fail "man ostrel does not render"

export LD_LIBRARY_PATH=""
version=$("$ROOT/usr/bin/ostrel" --version | head -n1)
[ "$version" = "ostrel $(dpkg-deb -f "$DEB" Version)" ] || fail "--version says '$version'"
"$ROOT/usr/bin/ostrel" --help | grep '^Usage: ostrel' >/dev/null || fail "--help has no usage line"
set +e
"$ROOT/usr/bin/ostrel" --bogus 2>"$WORK/err" >/dev/null; rc=$?
set -e
[ $rc = 2 ] && grep -q "unrecognized option '--bogus'" "$WORK/err" && grep -q '^Usage: ostrel' "$WORK/err" \
  || fail "--bogus gave $rc: $(cat "$WORK/err")"
"$ROOT/usr/bin/veltactl" inputs >/dev/null || fail "the installed veltactl does not run"
pass "installed ostrel answers --version, --help and an unknown option; man ostrel"

# --- started from the desktop entry's Exec line with a recorded clip
clip="$WORK/videos/take one.m2p"
mkdir -p "$WORK/videos"
"$ROOT/usr/bin/veltactl" capture --out "$WORK/videos/take one" --mode 16 --coding 2 --seconds 10 >/dev/null \
  || fail "the installed board library did not record"
[ -s "$clip" ] || fail "no $clip"
exec_line=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/$APP.desktop")
read -r -a words <<<"$exec_line"
cmd=()
for w in "${words[@]}"; do
  case "$w" in %f|%F|%u|%U) cmd+=("$clip") ;; *) cmd+=("$w") ;; esac
done
PATH="$ROOT/usr/bin:$PATH" "${cmd[@]}" &
PIDS+=($!)
MAIN=$(wait_window "^Ostrel$" 20) || fail "the installed program did not open its window"
playing() { [ "$(reg_value 'settings\playback' PlaybackFile 2>/dev/null)" = "\"$clip\"" ]; }
poll_until 10 playing || fail "the clip was not opened for playback"
sleep 2
# The sound module, from the package's library folder: the RUNPATHs find it.
# A sanitizer's dlopen() searches its own library's RUNPATH instead of the
# program's, so a sanitizer build cannot find it there.
sound_module_open() { grep -F "$ROOT/usr/" "/proc/${PIDS[-1]}/maps" | grep -q "/libostrel-sound\.so$"; }
if [ -n "${ASAN_OPTIONS:-}${TSAN_OPTIONS:-}" ]; then
  echo "skipped: the sound module's place (a sanitizer's dlopen does not search the program's RUNPATH)"
else
  poll_until 10 sound_module_open || fail "the installed program did not open its sound module"
fi
shot package-installed
pass "started from '$exec_line', playing $(basename "$clip")"
