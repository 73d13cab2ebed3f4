#!/usr/bin/env bash
# Captures real traffic of the protocol on the loopback interface.
#
#   capture.sh TOOL TRAFFIC OUT
#
# TOOL is varo-msg (it writes the demo messages), TRAFFIC the generator
# varo_traffic. Into OUT it writes: demo/ (every demo message), expected.bin
# and manifest (what was sent, in the order a capture shows it, see
# varo_traffic.cpp), and the captures tcpdump took of exactly the
# generator's two ports while it ran:
#   lo.pcap          on lo (Ethernet link type)
#   lo.pcapng        the same as pcapng (editcap)
#   any-sll2.pcap    on "any" with the Linux cooked v2 link type
#   any-sll.pcap     on "any" with Linux cooked v1
# Needs root (tcpdump) and tcpdump and editcap (tools/setup.sh installs
# them); exits 77 without them, so that a ctest case skips. Bounded: the
# generator stops within 60 s, each capture waits at most 10 s to start.
# Each phase prints its duration.
set -euo pipefail
tool=$1
traffic=$2
out=$3

phase_start=$SECONDS
phase() { echo "capture: $1 ($((SECONDS - phase_start)) s)"; phase_start=$SECONDS; }

if [ "$(id -u)" -ne 0 ] || ! command -v tcpdump >/dev/null || ! command -v editcap >/dev/null; then
  echo "capture: needs root, tcpdump and editcap (tools/setup.sh): skipped"
  exit 77
fi

rm -rf "$out"
mkdir -p "$out"
"$tool" demo "$out/demo" >/dev/null

"$traffic" "$out/demo" "$out" >"$out/traffic.log" 2>&1 &
generator=$!
for _ in $(seq 200); do
  [ -s "$out/ports" ] && break
  sleep 0.05
done
read -r tcp udp <"$out/ports"
filter="tcp port $tcp or udp port $udp"

dumps=()
stop_dumps() {
  local pid
  for pid in "${dumps[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${dumps[@]}"; do wait "$pid" 2>/dev/null || true; done
  dumps=()
}
trap 'stop_dumps; kill "$generator" 2>/dev/null || true' EXIT
# Immediate mode gives the kernel's ring one slot per snapshot length: a
# snapshot of a loopback packet (MTU 65,536) and a ring of 64 MiB hold about
# a thousand packets, so that a tcpdump starved of CPU on a loaded machine
# drops none of the traffic's few hundred.
start_dump() {  # name, tcpdump arguments...
  local name=$1
  shift
  tcpdump -n -U --immediate-mode -s 65600 -B 65536 "$@" -w "$out/$name.pcap" "$filter" \
    2>"$out/$name.log" &
  dumps+=("$!")
}
start_dump lo -i lo
start_dump any-sll2 -i any -y LINUX_SLL2
start_dump any-sll -i any -y LINUX_SLL
for log in lo any-sll2 any-sll; do
  for _ in $(seq 200); do
    grep -q 'listening on' "$out/$log.log" 2>/dev/null && break
    sleep 0.05
  done
  grep -q 'listening on' "$out/$log.log" || { cat "$out/$log.log"; echo "capture: tcpdump $log did not start"; exit 1; }
done
phase "tcpdump listening on ports $tcp (TCP) and $udp (UDP)"

touch "$out/go"
wait "$generator" || { cat "$out/traffic.log"; echo "capture: the generator failed"; exit 1; }
cat "$out/traffic.log"
phase "traffic sent"
sleep 0.5  # the last packets reach the captures
stop_dumps
trap - EXIT
for log in lo any-sll2 any-sll; do
  if grep -E '^[1-9][0-9]* packets dropped by kernel' "$out/$log.log"; then
    echo "capture: tcpdump $log lost packets of the traffic"
    exit 1
  fi
done
editcap -F pcapng "$out/lo.pcap" "$out/lo.pcapng"
phase "captures written: $(cd "$out" && ls -- *.pcap *.pcapng | tr '\n' ' ')"
