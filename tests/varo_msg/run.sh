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

# Compares the output of a command with a golden file.
golden() {
  local expected=$1
  shift
  "$@" >"$work/out" 2>&1
  echo "exit $?" >>"$work/out"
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
    "$tool" show --codepage GB18030 "$work/gb.msg" | grep -q '"密<码>&"' ||
      fail "--codepage GB18030"
    ;;
  errors)
    expect() {  # status, expected start of the error line, command...
      local status=$1 text=$2
      shift 2
      "$@" >"$work/out" 2>"$work/err"
      local got=$?
      [ "$got" = "$status" ] || fail "$* exits $got, not $status"
      [ "$(wc -l <"$work/err")" -le 1 ] || fail "$* says more than one line: $(cat "$work/err")"
      grep -q "^varo-msg: $text" "$work/err" || fail "$* says: $(cat "$work/err")"
    }
    printf 'not a message at all' >"$work/garbage"
    printf '{"cmd": "x", "param": 3}' >"$work/bad.json"
    expect 3 "cannot open" "$tool" show "$work/missing.msg"
    expect 3 ".*no message found" "$tool" check "$work/garbage"
    expect 3 ".*is a directory" "$tool" json "$work"
    expect 3 ".*not valid JSON at line 1, column 2: syntax error" "$tool" build "$work/garbage"
    expect 2 ".*message 1: \"param\" and \"children\" must be arrays" "$tool" build "$work/bad.json"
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
