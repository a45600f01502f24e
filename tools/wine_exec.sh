#!/bin/sh
# wine_exec.sh PREFIX PROGRAM.exe [ARG ...]: runs a Windows console program
# under Wine in the Wine prefix PREFIX, made on first use (under a lock, since
# test discovery starts several programs at once).  Quiet and without the
# dialogs of a first start: no debug channels, no Mono or Gecko install.
set -e
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX.ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX.ready" ] ||
        { wineboot --init > /dev/null 2>&1 && touch "$WINEPREFIX.ready"; }'
fi
# The Wine server, started here with its output to /dev/null (a no-op where one
# runs): one that the program's start launched would keep the program's output
# pipes open, so a caller reading them would wait for the server to exit.  It
# ends by itself 10 s after its last program.
wineserver -p10 < /dev/null > /dev/null 2>&1 || true
exec wine "$@"
