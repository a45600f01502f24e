#!/bin/sh
# wine_exec.sh PREFIX PROGRAM.exe [ARG ...]: runs a Windows console program
# under Wine in the Wine prefix PREFIX, made on first use (test discovery starts
# several programs at once).  Quiet and without the dialogs of a first start:
# no debug channels, no Mono or Gecko install.
set -e
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
# Under a lock (which the server does not inherit: -o): the prefix on first
# use; then, where no Wine server runs, the server and the session's services
# (winedevice.exe, ...) started here with their output to /dev/null.  Started
# by the program itself they would inherit its output pipes and hold them open
# until they end, so a caller reading them would wait seconds per call.  They
# end by themselves 10 s after the last program.
flock -o "$WINEPREFIX.lock" sh -c '
    [ -f "$WINEPREFIX.ready" ] ||
        { wineboot --init > /dev/null 2>&1 && touch "$WINEPREFIX.ready"; }
    if wineserver -p10 < /dev/null > /dev/null 2>&1; then
        wine cmd /c exit < /dev/null > /dev/null 2>&1 || true
    fi'
exec wine "$@"
