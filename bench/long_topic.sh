#!/usr/bin/env bash
# Writes a help source with one topic of 600 lines of 10 to 69 characters, a link on every
# tenth ("Line N: ...") and a key word (so an Index to change to), and the same text as the viewer shows it, links as their key words.
# Used by terminal_bytes.sh and by the scrolling test in tmux.
#   long_topic.sh SOURCE PLAIN
set -euo pipefail
awk 'BEGIN {
  s = "The help window shows one topic at a time and follows the links between topics while the buttons walk the chain"
  n = split(s, w, " ")
  print "<Contents>A long topic"
  print "[kw]long topic"
  for (i = 1; i <= 600; i++) {
    k = 3 + (i * 7) % (n - 2)
    line = "Line " i ":"
    for (j = 1; j <= k; j++) { nx = line " " w[(i + j) % n + 1]; if (length(nx) > 60) break; line = nx }
    if (i % 10 == 0) line = line " [..Contents]<Contents>"
    print line
  }
}' > "$1"
sed -e 's/\[\.\.\([^]]*\)\]<[^>]*>/\1/g' -e 1,2d "$1" > "$2"
