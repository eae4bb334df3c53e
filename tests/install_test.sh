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
grep -q "&& { date; $prefix/bin/areacull; } >>" "$schedule/crontab"
# The installed manual page's crontab line is the installed example's: both name
# the installed program.
line=$(grep '^15 4 ' "$schedule/crontab")
man=$(grep '^15 4 ' "$prefix/share/man/man1/areacull.1")
[ "$line" = "$man" ] ||
  { echo "the installed manual's crontab line differs from the installed example"; exit 1; }
grep -q "/usr/local/bin" "$prefix/share/man/man1/areacull.1" &&
  { echo "the installed manual names /usr/local/bin"; exit 1; }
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
# The crontab line runs as cron runs it: /bin/sh with cron's PATH, in a board of its
# own, and the night's part of the log starts with the date.
mkdir "$prefix/cronboard"
cp -R "$prefix/share/doc/areacull/examples/board/." "$prefix/cronboard/"
command=$(printf '%s\n' "$line" | cut -d' ' -f6- | sed "s|/srv/bbs|$prefix/cronboard|; s|/var/log/areacull/areacull.log|$prefix/cron.log|")
env -i PATH=/usr/bin:/bin HOME=/ /bin/sh -c "$command"
head -n 1 "$prefix/cron.log" | grep -q "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"
grep -q "AreaCull Version 1.2b: End Run." "$prefix/cron.log"
echo "the crontab line runs with cron's PATH, its log starting with the date"
