#!/usr/bin/env bash
# The inspector's tests, one mode a ctest case:
#   run.sh golden   TOOL   show, json and check of every cases/*.msg against
#                          cases/<name>.show, .json and .check (check's exit
#                          status is the .check file's last line)
#   run.sh identity TOOL   json then build gives the same bytes for every
#                          message that `demo` writes, one by one and as one capture
#   run.sh split    TOOL   a capture of messages back to back (plain, after a
#                          size word, with bytes between them, the last one
#                          torn) is cut as it should be; UTF-16LE and UTF-8 found
#   run.sh errors   TOOL   exit statuses and one-line errors of bad input
#   run.sh framing  TOOL   faults of framing named, the next message kept
#   run.sh receiver TOOL   check holds the code to the content and to --codes, a reply to
#                          the code of what it answers
#   run.sh conventions TOOL  several files, --version, the man page, JSON and
#                          build's refusals, values as they are, deep trees
#   run.sh stream   TOOL   a piped message is shown within a second
#   run.sh capture  TOOL TRAFFIC EDIT  real loopback traffic captured by
#                          tcpdump (tests/traffic/capture.sh), read as pcap,
#                          pcapng and other link types, reassembled, with
#                          gaps named; exit 77 (skipped) without root or tcpdump
# UPDATE=1 rewrites the golden files instead of comparing.
set -uo pipefail
mode=$1
tool=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cases=$here/cases
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a command that must fail with a one-line error: status, expected
# start of the error line (after "varo-msg: "), command...
expect() {
  local status=$1 text=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$status" ] || fail "$* exits $got, not $status"
  [ "$(wc -l <"$work/err")" -le 1 ] || fail "$* says more than one line: $(cat "$work/err")"
  grep -q "^varo-msg: $text" "$work/err" || fail "$* says: $(cat "$work/err")"
}

# A build for Windows (it reads no captures), run under Wine, which lacks
# code pages 20936 (GB2312) and 54936 (GB18030): check then notes that it
# cannot look for characters outside GB2312, and --codepage GB18030 is
# unknown there. What depends on them is left out of such a run.
windows_build=
if "$tool" --version | grep -q 'captures not supported'; then
  windows_build=1
fi

# Compares the output of a command with a golden file.
golden() {
  local expected=$1
  shift
  "$@" >"$work/out" 2>&1
  echo "exit $?" >>"$work/out"
  if [ -n "$windows_build" ]; then
    grep -v 'has no GB2312: characters outside it not checked' "$work/out" >"$work/out.kept"
    mv "$work/out.kept" "$work/out"
  fi
  if [ "${UPDATE:-}" = 1 ]; then
    cp "$work/out" "$expected"
  elif ! diff -u "$expected" "$work/out"; then
    fail "$* differs from $(basename "$expected")"
    return 1
  fi
}

case $mode in
  golden)
    for message in "$cases"/*.msg; do
      name=${message%.msg}
      # Its findings need GB2312, which Wine lacks (see windows_build).
      [ -n "$windows_build" ] && [ "$(basename "$name")" = outside_gb2312 ] && continue
      # Run from the cases folder so that file names in the output are short.
      (cd "$cases" && golden "$name.show" "$tool" show --color=never "$(basename "$message")") ||
        failures=$((failures + 1))
      (cd "$cases" && golden "$name.json" "$tool" json "$(basename "$message")") ||
        failures=$((failures + 1))
      (cd "$cases" && golden "$name.check" "$tool" check --color=never "$(basename "$message")") ||
        failures=$((failures + 1))
    done
    ;;
  identity)
    "$tool" demo "$work/demo" >/dev/null || fail "demo"
    count=0
    for message in "$work"/demo/*.msg "$work/demo/capture.bin"; do
      "$tool" json "$message" >"$work/m.json" || fail "json $(basename "$message")"
      "$tool" build "$work/m.json" -o "$work/m.out" || fail "build $(basename "$message")"
      cmp -s "$message" "$work/m.out" || fail "json then build changes $(basename "$message")"
      count=$((count + 1))
    done
    [ "$count" -ge 30 ] || fail "demo wrote only $count samples"
    # With size words: each message framed, and read back as one capture.
    "$tool" json "$work/demo/capture.bin" >"$work/all.json"
    "$tool" build --size-word "$work/all.json" -o "$work/framed.bin" || fail "build --size-word"
    "$tool" json "$work/framed.bin" >"$work/framed.json"
    cmp -s "$work/all.json" "$work/framed.json" || fail "the framed capture reads otherwise"
    # A code that does not travel as itself (the library writes 200 as -56)
    # is shown as the text it is, which builds the same bytes again.
    sed 's#<cmd>7</cmd>#<cmd>200</cmd>#' "$work/demo/browser_policy.msg" >"$work/code.msg"
    "$tool" json "$work/code.msg" >"$work/code.json"
    grep -q '"cmd": "200"' "$work/code.json" || fail "json gives the code 200 as $(grep cmd "$work/code.json")"
    "$tool" build "$work/code.json" -o "$work/code.out" || fail "build of the code 200 as text"
    cmp -s "$work/code.msg" "$work/code.out" || fail "json then build changes the code 200"
    ;;
  split)
    a=$cases/kill_process.msg
    b=$cases/remote_desktop.msg
    c=$cases/heartbeat.msg
    size() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
      $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
    {
      cat "$a"
      printf '\r\n'
      size "$(stat -c %s "$b")"
      cat "$b"
      printf 'junk'
      head -c 200 "$c"
    } >"$work/capture.bin"
    "$tool" show --color=never "$work/capture.bin" >"$work/show.txt"
    status=$?
    [ "$status" = 2 ] || fail "show of a torn capture exits $status, not 2"
    grep -E '^message|^skipped' "$work/show.txt" | sed 's/torn: .*/torn/' >"$work/headings"
    cat >"$work/expected" <<'END'
message 1: bytes [0, 150), ANSI (CP936)
message 2: bytes [156, 511), ANSI (CP936), after a size word
skipped 4 bytes [511, 515): no message starts there
message 3: bytes [515, 715), ANSI (CP936), torn
END
    diff -u "$work/expected" "$work/headings" || fail "the capture is cut otherwise"
    grep -q 'pid .*4188' "$work/show.txt" || fail "the first message's value"
    grep -q 'vnc_password' "$work/show.txt" || fail "the framed message's value"
    grep -q 'manu .*"厂商"' "$work/show.txt" || fail "the torn message's first value"
    "$tool" check --color=never "$work/capture.bin" >"$work/check.txt"
    status=$?
    [ "$status" = 2 ] || fail "check of a torn capture exits $status, not 2"
    grep -q 'error   torn' "$work/check.txt" || fail "check does not say the last is torn"
    # Other encodings, found by themselves and forced.
    iconv -f CP936 -t UTF-16LE "$b" >"$work/u16.msg"
    printf '\xff\xfe' | cat - "$work/u16.msg" >"$work/bom.msg"
    iconv -f CP936 -t UTF-8 "$b" | sed 's/gb2312/utf-8/' >"$work/u8.msg"
    for file in u16.msg bom.msg u8.msg; do
      "$tool" show "$work/$file" | grep -q '"密<码>&"' || fail "$file is decoded otherwise"
    done
    "$tool" show "$work/u16.msg" | grep -q 'UTF-16LE' || fail "UTF-16LE not found"
    "$tool" show --encoding utf8 "$work/u8.msg" | grep -q 'UTF-8' || fail "--encoding utf8"
    iconv -f CP936 -t GB18030 "$b" >"$work/gb.msg"
    if [ -z "$windows_build" ] || "$tool" show --codepage GB18030 "$work/gb.msg" >/dev/null 2>&1; then
      "$tool" show --codepage GB18030 "$work/gb.msg" | grep -q '"密<码>&"' ||
        fail "--codepage GB18030"
    fi
    ;;
  errors)
    printf 'not a message at all' >"$work/garbage"
    printf '{"cmd": "x", "param": 3}' >"$work/bad.json"
    expect 3 "cannot open" "$tool" show "$work/missing.msg"
    expect 3 ".*no message found" "$tool" check "$work/garbage"
    expect 3 ".*is a directory" "$tool" json "$work"
    expect 3 ".*not valid JSON at line 1, column 2: syntax error" "$tool" build "$work/garbage"
    expect 2 ".*message 1: \"param\" and \"children\" must be arrays" "$tool" build "$work/bad.json"
    # A name that is no XML name would write markup of its own: refused, and
    # nothing is written; an empty "param" is the element alone.
    printf '{"cmd": 7, "param": [{"name": "a b", "type": "s", "value": "v"}]}' >"$work/name.json"
    expect 2 ".*message 1: cannot write a b" "$tool" build "$work/name.json" -o "$work/name.out"
    [ ! -s "$work/name.out" ] || fail "a name that is no XML name was written"
    printf '{"cmd": 7, "param": [{"name": "x\\\\</param><evil>", "type": "r", "children": []}]}' \
      >"$work/path.json"
    expect 2 ".*message 1: not an XML name" "$tool" build "$work/path.json"
    printf '{"cmd": 7, "param": []}' >"$work/empty.json"
    "$tool" build "$work/empty.json" -o "$work/empty.out" || fail "build of an empty param"
    grep -q '<param/>' "$work/empty.out" || fail "an empty param is not the element alone"
    # A number is a command code, written as the library writes it: one that
    # the library writes otherwise is refused, never written as it stands.
    printf '[{"cmd": -56}, {"cmd": 200}]' >"$work/code.json"
    expect 2 ".*message 2: \"cmd\" 200 does not travel as itself: the library writes it as -56" \
      "$tool" build "$work/code.json"
    expect 3 "unknown code page" "$tool" show --codepage NO-SUCH-PAGE "$cases/kill_process.msg"
    expect 64 "no message of the catalogue" "$tool" catalogue no_such_message
    "$tool" nonsense >/dev/null 2>&1
    [ $? = 64 ] || fail "an unknown subcommand does not exit 64"
    "$tool" show >/dev/null 2>&1
    [ $? = 64 ] || fail "show without a file does not exit 64"
    for sub in show json build check diff catalogue demo; do
      "$tool" "$sub" --help | grep -q '^Usage:' || fail "$sub --help"
    done
    "$tool" diff "$cases/kill_process.msg" "$cases/kill_process.msg" >/dev/null ||
      fail "diff of a message with itself"
    "$tool" diff "$cases/kill_process.msg" "$cases/heartbeat.msg" >"$work/diff"
    [ $? = 1 ] || fail "diff of two messages exits 0"
    grep -q '^~ cmd: 44 -> 9' "$work/diff" || fail "diff does not show the command code"
    grep -q '^- param\\pid: \[i\] 4188' "$work/diff" || fail "diff does not show the removed value"
    ;;
  framing)
    kill=$cases/kill_process.msg
    beat=$cases/heartbeat.msg
    word() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
      $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
    n=$(stat -c %s "$kill")
    # A size word of 1000 before a 150-byte message: the message whole, the
    # word named, the next message there.
    { word 1000; cat "$kill" "$beat"; } >"$work/long.bin"
    "$tool" check --color=never "$work/long.bin" >"$work/out"
    [ $? = 2 ] || fail "a size word that disagrees is no error"
    grep -q "size word at byte 0 says 1000 bytes, the message has $n" "$work/out" ||
      fail "the long size word is not named"
    [ "$(grep -c '^message' "$work/out")" = 2 ] || fail "a long size word swallows a message"
    # A size word that counts itself.
    { word $((n + 4)); cat "$kill"; } >"$work/self.bin"
    "$tool" show --color=never "$work/self.bin" >"$work/out"
    grep -q "says $((n + 4)) bytes, the message has $n" "$work/out" ||
      fail "a size word that counts itself is not named"
    # After junk, the end of a message (">\r\n\0", 658,750 read as a word)
    # is skipped, and the next two messages are read.
    { printf 'junk>\r\n\0'; cat "$kill" "$beat"; } >"$work/junk.bin"
    "$tool" show --color=never "$work/junk.bin" >"$work/out"
    grep -q '^skipped 8 bytes \[0, 8)' "$work/out" || fail "the junk is not skipped as it is"
    [ "$(grep -c '^message' "$work/out")" = 2 ] || fail "the end of a message is taken for a size word"
    # Messages without a declaration, many of them: read in linear time (a
    # quadratic cut takes minutes here).
    one='<boot><ver>1.0</ver><cmd>44</cmd><data><param><pid type="i">7</pid></param></data></boot>'
    for _ in $(seq 20000); do printf '%s' "$one"; done >"$work/many.bin"
    timeout 60 "$tool" check -q "$work/many.bin" || fail "20000 messages without a declaration are not read in time"
    # A declaration cut in its encoding: no crash.
    printf '<?xml version="1.0" encoding=' | "$tool" show - >/dev/null 2>&1
    [ $? = 2 ] || fail "a message cut in its declaration is not a torn message"
    ;;
  receiver)
    kill=$cases/kill_process.msg
    as() { sed "s|<cmd>44</cmd>|<cmd>$1</cmd>|" "$kill" >"$work/$2.msg"; }
    # A fixed code carrying another message.
    as 9 k9
    "$tool" check --color=never "$work/k9.msg" >"$work/out"
    [ $? = 2 ] || fail "a kill command with the heartbeat's code checks clean"
    grep -q "cmd 9 is the code of heartbeat" "$work/out" || fail "the code's message is not named"
    grep -q "read GetHeartBeatInfo" "$work/out" || fail "check does not read it as its receiver does"
    # A fixed message sent with a code that no entry fixes.
    sed 's|<cmd>9</cmd>|<cmd>77</cmd>|' "$cases/heartbeat.msg" >"$work/beat77.msg"
    "$tool" check --color=never "$work/beat77.msg" >"$work/out"
    [ $? = 2 ] || fail "a heartbeat with code 77 is no error"
    grep -q "heartbeat carries code 9, this message 77: no receiver reads it as heartbeat" \
      "$work/out" || fail "the heartbeat with another code is not named"
    # A code that is no number, or that does not travel whole.
    as abc kabc
    "$tool" check --color=never "$work/kabc.msg" >"$work/out"
    [ $? = 1 ] || fail "cmd abc is not a warning"
    grep -q 'cmd: not a number, read as 0' "$work/out" || fail "cmd abc is not said"
    as 300 k300
    "$tool" check --color=never "$work/k300.msg" >"$work/out"
    grep -q 'outside -128..127' "$work/out" || fail "cmd 300 is not said to lie outside a byte"
    # The library saturates a code beyond 32 bits: not the heartbeat's.
    as 4294967305 kbig
    "$tool" show --color=never "$work/kbig.msg" >"$work/out"
    grep -q 'cmd     4294967305  kill_process' "$work/out" || fail "cmd 4294967305 is read modulo 2^32"
    # The deployment's codes.
    printf '# codes of this site\nkill_process 41\n' >"$work/codes"
    "$tool" check --codes "$work/codes" -q "$kill"
    [ $? = 2 ] || fail "a kill command with another code than the deployment's checks clean"
    as 41 k41
    "$tool" check --codes "$work/codes" -q "$work/k41.msg" || fail "the deployment's code is refused"
    printf 'heartbeat 3\n' >"$work/fixed"
    "$tool" check --codes "$work/fixed" "$kill" >/dev/null 2>"$work/err"
    [ $? = 3 ] && grep -q 'line 1: heartbeat has the fixed code 9' "$work/err" ||
      fail "a code for a fixed message is taken"
    # A reply carries the code of the message it answers: the generic reply
    # any code, the fixed ones of other messages too; the update reply that
    # of the software update, which --codes gives it.
    reply() {
      printf '<?xml version="1.0" encoding="gb2312"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>%s</cmd>\r\n<result>0</result>\r\n<data>%s</data>\r\n</boot>\r\n\0' \
        "$1" "$2" >"$work/$3.msg"
    }
    for code in 9 48 41; do
      reply "$code" "" "reply$code"
      "$tool" check --color=never "$work/reply$code.msg" >"$work/out" ||
        fail "a reply with code $code is not clean: $(cat "$work/out")"
      grep -q "^  reply (Reply), cmd $code" "$work/out" || fail "a reply with code $code is read as another"
      grep -q "read GetResponseResult: PTC_OK" "$work/out" || fail "a reply with code $code is not read as one"
    done
    reply 9 '<param><status type="i">2</status></param>' update9
    "$tool" check --color=never "$work/update9.msg" >"$work/out"
    [ $? = 2 ] && grep -q "cmd 9 is the code of heartbeat" "$work/out" ||
      fail "an update reply with the heartbeat's code, not the update's, checks clean"
    printf 'software_update 9\n' >"$work/update-codes"
    "$tool" check --codes "$work/update-codes" --color=never "$work/update9.msg" >"$work/out" ||
      fail "an update reply with its software update's code is not clean: $(cat "$work/out")"
    printf 'software_update 33\n' >"$work/update-codes"
    reply 41 '<param><status type="i">2</status></param>' update41
    "$tool" check --codes "$work/update-codes" --color=never "$work/update41.msg" >"$work/out"
    [ $? = 2 ] && grep -q "update_reply carries code 33 in this deployment (that of software_update" \
      "$work/out" || fail "an update reply with another code than its update's checks clean"
    printf 'update_reply 9\n' >"$work/reply-codes"
    "$tool" check --codes "$work/reply-codes" "$kill" >/dev/null 2>"$work/err"
    [ $? = 3 ] && grep -q 'line 1: update_reply carries the code of the message it answers' \
      "$work/err" || fail "a code for a reply is taken"
    ;;
  conventions)
    kill=$cases/kill_process.msg
    beat=$cases/heartbeat.msg
    # Several files: each message named by its file.
    "$tool" show --color=never "$kill" "$beat" >"$work/out" || fail "show of two files"
    grep -q "kill_process.msg: message 1: bytes \[0, 150)" "$work/out" || fail "the first file is not named"
    grep -q "heartbeat.msg: message 1:" "$work/out" || fail "the second file is not named"
    "$tool" check -q "$kill" "$work/missing.msg" 2>/dev/null
    [ $? = 3 ] || fail "a missing second file is not exit 3"
    "$tool" --version | grep -q '^varo-msg [0-9]' || fail "--version"
    # A build that reads no captures says so, and refuses one in one line.
    if [ -n "$windows_build" ]; then
      "$tool" --help | grep -q 'this build reads no network captures' ||
        fail "--help does not say that captures are not read"
      printf '\xd4\xc3\xb2\xa1\x02\x00\x04\x00' >"$work/capture.pcap"
      expect 3 ".*network capture (pcap or pcapng): this varo-msg was built without" \
        "$tool" show "$work/capture.pcap"
    fi
    # The man page, as installed.
    man=$here/../../tools/varo-msg/varo-msg.1
    [ -f "$man" ] || fail "no man page"
    grep -q '^\.SH EXIT STATUS' "$man" || fail "the man page has no exit statuses"
    # A code that no entry fixes: one line.
    [ "$("$tool" catalogue 200 | wc -l)" = 1 ] || fail "an unknown code is not answered in one line"
    # No type names of the parser in the help.
    for sub in show json check build diff catalogue demo; do
      "$tool" $sub --help | grep -qE '\b(TEXT|UINT|INT)\b' && fail "$sub --help shows type names"
    done
    # A torn message is marked in the JSON.
    head -c 100 "$kill" >"$work/torn.msg"
    "$tool" json "$work/torn.msg" >"$work/out"
    grep -q '"torn": true' "$work/out" || fail "a torn message is not marked in JSON"
    # build refuses members it does not know, and a value with children.
    printf '{"cmd": 9, "param": [{"name": "a", "vaule": "1"}]}' >"$work/unknown.json"
    expect 2 '.*message 1: param\[0\]: unknown member "vaule"' "$tool" build "$work/unknown.json"
    printf '{"cmd": 9, "param": [{"name": "a", "value": "1", "children": []}]}' >"$work/both.json"
    expect 2 '.*message 1: param\[0\]: both "value" and "children"' "$tool" build "$work/both.json"
    printf '{"cmd": 9,\n "param": [}' >"$work/syntax.json"
    expect 3 '.*not valid JSON at line 2, column 12' "$tool" build "$work/syntax.json"
    # JSON lines read back by build.
    "$tool" json --lines "$kill" "$beat" >"$work/lines.json"
    [ "$(wc -l <"$work/lines.json")" = 2 ] || fail "json --lines writes other than one line a message"
    "$tool" build "$work/lines.json" -o "$work/lines.bin" || fail "build of JSON lines"
    cat "$kill" "$beat" | cmp -s - "$work/lines.bin" || fail "JSON lines build other bytes"
    # Values as they are: a path's backslashes stay single.
    printf '{"cmd": 7, "param": [{"name": "dir", "type": "s", "value": "C:\\\\Tools"}]}' >"$work/path.json"
    "$tool" build "$work/path.json" -o "$work/path.msg"
    "$tool" show --color=never "$work/path.msg" >"$work/out"
    grep -qF '"C:\Tools"' "$work/out" || fail "a value is not shown as it is"
    # A tree deeper than the inspector reads is marked where it is cut.
    {
      printf '<boot><ver>1.0</ver><cmd>7</cmd><data><param>'
      for i in $(seq 70); do printf '<n%d type="r">' "$i"; done
      printf '<v type="s">x</v>'
      for i in $(seq 70 -1 1); do printf '</n%d>' "$i"; done
      printf '</param></data></boot>'
      printf '\0'
    } >"$work/deep.msg"
    "$tool" show --color=never "$work/deep.msg" >"$work/out"
    grep -q 'deeper than 64 levels: not shown' "$work/out" || fail "a deep tree is cut without a mark"
    "$tool" json "$work/deep.msg" >"$work/out"
    grep -q '"cut": true' "$work/out" || fail "a deep tree is cut without a mark in JSON"
    ;;
  stream)
    # A message is shown as soon as it has come, while the pipe stays open.
    mkfifo "$work/pipe"
    "$tool" show --color=never - <"$work/pipe" >"$work/live.txt" 2>&1 &
    reader=$!
    exec 3>"$work/pipe"
    cat "$cases/kill_process.msg" >&3
    shown=0
    for _ in $(seq 20); do
      if grep -q 'pid .*4188' "$work/live.txt"; then
        shown=1
        break
      fi
      sleep 0.05
    done
    [ "$shown" = 1 ] || fail "a piped message is not shown within a second of its arrival"
    cat "$cases/heartbeat.msg" >&3
    exec 3>&-
    wait "$reader" || fail "show of the pipe exits $?"
    grep -q 'manu' "$work/live.txt" || fail "the second message is not shown"
    ;;
  capture)
    traffic=$3
    edit=$4
    bash "$here/../traffic/capture.sh" "$tool" "$traffic" "$work/cap"
    status=$?
    if [ "$status" = 77 ]; then
      echo "capture: skipped (needs root, tcpdump and editcap: tools/setup.sh)"
      exit 77
    fi
    [ "$status" = 0 ] || fail "capture.sh exits $status"
    cap=$work/cap
    expected=$cap/expected.bin
    # Every capture shows exactly the messages sent: JSON built back gives
    # their bytes in the order they were sent.
    same() {  # capture, what it is
      "$tool" json "$1" >"$work/c.json" || fail "json of $2 exits $?"
      "$tool" build "$work/c.json" -o "$work/c.bin" || fail "build of $2's JSON"
      cmp -s "$work/c.bin" "$expected" || fail "$2 does not show exactly the messages sent"
    }
    same "$cap/lo.pcap" "the pcap capture"
    same "$cap/lo.pcapng" "the pcapng capture"
    same "$cap/any-sll2.pcap" "the Linux cooked v2 capture"
    same "$cap/any-sll.pcap" "the Linux cooked v1 capture"
    for link in null loop raw; do
      "$edit" "$cap/lo.pcap" "$work/$link.pcap" --link "$link"
      same "$work/$link.pcap" "the capture re-framed as $link"
    done
    # Reassembled: segments out of order, retransmitted.
    "$edit" "$cap/lo.pcap" "$work/order.pcap" --swap 10 --dup 30
    same "$work/order.pcap" "a capture with segments out of order and retransmitted"
    # Each message with where it was seen.
    "$tool" json --lines "$cap/lo.pcap" >"$work/lines"
    count() { grep -c "$1" "$2" || true; }
    [ "$(count '"direction":"client -> server"' "$work/lines")" = "$(count 'client->server' "$cap/manifest")" ] ||
      fail "the messages from client to server are counted otherwise"
    [ "$(count '"transport":"UDP"' "$work/lines")" = "$(count '^UDP' "$cap/manifest")" ] ||
      fail "the datagrams are counted otherwise"
    grep -q '"time":"20[0-9-]* [0-9:.]* UTC"' "$work/lines" || fail "no time stamps"
    "$tool" show --color=never "$cap/lo.pcap" >"$work/out"
    grep -q '^message 1: TCP 127.0.0.1:[0-9]* -> 127.0.0.1:[0-9]* (client -> server)' "$work/out" ||
      fail "show does not say where a message was seen"
    # --port: one port's traffic.
    read -r _ udp <"$cap/ports"
    [ "$("$tool" json --lines --port "$udp" "$cap/lo.pcap" | wc -l)" = "$(count '^UDP' "$cap/manifest")" ] ||
      fail "--port does not select the datagrams"
    # A gap: named, the message around it torn, the others whole.
    "$edit" "$cap/lo.pcap" "$work/gap.pcap" --drop 20
    "$tool" show --color=never "$work/gap.pcap" >"$work/gap.txt" 2>&1
    [ $? = 2 ] || fail "a capture with a gap is no error"
    grep -q '^the capture lacks [0-9]* bytes of this TCP stream at \[' "$work/gap.txt" || fail "the gap is not named"
    [ "$(count 'torn: cut off' "$work/gap.txt")" = 1 ] || fail "not one message torn by the gap"
    [ "$(count '^message' "$work/gap.txt")" = "$(wc -l <"$cap/manifest")" ] ||
      fail "the messages after the gap are lost"
    # A capture on a pipe is read as it comes: its first message is shown
    # before the rest of the capture has come.
    first=$("$tool" json --lines "$cap/lo.pcap" | head -n 1 | grep -o '"packet":[0-9]*' | grep -o '[0-9]*$')
    "$edit" "$cap/lo.pcap" "$work/head.pcap" --first "$first"
    "$edit" "$cap/lo.pcap" "$work/rest.bin" --rest "$first"
    mkfifo "$work/pipe"
    "$tool" json --lines - <"$work/pipe" >"$work/live.json" &
    reader=$!
    exec 3>"$work/pipe"
    cat "$work/head.pcap" >&3
    shown=0
    for _ in $(seq 20); do
      if [ -s "$work/live.json" ]; then
        shown=1
        break
      fi
      sleep 0.05
    done
    [ "$shown" = 1 ] || fail "a piped capture's first message is not shown within a second"
    cat "$work/rest.bin" >&3
    exec 3>&-
    wait "$reader" || fail "json of the piped capture exits $?"
    "$tool" build "$work/live.json" -o "$work/live.bin" && cmp -s "$work/live.bin" "$expected" ||
      fail "the piped capture shows other messages"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
if [ "$failures" -gt 0 ]; then
  echo "$mode: $failures failed"
  exit 1
fi
echo "$mode: passed"
