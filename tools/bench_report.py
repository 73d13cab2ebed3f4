#!/usr/bin/env python3
"""Turns the JSON output of jobs_bench into bench/README.md and a PNG plot.

    python3 tools/bench_report.py RUN.json [--readme bench/README.md]
                                           [--plot bench/scaling.png]
                                           [--callgrind callgrind.json]
                                           [--notes bench/profile_notes.md]

Benchmarks are named <job>/<contestant>/<items>. With repetitions the median
aggregate is used (CPU time); without, the mean of the runs of a name. The
plot is drawn by gnuplot (Debian's gnuplot-nox, installed by
tools/setup-bench.sh). The instruction counts of tools/bench_callgrind.py and
a hand-written profile note, when given, are added as they are. Python
standard library only.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from collections import defaultdict

LIBRARY = "varo"
PEERS = ["pugixml", "tinyxml2", "libxml2"]
CONTESTANTS = [LIBRARY] + PEERS
MAIN_JOBS = [
    ("agent", 30, "agent: parse a browser-policy message of 30 items (UTF-16), read 30 records"),
    ("console", 30, "console: build that message from 30 records, produce its ANSI bytes"),
    ("server", 200, "server: read head and 200 destinations, remove the list, forward (ANSI)"),
    ("heartbeat", 1, "heartbeat: read a heartbeat's four values (263 ANSI bytes in)"),
]
SCALING_JOBS = ["agent", "console"]
SCALING_SIZES = [10, 100, 1000, 10000, 100000]
SPEED_GOAL = 1.5  # peer time / library time, every job
HEARTBEAT_GOAL = 1_000_000  # per core-second
FLATNESS_GOAL = 1.5  # largest / smallest time per item, 10 to 100,000 items
PARSE_GOAL = 8.0  # parse time / memchr time over the same bytes
NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """{(job, contestant, items): cpu ns per iteration}, and the context."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians, runs = {}, defaultdict(list)
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        parts = name.split("/")
        if len(parts) != 3:
            continue
        key = (parts[0], parts[1], int(parts[2]))
        ns = float(b["cpu_time"]) * NS[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[key] = ns
        else:
            runs[key].append(ns)
    times = {k: sum(v) / len(v) for k, v in runs.items()}
    times.update(medians)
    return times, data.get("context", {})


def fmt_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.0f} ns"


def fmt_ratio(r):
    return f"{r:.2f}×"


def mark(ok):
    return "met" if ok else "**not met**"


def plot(times, path):
    """Time per item against item count, one panel per job, by gnuplot."""
    with tempfile.TemporaryDirectory() as tmp:
        script = [
            "set terminal pngcairo size 1200,520 font ',10'",
            f"set output '{os.path.abspath(path)}'",
            "set multiplot layout 1,2 title 'time per item against item count (CPU time, median)'",
            "set logscale x 10",
            "set logscale y 10",
            "set xlabel 'items in the message'",
            "set ylabel 'µs per item'",
            "set grid",
            "set key top left",
            "set xrange [5:200000]",
        ]
        for job in SCALING_JOBS:
            series = []
            for c in CONTESTANTS:
                rows = [(n, times[(job, c, n)] / n / 1e3) for n in SCALING_SIZES if (job, c, n) in times]
                if not rows:
                    continue
                file = os.path.join(tmp, f"{job}_{c}.dat")
                with open(file, "w", encoding="utf-8") as f:
                    f.writelines(f"{n} {v}\n" for n, v in rows)
                width = 3 if c == LIBRARY else 1.5
                series.append(f"'{file}' using 1:2 with linespoints lw {width} pt 7 title '{c}'")
            script.append(f"set title '{job}'")
            script.append("plot " + ", ".join(series))
        script.append("unset multiplot")
        gp = os.path.join(tmp, "scaling.gp")
        with open(gp, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        subprocess.run(["gnuplot", gp], check=True)


def machine(ctx):
    caches = ", ".join(
        f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB"
        + (f" ×{c['num_sharing']}" if c.get("num_sharing", 1) > 1 else "")
        for c in ctx.get("caches", [])
    )
    load = ", ".join(f"{x:.1f}" for x in ctx.get("load_avg", []))
    return [
        f"- CPU: {ctx.get('cpu_model', 'unknown')}, {ctx.get('online_cpus', ctx.get('num_cpus', '?'))} cores "
        f"at {ctx.get('mhz_per_cpu', '?')} MHz; caches {caches}",
        f"- run pinned to core {ctx.get('pinned_cpu', '?')} (taskset); load average at the start {load} "
        "(a shared machine: the figures are medians of repeated runs, CPU time)",
        f"- compiler: g++ {ctx.get('compiler', '?')}, flags `{ctx.get('flags', '?')}` "
        "(CMake Release, the `bench` preset); the library linked statically",
        f"- peers: {ctx.get('peers', '?')} (Debian's packages, shared libraries as Debian builds them)",
        f"- library commit: {ctx.get('commit', '?')}; run on {ctx.get('date', '?')}",
    ]


def report(times, ctx, plot_name, counts=None, notes=None):
    out = []
    w = out.append
    w("# Benchmarks: the library's jobs against the general XML libraries")
    w("")
    w("Generated by `tools/bench_report.py` from the JSON output of `jobs_bench`; do not edit by hand.")
    w("")
    w("Reproduce the whole run (installs the packages, builds the `bench` preset, runs pinned to one")
    w("core with 5 repetitions, rewrites this file and the plot):")
    w("")
    w("```")
    w("bash tools/bench.sh")
    w("```")
    w("")
    w("## Machine")
    w("")
    out.extend(machine(ctx))
    w("")
    w("## The jobs, side by side")
    w("")
    w("Median CPU time per job. Ratio = peer time / library time: above 1 the library is faster.")
    w(f"Goal: the library at least {SPEED_GOAL}× as fast as the fastest peer in every job.")
    w("")
    w("| job | " + " | ".join(CONTESTANTS) + " | " + " | ".join(f"{p} / varo" for p in PEERS)
      + " | fastest peer / varo | goal |")
    w("|---|" + "---:|" * (len(CONTESTANTS) + len(PEERS) + 1) + "---|")
    for job, items, _ in MAIN_JOBS:
        lib = times.get((job, LIBRARY, items))
        cells = [fmt_time(times[(job, c, items)]) if (job, c, items) in times else "–" for c in CONTESTANTS]
        ratios, best = [], None
        for p in PEERS:
            t = times.get((job, p, items))
            if t is None or lib is None:
                ratios.append("–")
                continue
            ratios.append(fmt_ratio(t / lib))
            best = t if best is None else min(best, t)
        if best is not None and lib is not None:
            tail = [fmt_ratio(best / lib), mark(best / lib >= SPEED_GOAL)]
        else:
            tail = ["–", "–"]
        w(f"| {job} ({items}) | " + " | ".join(cells + ratios + tail) + " |")
    w("")
    for _, _, text in MAIN_JOBS:
        w(f"- {text}")
    w("")
    if counts:
        w("Instructions per job (callgrind; they do not move with the machine's load):")
        w("")
        w("| job | " + " | ".join(CONTESTANTS) + " | fastest peer / varo |")
        w("|---|" + "---:|" * (len(CONTESTANTS) + 1))
        for job, items, _ in MAIN_JOBS:
            row = [counts.get(f"{job}/{c}/{items}") for c in CONTESTANTS]
            peers = [v for v in row[1:] if v is not None]
            ratio = fmt_ratio(min(peers) / row[0]) if peers and row[0] else "–"
            cells = [f"{v / 1e3:,.1f}k" if v is not None else "–" for v in row]
            w(f"| {job} ({items}) | " + " | ".join(cells) + f" | {ratio} |")
        w("")
    hb = times.get(("heartbeat", LIBRARY, 1))
    if hb is not None:
        rate = 1e9 / hb
        w("## Heartbeats per core-second")
        w("")
        w(f"The library reads **{rate:,.0f} heartbeats per core-second** ({fmt_time(hb)} each, one core,"
          f" CPU time). Goal: {HEARTBEAT_GOAL:,}: {mark(rate >= HEARTBEAT_GOAL)}.")
        peers = [f"{p} {1e9 / times[('heartbeat', p, 1)]:,.0f}" for p in PEERS if ("heartbeat", p, 1) in times]
        if peers:
            w(f"The peers: {', '.join(peers)}.")
        w("")
    parse, scan = times.get(("parse", LIBRARY, 30)), times.get(("memchr", "reference", 30))
    if parse is not None and scan is not None:
        w("## Parsing against one memchr pass")
        w("")
        w(f"Parsing the agent job's 30-item message (`CPtcXml::SetDocText`) takes {fmt_time(parse)};"
          f" one `memchr` over the same bytes takes {fmt_time(scan)}: **{parse / scan:.1f}×**."
          f" Goal: within {PARSE_GOAL:.0f}×: {mark(parse / scan <= PARSE_GOAL)}.")
        w("")
    w("## Scaling: time per item")
    w("")
    w(f"![time per item against item count]({plot_name})")
    w("")
    w(f"µs per item (median CPU time / items). Goal: the library's time per item flat within"
      f" {FLATNESS_GOAL}× from 10 to 100,000 items, for building (console) and reading (agent).")
    w("")
    w("| job | contestant | " + " | ".join(f"{n:,}" for n in SCALING_SIZES) + " | largest / smallest |")
    w("|---|---|" + "---:|" * (len(SCALING_SIZES) + 1))
    flat = {}
    for job in SCALING_JOBS:
        for c in CONTESTANTS:
            per = [times[(job, c, n)] / n / 1e3 if (job, c, n) in times else None for n in SCALING_SIZES]
            known = [v for v in per if v is not None]
            spread = max(known) / min(known) if known else None
            if c == LIBRARY:
                flat[job] = spread
            cells = [f"{v:.2f}" if v is not None else "–" for v in per]
            label = f"**{c}**" if c == LIBRARY else c
            w(f"| {job} | {label} | " + " | ".join(cells) + f" | {fmt_ratio(spread) if spread else '–'} |")
    w("")
    for job in SCALING_JOBS:
        if flat.get(job) is not None:
            w(f"- {job}: the library's spread is {fmt_ratio(flat[job])}: {mark(flat[job] <= FLATNESS_GOAL)}.")
    w("")
    w(SCALING_NOTE)
    if notes:
        w("## Where the library's time goes")
        w("")
        w(notes.strip())
        w("")
    w(METHOD)
    return "\n".join(out) + "\n"


SCALING_NOTE = """Up to 1,000 items (2.6 MB of UTF-16) the message stays in the caches; at
10,000 items (26 MB) it about fills the 32 MB L3 and at 100,000 (260 MB as
UTF-16, 130 MB as ANSI bytes) it is far beyond it: every contestant's time per
item rises there, bound by fresh memory for the text and the output of each
message (page faults) and by the memory bandwidth of a shared machine.
"""

METHOD = """## How the peers do the jobs

Each peer (bench/peers/) does the job the way an expert user of its library
would, with its fastest documented options, and produces the same result as
the library: before a peer is timed, `jobs_bench` compares its records byte for
byte (the whole `IEParamInfo`, statuses included), its numbers and its output
bytes with the library's, and refuses to time it (exit status 1) when anything
differs. All inputs are built by the library itself, in its wire form.

What all peers share (bench/peers/peer_support.cpp), because it is the
protocol's and not XML's: UTF-16 to UTF-8 on arrival (with an ASCII fast
path), the value's own escaping and unescaping (values travel escaped twice:
'<' as "&amp;lt;"), the number conversions, the browser-policy key table and
its read rules, and the ANSI conversion: **the peers use the library's own
conversion, `varo::WideToAnsi`** (include/varo/codepage.h), on the UTF-16 of
their UTF-8 output, so the code-page cost is the same on both sides (ASCII
text is copied as it is, as the library does).

- **pugixml** (1.13): `load_buffer_inplace` on a reused UTF-8 buffer with
  `parse_minimal | parse_escapes` (no declaration, white-space, EOL or
  attribute processing); one pass over each parent's children with the key
  found by a small hash table (first match wins, as the library's path lookup
  finds it); output as a DOM saved with `format_raw | format_no_escapes` (the
  values are in their wire form already; the CR LF line breaks are text
  nodes). Forwarding cuts the list out of the received text, located with
  `offset_debug()`.
- **tinyxml2** (9.0): one reused `XMLDocument` (PRESERVE_WHITESPACE, its
  default; COLLAPSE_WHITESPACE was tried and was no faster, and it would change
  values that hold runs of white space), `FirstChildElement` /
  `NextSiblingElement`;
  output with `XMLPrinter` in compact mode as a streaming writer, no document
  built. tinyxml2 gives no source positions and drops the white space between
  elements, so forwarding parses with entities left raw, deletes the list and
  prints the tree again in the library's layout (one element per line, CR LF);
  that reproduces the library's bytes for messages whose empty values are
  empty-element tags, as here.
- **libxml2** (2.9): SAX2 callbacks on a push parser context that is reset
  between messages (no tree), UTF-8 in with the declared encoding ignored;
  output with `xmlTextWriter` into a reused memory buffer, the values and line
  breaks written raw. Forwarding cuts the list out of the received text at the
  positions `xmlByteConsumed` gives in the list's start and end callbacks.

The library runs through its exported operations only: `ParseInit` and
`GetIEParam` (agent), `SetIEItemParam` and `GetProtocolBuf` (console),
`GetProtocolHeadInfo`, `GetAllDest` and `SrvProtocolToClt` (server),
`GetHeartBeatInfo` (heartbeat), one object per role, kept between messages.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json")
    parser.add_argument("--readme", default="bench/README.md")
    parser.add_argument("--plot", default="bench/scaling.png")
    parser.add_argument("--callgrind", help="instruction counts from tools/bench_callgrind.py")
    parser.add_argument("--notes", help="a profile note (Markdown) to include")
    args = parser.parse_args()
    times, ctx = load(args.json)
    counts = None
    if args.callgrind:
        with open(args.callgrind, encoding="utf-8") as f:
            counts = json.load(f)
    notes = None
    if args.notes and os.path.exists(args.notes):
        with open(args.notes, encoding="utf-8") as f:
            notes = f.read()
    if not times:
        sys.exit(f"{args.json}: no jobs_bench results")
    plot(times, args.plot)
    rel = os.path.relpath(args.plot, os.path.dirname(os.path.abspath(args.readme)))
    with open(args.readme, "w", encoding="utf-8") as f:
        f.write(report(times, ctx, rel, counts, notes))
    print(f"bench_report: wrote {args.readme} and {args.plot}")


if __name__ == "__main__":
    main()
