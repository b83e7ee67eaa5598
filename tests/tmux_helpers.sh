# Helpers for the end-to-end checks in tmux, sourced by the test scripts. The script sets
# E2E_NAME (names its work folder and tmux servers) and, if it likes, PROGRAM (how a program
# that never ends is named in the failure) before sourcing. Every program runs in a session
# "e2e" of 80 x 25 with the work folder $WORK as its current folder.
command -v tmux >/dev/null || {
  echo "tmux missing: skipped"
  exit 77
}

# No dot in the folder name: a dot anywhere in the path stops ".HLP" being added.
WORK=$(mktemp -d "/tmp/$E2E_NAME-XXXXXX")
export TERM=${TERM:-xterm-256color}
[ "$TERM" = dumb ] && TERM=xterm-256color
# A server of its own for every start, so that a server still shutting down is never reused.
RUN=0
SOCKET="$E2E_NAME-$$-$RUN"
T() { tmux -L "$SOCKET" "$@"; }
cleanup() {
  T kill-server 2>/dev/null
  # A check may leave read-only folders behind.
  chmod -R u+w "$WORK" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  T capture-pane -p -t e2e 2>/dev/null
  failures=$((failures + 1))
}

# Runs a command line in a new terminal on a new server; its exit code lands in $WORK/status.
run_in_tmux() {
  rm -f "$WORK/status"
  T kill-server 2>/dev/null
  RUN=$((RUN + 1))
  SOCKET="$E2E_NAME-$$-$RUN"
  T new-session -d -s e2e -x 80 -y 25 -c "$WORK" "$1; echo \$? > $WORK/status; sleep 30"
}
# Waits up to 10 s for a text on the screen (or on one row of it).
wait_for() {
  for _ in $(seq 100); do
    if [ -n "${2:-}" ]; then
      T capture-pane -p -t e2e 2>/dev/null | sed -n "${2}p" | grep -qF -- "$1" && return 0
    else
      T capture-pane -p -t e2e 2>/dev/null | grep -qF -- "$1" && return 0
    fi
    sleep 0.1
  done
  fail "\"$1\" never shown${2:+ on row $2}"
  return 1
}
# Waits up to 10 s for a text to leave the screen (or one row of it).
wait_gone() {
  for _ in $(seq 100); do
    if [ -n "${2:-}" ]; then
      T capture-pane -p -t e2e 2>/dev/null | sed -n "${2}p" | grep -qF -- "$1" || return 0
    else
      T capture-pane -p -t e2e 2>/dev/null | grep -qF -- "$1" || return 0
    fi
    sleep 0.1
  done
  fail "\"$1\" still shown${2:+ on row $2}"
}
# Waits up to 10 s for the program to end with this exit code.
wait_exit() {
  for _ in $(seq 100); do
    [ -f "$WORK/status" ] && { [ "$(cat "$WORK/status")" = "$1" ] || fail "exit code $(cat "$WORK/status"), not $1"; return; }
    sleep 0.1
  done
  fail "${PROGRAM:-the program} did not end"
}
keys() {
  T send-keys -t e2e "$@"
  sleep 0.3
}
