#!/bin/sh
# Regenerates data/fonts, data/pointers and data/rom. Needs the Debian package
# console-setup-linux (apt-get install console-setup-linux) for the source fonts.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target orvex-fontgen -j2
"$build/bin/orvex-fontgen" generate /usr/share/consolefonts "$root/data"
