#!/usr/bin/env bash
# The Wireshark dissector's tests (ctest case varo_msg.dissector): the Lua
# dissector that the build generated from the catalogue, loaded into tshark
# with -X lua_script, on
#
#   - real loopback traffic: every demo message (`varo-msg demo`, the kill
#     command given the code 41) sent over TCP in pieces of random size and
#     answered, then as UDP datagrams, captured by tcpdump on lo: one varo
#     message per message sent, each with the code and the name that
#     varo-msg gives for the same file, none with an expert finding; the
#     filters varo.cmd == 41 and varo.name == "heartbeat" select those
#     frames; the decode of one message of each family is decode.expected;
#   - captures made with text2pcap of the faults the dissector names (a cut
#     message, another message's code, a message under another code than its
#     own, an absent key, a value too
#     long, a size word that disagrees, several messages in one datagram,
#     UTF-16LE, bytes that start no message): faults.expected; messages
#     that several entries could read, named as varo-msg names them; and
#     1000 messages edited at random, read without a Lua error.
#
#   run.sh VARO_MSG DISSECTOR [TRAFFIC] [--update]
#
# TRAFFIC: the capture tests' traffic generator varo_traffic (without it the
# loopback part is skipped); --update rewrites the expected texts.
#
# Needs tshark, text2pcap and python3 (tools/setup.sh installs them), and for
# the loopback part the generator, tcpdump and root. What is missing skips the test
# (exit 77), or fails it under CI (CI set).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=$1
lua=$2
update=
traffic=
for arg in "${@:3}"; do
  case "$arg" in
    --update) update=--update ;;
    *) traffic=$arg ;;
  esac
done
started=$SECONDS

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  [ -z "${CI:-}" ] || fail "$* (tools/setup.sh installs what this test needs)"
  echo "SKIP: $*"
  exit 77
}

for program in tshark text2pcap python3; do
  command -v "$program" >/dev/null 2>&1 || skip "$program is not installed"
done
[ -f "$lua" ] || fail "no dissector at $lua"

work=$(mktemp -d)
trap '[ -n "${VARO_KEEP:-}" ] || rm -rf "$work"' EXIT
# tshark without the user's preferences and personal plugins.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
if tshark -G protocols 2>/dev/null | cut -f3 | grep -x varo >/dev/null; then
  skip "a varo dissector is installed in a Wireshark plugin folder already (tshark -G folders)"
fi

# tshark with the dissector; a Lua error while loading or dissecting fails.
ts_options=()
ts() {
  tshark -n -X "lua_script:$lua" "${ts_options[@]}" "$@" 2>"$work/tshark.err"
  if grep -v '^Running as user' "$work/tshark.err" | grep -q .; then
    cat "$work/tshark.err" >&2
    fail "tshark $*: errors above"
  fi
}
lua_errors() {
  ts -r "$1" -V >"$work/decoded.txt"
  if grep -n 'Lua Error' "$work/decoded.txt"; then fail "$1: Lua errors while dissecting"; fi
}

# Compares a text with its expected file (or rewrites that with --update).
expect() {
  local name=$1 actual=$2
  if [ "$update" = --update ]; then
    cp "$actual" "$here/$name"
    echo "updated $name"
  elif ! diff -u "$here/$name" "$actual"; then
    fail "$name differs (run.sh ... --update rewrites it)"
  fi
}

# The bytes of FILE as one packet of text2pcap's input.
hex() { od -Ax -tx1 -v "$1"; }

demo="$work/demo"
"$tool" demo "$demo" >/dev/null
# The kill command under a code of its own (41), as a deployment gives it.
LC_ALL=C sed 's|<cmd>7</cmd>|<cmd>41</cmd>|' "$demo/kill_process.msg" >"$work/kill41.msg"
mv "$work/kill41.msg" "$demo/kill_process.msg"
messages=()
mapfile -t messages < <(find "$demo" -name '*.msg' | sort)

# ---- Faults, in captures made with text2pcap ----
faults="$work/faults"
mkdir -p "$faults"
cd "$faults"
cat "$demo/heartbeat.msg" "$demo/kill_process.msg" >two_in_one.bin
LC_ALL=C sed 's|<cmd>41</cmd>|<cmd>9</cmd>|' "$demo/kill_process.msg" >other_code.bin
LC_ALL=C sed 's|<cmd>9</cmd>|<cmd>7</cmd>|' "$demo/heartbeat.msg" >not_its_code.bin
head -c 300 "$demo/browser_policy.msg" >cut.bin
LC_ALL=C grep -av '<manu ' "$demo/heartbeat.msg" >missing.bin
# sn takes 19 units (a capacity of 20 with the NUL).
LC_ALL=C sed 's|<sn type="s">[^<]*</sn>|<sn type="s">0123456789abcdefghij</sn>|' \
  "$demo/heartbeat.msg" >too_long.bin
LC_ALL=C sed 's|<sn type="s">[^<]*</sn>|<sn type="s">0123456789abcdefghi</sn>|' \
  "$demo/heartbeat.msg" >fits.bin
LC_ALL=C sed 's|<cmd>41</cmd>|<cmd>abc</cmd>|' "$demo/kill_process.msg" >not_a_number.bin
iconv -f GB18030 -t UTF-16LE "$demo/process_list.msg" >utf16.bin
# A size word that counts the message, and one of 1000 before a shorter one
# that another message follows.
size_word() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) 0 0)"; }
{ size_word "$(stat -c %s "$demo/routed.msg")"; cat "$demo/routed.msg"; } >size_word.bin
{ size_word 1000; cat "$demo/heartbeat.msg" "$demo/search_request.msg"; } >bad_size_word.bin
{ printf 'junk before'; cat "$demo/sync_command.msg"; } >skipped.bin
# Replies carry the code of the message they answer: the generic reply any
# (a shutdown's here), the update reply its update's (not the heartbeat's).
LC_ALL=C sed 's|<cmd>7</cmd>|<cmd>48</cmd>|' "$demo/reply.msg" >reply_any.bin
LC_ALL=C sed 's|<cmd>7</cmd>|<cmd>9</cmd>|' "$demo/update_reply.msg" >reply_other.bin
udp_cases=(two_in_one other_code not_its_code cut missing too_long fits not_a_number utf16
  size_word bad_size_word skipped reply_any reply_other)
for case in "${udp_cases[@]}"; do hex "$case.bin"; done | text2pcap -q -u 40000,47811 - udp.pcap >/dev/null
# One TCP stream: a message cut off by the next one (its first segment too
# short to say what it is), then a message in three segments, two messages
# in one segment with size words, and a message without its NUL, which
# follows in the next segment.
head -c 3 "$demo/desktop_policy.msg" >tcp0.bin
head -c 400 "$demo/desktop_policy.msg" | tail -c +4 >tcp1.bin
head -c 60 "$demo/kill_process.msg" >tcp2.bin
tail -c +61 "$demo/kill_process.msg" | head -c 50 >tcp3.bin
tail -c +111 "$demo/kill_process.msg" >tcp4.bin
{ size_word "$(stat -c %s "$demo/shutdown.msg")"; cat "$demo/shutdown.msg"
  size_word "$(stat -c %s "$demo/message.msg")"; cat "$demo/message.msg"; } >tcp5.bin
# A message whose NUL comes in a segment of its own.
head -c -1 "$demo/search_command.msg" >tcp6.bin
tail -c 1 "$demo/search_command.msg" >tcp7.bin
for part in tcp0 tcp1 tcp2 tcp3 tcp4 tcp5 tcp6 tcp7; do hex "$part.bin"; done | text2pcap -q -T 40001,47810 - tcp.pcap >/dev/null
cd - >/dev/null

# Messages that several entries could read: the dissector chooses the entry
# that varo-msg chooses (none, where varo-msg matches none).
edges="$work/edges"
mkdir -p "$edges"
edge=0
while IFS= read -r body; do
  edge=$((edge + 1))
  printf '<?xml version="1.0" encoding="gb2312"?><boot>\r\n<ver>1.0</ver>\r\n%s\r\n</boot>\r\n\0' \
    "$body" >"$edges/$(printf %02d "$edge").msg"
done <<'EDGES'
<cmd>9</cmd><data><param><manu type="s">x</manu></param></data>
<cmd>16</cmd><data><param><prm_base type="r"></prm_base></param></data>
<cmd>16</cmd><result>0</result><data><param><prm_base type="r"></prm_base></param></data>
<cmd>16</cmd><data><param><prm_hardware type="r"><cpu type="r"></cpu></prm_hardware></param></data>
<cmd>7</cmd><data><param><pid type="s">12</pid></param></data>
<cmd>7</cmd><result>0</result><data></data>
<cmd>7</cmd><data><param><foo type="s">1</foo></param></data>
<cmd>48</cmd><data><param></param></data>
<cmd>32</cmd><data></data>
<cmd>7</cmd><data><dest type="1"><id>1</id></dest><param><pid type="i">5</pid></param></data>
<cmd>40</cmd><data><param><item0 type="r"><pid type="i">1</pid></item0></param></data>
<cmd>1</cmd><data><param></param></data>
<cmd>7</cmd><data><param><prm_x type="r"><item1 type="r"><user type="s">u</user></item1></prm_x></param></data>
<cmd>7</cmd><data><param><prm_x type="r"><item1 type="r"><mac type="s">u</mac></item1></prm_x></param></data>
<cmd>-249</cmd><data><param><manu type="s">x</manu><type type="s">y</type></param></data>
<cmd>48</cmd><result>0</result><data></data>
<cmd>9</cmd><result>0</result><data><param><status type="i">2</status></param></data>
<cmd>7</cmd><data></data>
<cmd>7</cmd><result>0</result><data><param><status type="i">1</status></param></data>
<cmd>7</cmd><data><param><status type="i">1</status></param></data>
<cmd>7</cmd><data><param><prm_emul type="r"><entry1 type="r"><name type="s">x</name></entry1></prm_emul></param></data>
<cmd>7</cmd><data><param><prm_emul type="r"><item-2 type="r"><name type="s">x</name></item-2></prm_emul></param></data>
<cmd>40</cmd><data><param></param></data>
<cmd>32</cmd><result>0</result><data><param></param></data>
<cmd>7</cmd><data><param></param></data>
EDGES
"$tool" json --lines "$edges"/*.msg |
  python3 -c 'import json, sys; [print(json.loads(l).get("message", "")) for l in sys.stdin]' \
  >"$work/edges-expected"
for file in "$edges"/*.msg; do hex "$file"; done | text2pcap -q -u 40000,47811 - "$edges/edges.pcap" >/dev/null
lua_errors "$edges/edges.pcap"
ts -r "$edges/edges.pcap" -T fields -e varo.name >"$work/edges-decoded"
diff -u "$work/edges-expected" "$work/edges-decoded" ||
  fail "the entries chosen for the messages of $edges differ from varo-msg's"
# The same with the codes a deployment gives (varo-msg check --codes, whose
# heading of each message names its entry; the preference varo.codes).
printf 'kill_process 7\nrequest_users 16\nsoftware_update 9\n' >"$edges/codes"
{ "$tool" check --codes "$edges/codes" "$edges"/*.msg || true; } |
  sed -n 's/^  \([a-z_]*\) (.*), cmd .*/\1/p; s/^  unknown message, cmd .*//p' \
  >"$work/edges-coded-expected"
ts -r "$edges/edges.pcap" -o 'varo.codes:kill_process 7, request_users 16; software_update 9' \
  -T fields -e varo.name >"$work/edges-coded-decoded"
diff -u "$work/edges-coded-expected" "$work/edges-coded-decoded" ||
  fail "with a deployment's codes, the entries chosen for $edges differ from varo-msg's"
cmp -s "$work/edges-expected" "$work/edges-coded-expected" && fail "the deployment's codes change nothing"
echo "matching: $edge messages that several entries could read, each read as varo-msg reads it, also with a deployment's codes"

# Hostile input: 1000 messages edited at random (a fixed seed), as datagrams
# and as one TCP stream. No Lua error, and the stream is read to its end (a
# size word or a message without its end never holds the rest back).
hostile="$work/hostile"
python3 "$here/mutations.py" 6 1000 "$hostile" "${messages[@]}"
for file in "$hostile"/m*.bin; do hex "$file"; done | text2pcap -q -u 40000,47811 - "$hostile/udp.pcap" >/dev/null
for file in "$hostile"/m*.bin; do hex "$file"; done | text2pcap -q -T 40002,47810 - "$hostile/tcp.pcap" >/dev/null
lua_errors "$hostile/udp.pcap"
lua_errors "$hostile/tcp.pcap"
last=$(ts -r "$hostile/tcp.pcap" -Y varo -T fields -e frame.number | tail -n 1)
[ "${last:-0}" -ge 990 ] || fail "the hostile TCP stream is read only up to frame ${last:-0} of 1000"
echo "hostile input: 1000 edited messages as datagrams and as a stream, read without error"

for capture in "$faults/udp.pcap" "$faults/tcp.pcap"; do
  lua_errors "$capture"
  echo "== $(basename "$capture") (cases: $([ "$capture" = "$faults/udp.pcap" ] &&
    echo "${udp_cases[*]}" || echo 'tcp0..1+tcp2..4 tcp5 tcp6..7'))"
  ts -r "$capture" -Y varo -T fields -E occurrence=a -E 'aggregator=|' \
    -e frame.number -e varo.cmd -e varo.name -e _ws.expert.message
done >"$work/faults.txt"
expect faults.expected "$work/faults.txt"
echo "faults: $(grep -c . "$work/faults.txt") lines as expected"

# ---- Real loopback traffic ----
[ -n "$traffic" ] || skip "no traffic generator in this build (tests/traffic, with the capture tests)"
command -v tcpdump >/dev/null 2>&1 || skip "tcpdump is not installed (loopback capture)"
[ "$(id -u)" -eq 0 ] || skip "capturing on lo needs root"

# Starts tcpdump on lo with the capture filter $1 into $2; sets capturer.
# Immediate mode gives the kernel's ring one slot per snapshot length: a
# snapshot of a loopback packet (MTU 65,536) and a ring of 64 MiB hold about
# a thousand packets, so that a tcpdump starved of CPU on a loaded machine
# drops none of the few hundred the traffic makes.
start_capture() {
  tcpdump -i lo --immediate-mode -U -s 65600 -B 65536 -Z root -w "$2" "$1" \
    2>"$work/tcpdump.err" &
  capturer=$!
  local waited=0
  until grep -qs 'listening on' "$work/tcpdump.err"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || { kill "$capturer"; fail "tcpdump does not start: $(cat "$work/tcpdump.err")"; }
  done
}
# Stops it once it has written the datagrams, which come last (or after 5 s).
stop_capture() {
  local waited
  for waited in $(seq 50); do
    [ "$(tshark -r "$1" -Y udp 2>/dev/null | wc -l)" -ge "${#messages[@]}" ] && break
    sleep 0.1
  done
  kill "$capturer"
  wait "$capturer" || true
  if grep -E '^[1-9][0-9]* packets dropped by kernel' "$work/tcpdump.err"; then
    fail "tcpdump lost packets of the traffic"
  fi
}

# Ports that a dissector of tshark takes.
tshark -G decodes 2>/dev/null | awk -F'\t' '$1 == "tcp.port" || $1 == "udp.port" {print $2}' |
  sort -u >"$work/taken-ports"

# The traffic of tests/traffic/varo_traffic.cpp, the generator of the
# capture tests (its answers carry the code of what they answer; its
# datagrams go over IPv6 where the system has it), into PCAP; sets tcp_port
# and udp_port.
capture_traffic() {
  local pcap=$1 status=0 out="$work/traffic" waited=0
  mkdir -p "$out"
  "$traffic" "$demo" "$out" >"$work/traffic.log" 2>&1 &
  local generator=$!
  until [ -s "$out/ports" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 200 ] || fail "varo_traffic gives no ports: $(cat "$work/traffic.log")"
  done
  read -r tcp_port udp_port <"$out/ports"
  start_capture "tcp port $tcp_port or udp port $udp_port" "$pcap"
  touch "$out/go"
  wait "$generator" || status=$?
  cat "$work/traffic.log"
  stop_capture "$pcap"
  [ "$status" -eq 0 ] || fail "the loopback traffic failed"
}

pcap="$work/loopback.pcap"
capture_traffic "$pcap"
# A port that another dissector takes comes before the detection by
# content, which tshark is then told to try first.
for taken in $tcp_port $udp_port; do
  if grep -qx "$taken" "$work/taken-ports"; then
    echo "port $taken is another dissector's: content detection first"
    ts_options=(-o tcp.try_heuristic_first:TRUE -o udp.try_heuristic_first:TRUE)
  fi
done
lua_errors "$pcap"

# What was sent, as the generator recorded it (OUT/manifest: transport,
# direction, bytes, file; OUT/expected.bin: the messages in that order), cut
# into files; "cmd<TAB>name" of each as varo-msg reads it, by where it went.
sent_dir="$work/sent"
mkdir -p "$sent_dir"
python3 - "$work/traffic/manifest" "$work/traffic/expected.bin" "$sent_dir" <<'SPLIT'
import sys
manifest, everything, out = sys.argv[1:4]
data = open(everything, "rb").read()
at = 0
for i, line in enumerate(open(manifest)):
    transport, direction, size = line.split()[:3]
    kind = {"client->server": "sent", "server->client": "answers"}.get(direction, "datagrams")
    with open("%s/%04d.%s" % (out, i, kind), "wb") as f:
        f.write(data[at:at + int(size)])
    at += int(size)
SPLIT
# "cmd<TAB>name" of each message of the files given, as varo-msg reads it.
tool_names() {
  "$tool" json --lines "$@" | python3 -c '
import json, sys
for line in sys.stdin:
    m = json.loads(line)
    print("%s\t%s" % (m.get("cmd", ""), m.get("message", "")))'
}
for kind in sent answers datagrams; do
  tool_names "$sent_dir"/*."$kind" >"$work/expected-$kind"
done
count=${#messages[@]}
sent="varo && tcp.dstport == $tcp_port"
answers="varo && tcp.srcport == $tcp_port"
datagrams="varo && udp.dstport == $udp_port"
for kind in sent answers datagrams; do
  ts -r "$pcap" -Y "${!kind}" -T fields -E occurrence=a -e varo.cmd -e varo.name | tr ',' '\n' \
    >"$work/decoded-$kind"
  diff -u "$work/expected-$kind" "$work/decoded-$kind" ||
    fail "$kind: the messages decoded are not the messages sent, as varo-msg reads them"
done
[ "$(grep -c . "$work/decoded-sent")" -eq "$count" ] || fail "not all $count messages were sent"
echo "loopback: $count messages over TCP, $count answers, $count datagrams, each decoded as varo-msg reads it"

stray=$(ts -2 -r "$pcap" -Y 'tcp.len > 0 && !varo && !tcp.reassembled_in' -T fields -e frame.number)
[ -z "$stray" ] || fail "TCP data in no varo message: frames $stray"
# The messages sent are clean, and so are the answers: a reply carries the
# code of the message it answers.
findings=$(ts -r "$pcap" -Y "($sent || $datagrams) && _ws.expert" -T fields -e frame.number \
  -e _ws.expert.message)
[ -z "$findings" ] || fail "expert findings on clean traffic: $findings"
findings=$(ts -r "$pcap" -Y "$answers && (_ws.expert || varo.name != \"reply\")" -T fields \
  -e frame.number -e _ws.expert.message)
[ -z "$findings" ] || fail "expert findings on the answers: $findings"

# The filters select the frames of exactly the messages that carry the
# code 41 (the kill command, and its answer) and that varo-msg names
# heartbeat.
want_kill=$(cat "$work"/expected-* | awk -F'\t' '$1 == 41' | wc -l)
want_heartbeats=$(cat "$work"/expected-* | awk -F'\t' '$2 == "heartbeat"' | wc -l)
kills=$(ts -r "$pcap" -Y 'varo.cmd == 41' -T fields -e frame.number | wc -l)
heartbeats=$(ts -r "$pcap" -Y 'varo.name == "heartbeat"' -T fields -e frame.number | wc -l)
[ "$want_kill" -ge 2 ] && [ "$kills" -eq "$want_kill" ] ||
  fail "filter varo.cmd == 41 selects $kills frames, of $want_kill messages"
[ "$want_heartbeats" -ge 2 ] && [ "$heartbeats" -eq "$want_heartbeats" ] ||
  fail "filter varo.name == \"heartbeat\" selects $heartbeats frames, of $want_heartbeats messages"
echo "filters: varo.cmd == 41 selects $kills frames, varo.name == \"heartbeat\" $heartbeats, one a message"

# One message of each family, decoded in full as it came over TCP.
for name in heartbeat hardware_info browser_policy process_list kill_process routed server_reply; do
  ts -r "$pcap" -Y "$sent && varo.name == \"$name\"" -O varo -V |
    awk '/^VARO Protocol/ {on = 1} /^[^ ]/ && !/^VARO Protocol/ {on = 0} on'
done >"$work/decode.txt"
expect decode.expected "$work/decode.txt"
echo "decode: $(grep -c '^VARO Protocol' "$work/decode.txt") messages as expected"
echo "dissector tests passed in $((SECONDS - started)) s"
