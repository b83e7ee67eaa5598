# Sourced by the end-to-end scripts that scroll the long topic of bench/long_topic.sh.
# topic_rows WHAT PLAIN, the screen's text on standard input: every row between the text
# zone's frame pieces shows "Line N: ..." exactly as line N of PLAIN has it, N counting up by
# one from the first such row. Sets FIRST and LAST; otherwise calls the script's fail and
# returns 1. Give the screen with < or <<<, not a pipe, so that FIRST and fail's count stay.
topic_rows() {
  local what=$1 plain=$2 first="" expect="" row=0 text number line
  FIRST=""
  LAST=""
  while IFS= read -r line; do
    row=$((row + 1))
    # Frame, zone edge, the text, two cells of scroll bar, frame.
    [[ $line =~ ^│\ *│(Line\ [0-9]+:.*[^\ ])\ *[│░↑↓▲▼][│░↑↓▲▼]\ *│ ]] || continue
    text=${BASH_REMATCH[1]}
    number=${text#Line }
    number=${number%%:*}
    if [ -z "$first" ]; then
      first=$number
    elif [ "$number" != "$expect" ]; then
      fail "$what: row $row shows line $number, not $expect"
      return 1
    fi
    [ "$text" = "$(sed -n "${number}p" "$plain")" ] || {
      fail "$what: row $row: \"$text\" is not line $number"
      return 1
    }
    expect=$((number + 1))
  done
  [ -n "$first" ] || { fail "$what: no text rows"; return 1; }
  FIRST=$first
  LAST=$((expect - 1))
}
