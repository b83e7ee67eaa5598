#!/usr/bin/env bash
# orview end to end in a real terminal (tmux), as it lives beside an author's work: keys typed
# right behind a button pressed by its key are kept; compiling the file again shows the new
# text in place; a resize and Ctrl+Z / fg are handled at once; an idle viewer never wakes.
# Usage: orview_live_tmux.sh ORVIEW ORVCOMP
set -uo pipefail
ORVIEW=$(realpath "$1")
ORVCOMP=$(realpath "$2")
E2E_NAME=orview-live-e2e
PROGRAM="the viewer"
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

# The caption of the text area: row 5 of the window.
caption_is() { wait_for "$1" 5; }
cursor() { T display -p -t e2e '#{cursor_x},#{cursor_y}'; }
# A help source: Contents, then topics Alpha, Beta, Gamma (key words the same), each with
# 60 lines that carry the version.
write_source() {
  {
    printf '<Contents>Welcome\r\n[..Alpha]<Alpha> [..Beta]<Beta> [..Gamma]<Gamma>\r\n'
    for t in Alpha Beta Gamma; do
      printf '<%s>Topic %s\r\n[kw]%s\r\n' "$t" "$t" "$t"
      for i in $(seq 60); do printf '%s %s line %d\r\n' "$1" "$t" "$i"; done
    done
  } > "$WORK/help.txt"
}
compile() { (cd "$WORK" && "$ORVCOMP" help.txt help.hlp > /dev/null) || fail "help.txt did not compile"; }
write_source first
compile

# An interactive shell, for Ctrl+Z and fg.
T kill-server 2>/dev/null
T new-session -d -s e2e -x 80 -y 25 -c "$WORK" "env PS1='$ ' bash --norc --noprofile -i"
wait_for '$'
T send-keys -t e2e "$ORVIEW help.hlp" Enter
caption_is "Welcome"
PID=$(pgrep -n -f "$ORVIEW help.hlp")

# Alt+I and the letter "g" in one write: the Index opens and type-ahead takes the "g".
keys -l $'\eig'
caption_is "Index"
row=$(( $(cursor | cut -d, -f2) + 1 ))
T capture-pane -p -t e2e | sed -n "${row}p" | grep -q "Gamma" || fail "the g typed behind Alt+I was lost"

# Compiling again shows the new text in place: same topic, same top line, a note.
keys Enter
caption_is "Topic Gamma"
keys PageDown Down Down
before=$(cursor)
# The first text line shown: "first Gamma line N".
top_line() { T capture-pane -p -t e2e | sed -n 6p | grep -o '[a-z]* Gamma line [0-9]*'; }
top=$(top_line)
write_source second
compile
caption_is "Topic Gamma - Help file reloaded"
[ "$(cursor)" = "$before" ] || fail "cursor $(cursor) after the reload, not $before"
[ "$(top_line)" = "${top/first/second}" ] || fail "top line \"$(top_line)\", not \"${top/first/second}\""
# A damaged version is not taken; the next good one is.
printf 'QXHLP39 half' > "$WORK/help.hlp"
caption_is "Topic Gamma - Help file could not be reloaded"
write_source third
compile
caption_is "Topic Gamma - Help file reloaded"
wait_for "third Gamma"

# A resize and a stop with Ctrl+Z, then fg, are taken at once.
T resize-window -t e2e -x 100 -y 30
for _ in $(seq 20); do T capture-pane -p -t e2e | sed -n 30p | grep -q '└' && break; sleep 0.1; done
T capture-pane -p -t e2e | sed -n 30p | grep -q '└' || fail "window not 30 rows"
keys C-z
wait_for "Stopped"
[ "$(T display -p -t e2e '#{alternate_on}')" = 0 ] || fail "stopped on the alternate screen"
keys -l "fg"
keys Enter
caption_is "Topic Gamma"
[ "$(T display -p -t e2e '#{alternate_on}')" = 1 ] || fail "not back on the alternate screen"

# Idle: no wake-up at all in two seconds (voluntary context switches of the process).
sleep 0.5
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$PID/status"; }
a=$(switches)
sleep 2
b=$(switches)
[ "$((b - a))" = 0 ] || fail "$((b - a)) wake-ups in 2 s of idle"

keys Escape
for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "the viewer did not end"
[ "$(T display -p -t e2e '#{alternate_on}')" = 0 ] || fail "alternate screen still on"

[ "$failures" = 0 ] || exit 1
echo "orview live end to end: all checks passed"
