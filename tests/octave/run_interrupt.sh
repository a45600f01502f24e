#!/bin/sh
# Ctrl-C during a long qelm call, typed into an interactive octave-cli in a
# tmux pseudo-terminal: the prompt must come back long before the call would
# have ended (it runs about 20 s), with the error qelm:interrupted, the result
# unassigned and the MEX file usable again (2F1(1, 1; 3/2; 1/2) = pi/2).
# usage: run_interrupt.sh OCTAVE_CLI BUILD_DIR
# Skipped (exit 77) without tmux or under a preloaded sanitizer runtime.
command -v tmux >/dev/null 2>&1 || exit 77
case "${LD_PRELOAD:-}" in *asan*) exit 77 ;; esac

socket="qelm-interrupt-$$"
pane="qelm"
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT
tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 200 -y 50 \
  "$1 --no-gui --norc --no-history" || exit 1

# Waits until the pane shows the extended regular expression $1, at most $2
# tenths of a second; fails (printing the pane) when it does not.
wait_for() {
  tries=0
  while ! tmux -L "$socket" capture-pane -p -t "$pane" | grep -Eq "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -gt "$2" ]; then
      echo "timed out waiting for: $1"
      tmux -L "$socket" capture-pane -p -t "$pane"
      exit 1
    fi
    sleep 0.1
  done
}

wait_for 'octave:1>' 300
tmux -L "$socket" send-keys -t "$pane" \
  "addpath('$2'); z = linspace(-0.99, -0.5, 3000); w = qelm(2e7, 1, z)" Enter
sleep 2
start=$(date +%s%N)
tmux -L "$socket" send-keys -t "$pane" C-c
# Well under the call's own 20 s: a stop that waits for the call fails.
wait_for 'octave:2>' 50
echo "prompt back $((($(date +%s%N) - start) / 1000000)) ms after Ctrl-C"
tmux -L "$socket" send-keys -t "$pane" \
  "e = lasterror(); printf('id=[%s] assigned=[%d] again=[%d]\n', e.identifier, exist('w', 'var'), abs(qelm(1, 1, 0) - pi / 2) < 1e-15)" Enter
wait_for 'octave:3>' 100
tmux -L "$socket" capture-pane -p -t "$pane" | grep -F 'error: qelm: interrupted.' >/dev/null ||
  { echo "no interruption error shown"; tmux -L "$socket" capture-pane -p -t "$pane"; exit 1; }
result=$(tmux -L "$socket" capture-pane -p -t "$pane" | grep -E '^id=')
echo "$result"
[ "$result" = "id=[qelm:interrupted] assigned=[0] again=[1]" ] || exit 1
