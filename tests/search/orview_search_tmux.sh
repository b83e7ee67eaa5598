#!/usr/bin/env bash
# ORVIEW's search end to end in a real terminal (tmux), on the bundled manual: a word found in
# the topic with F3 again, all topics, a result followed, Back twice; the last words offered
# selected; type-ahead in the Index;
# the German buttons from LANG and the French ones from /LANG=fr; exit code 0.
# Usage: orview_search_tmux.sh PATH/TO/orview PATH/TO/manual.hlp
set -uo pipefail
VIEW=$(realpath "$1")
HELP=$(realpath "$2")
E2E_NAME=orview-search-e2e
PROGRAM="the viewer"
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

# Starts the viewer with an environment and arguments; its exit code lands in $WORK/status.
start() {
  local env=$1
  shift
  run_in_tmux "env $env $VIEW $HELP $*"
}

# Row 5 is the caption of the help text.
start LANG=C.UTF-8
wait_for "ORVEX Help manual" 5
keys C-f
wait_for "Search"
wait_for "All topics"
keys -l "topic"
keys Enter
wait_for "ORVEX Help manual" 5
keys F3
keys M-a               # the search window is closed: Alt+A means nothing in the help window
keys /
wait_for "All topics"
keys M-a
wait_for '"topic":' 5
# The second topic found: its title is the link of the result's second line.
second=$(T capture-pane -p -t e2e | sed -n 7p | sed 's/^[^A-Za-z]*//; s/  .*$//')
keys Down Enter
wait_gone '"topic":' 5
wait_for "$second" 5
keys M-b
wait_for '"topic":' 5
keys M-b
wait_for "ORVEX Help manual" 5
# The words of the last search come back selected: what is typed replaces them.
keys /
wait_for "All topics"
keys -l "resize"
keys M-a
wait_for '"resize":' 5
keys M-b
wait_for "ORVEX Help manual" 5
# Type-ahead in the Index: "ctrl" jumps to the key word Ctrl+F, Enter follows it.
keys M-i
wait_for "Index" 5
keys -l "ctrl"
keys Enter
wait_for "Finding words in a topic" 5
keys Escape
wait_exit 0

# The language from the locale, and /LANG= over it.
start LANG=de_DE.UTF-8
wait_for "Inhalt" 3
wait_for "Zurück" 3
keys Escape
wait_exit 0
start "LANG=de_DE.UTF-8 LC_ALL=it_IT.UTF-8" /LANG=fr
wait_for "Sommaire" 3
wait_for "Retour" 3
keys /
wait_for "Recherche"
keys Escape
keys Escape
wait_exit 0

# /LANG= is no argument of the usage rules: the usage page stays byte for byte.
"$VIEW" </dev/null >"$WORK/usage" 2>&1
for args in "/LANG=de" "/LANG=de /?" "/? /LANG=el" "$HELP $HELP /LANG=fr"; do
  # shellcheck disable=SC2086
  "$VIEW" $args </dev/null >"$WORK/other" 2>&1
  cmp -s "$WORK/usage" "$WORK/other" || fail "orview $args: not the usage page"
done
grep -qF "Usage : ORVIEW <Help File> [/?]" "$WORK/usage" || fail "no usage page"

[ "$failures" = 0 ] && echo "orview search end to end: ok"
exit $((failures > 0))
