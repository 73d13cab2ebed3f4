#!/usr/bin/env bash
# Renders docs/dissector.svg, the picture of a decoded message in the README
# and the guide: the process list of `varo-msg demo` sent over TCP in three
# segments, read by tshark with the Wireshark dissector that the build
# generated from the catalogue; the packet list above, the frame's decode
# below (the message's tree expanded), as tshark prints them.
#
#   tools/dissector_picture.sh [BUILD]   BUILD: a configured build folder
#                                        (default build/default)
#
# It builds the targets varo-msg and varo_dissector there. The capture is
# made with text2pcap, so the picture is the same on every run unless the
# dissector, the catalogue or the demo message changed. Needs tshark (with
# text2pcap).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/default}
out=docs/dissector.svg
[ -f "$build/CMakeCache.txt" ] || { echo "dissector_picture: $build is not configured"; exit 1; }
command -v tshark >/dev/null 2>&1 || { echo "dissector_picture: tshark is not installed"; exit 1; }
cmake --build "$build" --target varo-msg varo_dissector >/dev/null
tool="$build/tools/varo-msg/varo-msg"
lua="$build/tools/varo-msg/varo.lua"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" demo "$work/demo" >/dev/null
message="$work/demo/process_list.msg"
{
  head -c 150 "$message" | od -Ax -tx1 -v
  tail -c +151 "$message" | head -c 150 | od -Ax -tx1 -v
  tail -c +301 "$message" | od -Ax -tx1 -v
} | text2pcap -q -T 52100,7010 - "$work/capture.pcap"

export HOME="$work/home"
mkdir -p "$HOME"
tshark -n -X "lua_script:$lua" -r "$work/capture.pcap" 2>/dev/null |
  sed 's/^ *//' >"$work/list.txt"
tshark -n -X "lua_script:$lua" -r "$work/capture.pcap" -Y varo -O varo -V 2>/dev/null |
  sed -n '1,/^$/p' | sed '/^$/d' >"$work/details.txt"
# The tree as Wireshark first shows it, each value's own fields folded,
# but those of the first value in Chinese unfolded.
LC_ALL=C awk '
  function indent(s) { match(s, /^ */); return RLENGTH }
  open && indent($0) > depth { print; next }
  open { open = 0; done = 1 }
  /^ +(Path|Type|Value|Record field): / || /^ +\[Read: / { next }
  / = "/ && /[\200-\377]/ && !done { open = 1; depth = indent($0) }
  { print }' "$work/details.txt" >"$work/shown.txt"

# One SVG of monospaced lines: the packet list (the message's frame
# highlighted), then the details.
awk -v list="$work/list.txt" '
  function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
  BEGIN {
    n = 0
    while ((getline line < list) > 0) { rows[++n] = line; kinds[n] = (line ~ / VARO /) ? "hit" : "list" }
    rows[++n] = ""; kinds[n] = "gap"
  }
  { rows[++n] = $0; kinds[n] = ($0 ~ /^VARO Protocol/) ? "top" : (/^ / ? "tree" : "layer") }
  END {
    width = 0
    for (i = 1; i <= n; i++) if (length(rows[i]) > width) width = length(rows[i])
    w = int(width * 7.9) + 24; h = n * 18 + 16
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", w, h, w, h
    printf "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\" stroke=\"#b0b0b0\"/>\n"
    for (i = 1; i <= n; i++) {
      y = 8 + (i - 1) * 18
      if (kinds[i] == "hit") printf "<rect x=\"1\" y=\"%d\" width=\"%d\" height=\"18\" fill=\"#cce0ff\"/>\n", y, w - 2
      if (kinds[i] == "list") printf "<rect x=\"1\" y=\"%d\" width=\"%d\" height=\"18\" fill=\"#eeeeee\"/>\n", y, w - 2
      if (kinds[i] == "top") printf "<rect x=\"1\" y=\"%d\" width=\"%d\" height=\"18\" fill=\"#e4f2e4\"/>\n", y, w - 2
    }
    printf "<g font-family=\"DejaVu Sans Mono, Noto Sans Mono CJK SC, monospace\" font-size=\"13\" fill=\"#1a1a1a\">\n"
    for (i = 1; i <= n; i++) {
      if (rows[i] == "") continue
      weight = kinds[i] == "top" ? " font-weight=\"bold\"" : ""
      printf "<text x=\"12\" y=\"%d\" xml:space=\"preserve\"%s>%s</text>\n", 8 + (i - 1) * 18 + 13, weight, esc(rows[i])
    }
    printf "</g>\n</svg>\n"
  }' "$work/shown.txt" >"$out"
echo "dissector_picture: wrote $out ($(grep -c '<text' "$out") lines)"
