#!/bin/sh
# Installs the build in a scratch prefix, then runs the installed program on a copy
# of the installed sample board.
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/areacull-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/areacull bin/areacull-preview share/man/man1/areacull.1 share/man/man1/areacull-preview.1 share/doc/areacull/README.md \
         share/doc/areacull/examples/board/CONFIG.AC share/doc/areacull/examples/schedule/crontab \
         share/doc/areacull/examples/schedule/areacull.service \
         share/doc/areacull/examples/schedule/areacull.timer \
         share/doc/areacull/examples/schedule/areacull.logrotate; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
schedule="$prefix/share/doc/areacull/examples/schedule"
# The installed examples name the installed program.
grep -q "^ExecStart=$prefix/bin/areacull\$" "$schedule/areacull.service"
grep -q "&& $prefix/bin/areacull >>" "$schedule/crontab"
if command -v systemd-analyze >/dev/null 2>&1; then
  MANPATH="$prefix/share/man" systemd-analyze verify "$schedule/areacull.service" \
    "$schedule/areacull.timer"
  echo "systemd-analyze verify: the installed units pass"
fi
mkdir "$prefix/run"
cp -R "$prefix/share/doc/areacull/examples/board/." "$prefix/run/"
(cd "$prefix/run" && "$prefix/bin/areacull") > "$prefix/transcript"
grep -q "AreaCull Version 1.2b: End Run." "$prefix/transcript"
grep -q "Files Sent to Deathrow" "$prefix/run/BULLETIN.ASC"
[ -e "$prefix/run/UTILS/FILES.BAK" ]
echo "installed program ran on the installed sample board"
