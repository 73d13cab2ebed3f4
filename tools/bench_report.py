#!/usr/bin/env python3
"""Turns the JSON output of jobs_bench into bench/README.md and a PNG plot.

    python3 tools/bench_report.py RUN.json [--scaling SCALING.json]
                                           [--readme bench/README.md]
                                           [--plot bench/scaling.png]
                                           [--callgrind callgrind.json]
                                           [--heap heap.json]
                                           [--notes bench/profile_notes.md]
                                           [--hostile hostile.json]
                                           [--files files.json]

Benchmarks are named <job>/<contestant>/<items>. The runs are interleaved
rounds (tools/bench.sh): the median of a name's rounds is used (CPU time),
and its spread, (slowest - fastest) / median, is shown beside it. A goal of
speed is met only when the time and the instruction count agree. The
plot is drawn by gnuplot (Debian's gnuplot-nox, installed by
tools/setup-bench.sh). The instruction counts of tools/bench_callgrind.py and
a hand-written profile note, when given, are added as they are. The JSON of
hostile_bench, when given, adds the table of the hostile shapes: each read's
time per item at 10^3, 10^4 and 10^5 items and the ratio of the largest to
the smallest (goal: 2x at most). The JSON of files_bench, when given, adds the
parse of the system's XML files against pugixml (its instructions come with
the callgrind counts). A table at the top says which goal of the round each
figure meets. Python standard library only.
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
    ("server", 10, "server: read head and N destinations (10, 200, 1,000), remove the list, forward (ANSI)"),
    ("server", 200, None),
    ("server", 1000, None),
    ("heartbeat", 1, "heartbeat: read a heartbeat's four values (263 ANSI bytes in)"),
]
SCALING_JOBS = ["agent", "console"]
SCALING_SIZES = [10, 100, 1000, 10000, 100000]
SPEED_GOAL = 1.5  # peer time / library time, every job
HEARTBEAT_GOAL = 1_500_000  # per core-second
FLATNESS_GOAL = 1.10  # largest / smallest instructions per item, 10 to 1,000 items (callgrind)
PARSE_GOAL = 3.0  # GB/s of UTF-16 text, the 30-item message
FILES_GOAL = 1.5  # pugixml / library on the system's XML files, both measures
HOSTILE_GOAL = 2.0  # largest / smallest time per item (kept bytes for the failing reads)
HOSTILE_SIZES = [1000, 10000, 100000]
# What each sized shape of hostile_bench reads, for the table.
HOSTILE_READS = {
    "UnclosedTags": "parse and read all: unclosed tags",
    "StrayEndTags": "parse and read all: stray end tags",
    "UnterminatedComments": "parse and read all: unterminated comments",
    "Siblings": "parse and read all: siblings",
    "Attributes": "parse and read all: attributes",
    "LongName": "parse and read all: a long name",
    "Ampersands": "parse and read all: ampersands",
    "NumericReferences": "parse and read all: numeric references",
    "ItemList": "the item list of a section",
    "DestinationList": "head, all destinations, forwarding",
    "LeadBytes": "ANSI conversion: lead bytes before '<'",
    "PlainDecoys": "item reads among decoys of other names",
    "CollidingDecoys": "item reads among decoys whose names collide (x plain: over the line above)",
    "ForwardReads": "items lacking optional keys, read first to last",
    "BackwardReads": "items lacking optional keys, read last to first",
    "RangeReads": "GetIPSeg of every range",
    "ChildReads": "GetParamChild of every child",
    "RecordListReads": "a record list, entries lacking an optional key",
    "FailingReadsMemory": "failing memory reads (no ram_type): heap kept",
    "FailingReadsBase": "failing base reads (no ie_version): heap kept",
    "FailingReadsParseInit": "ParseInit(nullptr): heap kept",
}
NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    """{(job, contestant, items): median cpu ns}, {same: spread}, and the context."""
    runs, medians, ctx = defaultdict(list), {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        ctx = ctx or data.get("context", {})
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            parts = b.get("run_name", b["name"]).split("/")
            if len(parts) == 2:  # files_bench: files/<contestant>, one iteration parses every file
                parts.append("1")
            if len(parts) != 3:
                continue
            key = (parts[0], parts[1], int(parts[2]))
            ns = float(b["cpu_time"]) * NS[b.get("time_unit", "ns")]
            if b.get("run_type") != "aggregate":
                runs[key].append(ns)
            elif b.get("aggregate_name") == "median":
                medians[key] = ns
    times, spreads = {}, {}
    for key, values in runs.items():
        values.sort()
        n = len(values)
        times[key] = values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2
        spreads[key] = (values[-1] - values[0]) / times[key] if n > 1 else None
    for key, value in medians.items():
        times.setdefault(key, value)
    return times, spreads, ctx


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
            if not series:  # no scaling sizes in this run
                return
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
        f"(a shared machine: {ctx.get('rounds', '?')} interleaved rounds, median CPU time)",
        f"- compiler: g++ {ctx.get('compiler', '?')}, flags `{ctx.get('flags', '?')}` "
        "(CMake Release, the `bench` preset); the library linked statically",
        f"- peers: {ctx.get('peers', '?')}",
        f"- peer builds: {ctx.get('peer_builds', '?')}",
        f"- library commit: {ctx.get('commit', '?')}; run on {ctx.get('date', '?')}",
    ]


def fmt_spread(x):
    return f"±{50 * x:.0f} %" if x is not None else ""


def load_hostile(path):
    """{shape: {size: counters}} of the sized shapes of a hostile_bench run (medians of repetitions)."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = defaultdict(list)
    for b in data.get("benchmarks", []):
        if b.get("error_occurred") or b.get("run_type") == "aggregate":
            continue
        name, _, size = b.get("run_name", b["name"]).partition("/")
        if not size.isdigit() or int(size) not in HOSTILE_SIZES:
            continue
        runs[(name.removeprefix("BM_"), int(size))].append(b)
    shapes = defaultdict(dict)
    for (shape, size), found in runs.items():
        counters = {}
        for key in ("us_per_item", "kept_bytes", "kept_per_call", "us_per_call", "x_plain"):
            values = sorted(b[key] for b in found if key in b)
            if values:
                counters[key] = values[len(values) // 2]
        shapes[shape][size] = counters
    return shapes


def files_ratios(times, counts):
    """pugixml / library on the system's XML files: (instructions, time), None where unmeasured."""
    lib_i, pug_i = counts.get(f"files/{LIBRARY}/1"), counts.get("files/pugixml/1")
    lib_t, pug_t = times.get(("files", LIBRARY, 1)), times.get(("files", "pugixml", 1))
    return (pug_i / lib_i if lib_i and pug_i else None, pug_t / lib_t if lib_t and pug_t else None)


def files_section(times, spreads, counts, fctx):
    """The parse of the system's XML files, the library against pugixml, both measures."""
    if ("files", LIBRARY, 1) not in times:
        return []
    ri, rt = files_ratios(times, counts)
    lines = ["## Real files", "",
             f"`files_bench`: every one of {fctx.get('xml_files', '?')} XML files of the system"
             f" ({int(fctx.get('xml_bytes', 0)) / 1e6:.1f} MB as UTF-8) parsed once per iteration: the"
             " library's `CPtcXml::SetDocText` of the UTF-16 text (terminator scan and copy included)"
             " against pugixml given the same text converted to UTF-8 by the peers' converter"
             f" (`parse_minimal`). Goal: pugixml / library at least {FILES_GOAL}× in both measures.", "",
             "| contestant | instructions | CPU time |", "|---|---:|---:|"]
    for c in (LIBRARY, "pugixml"):
        n = counts.get(f"files/{c}/1")
        t = times.get(("files", c, 1))
        lines.append(f"| {c} | {f'{n / 1e6:,.2f}M' if n else '–'} | "
                     f"{fmt_time(t) + ' ' + fmt_spread(spreads.get(('files', c, 1))) if t else '–'} |")
    ok = ri is not None and rt is not None and ri >= FILES_GOAL and rt >= FILES_GOAL
    lines += ["", f"Ratio: {fmt_ratio(ri) if ri else '–'} in instructions, {fmt_ratio(rt) if rt else '–'}"
              f" in time: {mark(ok)}.", ""]
    return lines


def flatness(counts):
    """{job: largest / smallest instructions per item} from 10 to 1,000 items. The server's is per
    destination added (200 over 10, 1,000 over 200), since its message has a fixed part."""
    result = {}
    for job in SCALING_JOBS:
        per = [counts[f"{job}/{LIBRARY}/{n}"] / n for n in (10, 30, 1000) if f"{job}/{LIBRARY}/{n}" in counts]
        if len(per) > 1:
            result[job] = max(per) / min(per)
    s = [counts.get(f"server/{LIBRARY}/{n}") for n in (10, 200, 1000)]
    if all(s):
        added = [(s[1] - s[0]) / 190, (s[2] - s[1]) / 800]
        result["server (per destination added)"] = max(added) / min(added)
    return result


def goals_section(times, counts, ctx, heap, hostile):
    """Every goal of the round, met or not, from the figures of this run."""
    rows = []
    for job, items, _ in MAIN_JOBS:
        row = [counts.get(f"{job}/{c}/{items}") for c in CONTESTANTS]
        pi = [v for v in row[1:] if v is not None]
        ri = min(pi) / row[0] if pi and row[0] else None
        lib = times.get((job, LIBRARY, items))
        pt = [times[(job, p, items)] for p in PEERS if (job, p, items) in times]
        rt = min(pt) / lib if pt and lib else None
        ok = ri is not None and rt is not None and ri >= SPEED_GOAL and rt >= SPEED_GOAL
        rows.append((f"{job} ({items:,}): fastest peer / library ≥ {SPEED_GOAL}× in both measures",
                     f"{fmt_ratio(ri) if ri else '–'} instr., {fmt_ratio(rt) if rt else '–'} time", ok))
    parse, size = times.get(("parse", LIBRARY, 30)), ctx.get("parse_bytes")
    if parse and size:
        rate = float(size) / parse
        rows.append((f"parse of the 30-item message ≥ {PARSE_GOAL:.0f} GB/s", f"{rate:.2f} GB/s",
                     rate >= PARSE_GOAL))
    hb = times.get(("heartbeat", LIBRARY, 1))
    if hb:
        rows.append((f"heartbeats per core-second ≥ {HEARTBEAT_GOAL:,}", f"{1e9 / hb:,.0f}",
                     1e9 / hb >= HEARTBEAT_GOAL))
    ri, rt = files_ratios(times, counts)
    if ri or rt:
        rows.append((f"real files: pugixml / library ≥ {FILES_GOAL}× in both measures",
                     f"{fmt_ratio(ri) if ri else '–'} instr., {fmt_ratio(rt) if rt else '–'} time",
                     ri is not None and rt is not None and ri >= FILES_GOAL and rt >= FILES_GOAL))
    for job, spread in flatness(counts).items():
        rows.append((f"{job}: instructions per item flat within {100 * (FLATNESS_GOAL - 1):.0f} %"
                     " from 10 to 1,000 items", fmt_ratio(spread), spread <= FLATNESS_GOAL))
    for k in sorted((heap or {}), key=lambda k: (k.split("/")[0], int(k.split("/")[2]))):
        job, c, n = k.split("/")
        pug = (heap or {}).get(f"{job}/pugixml/{n}")
        if c == LIBRARY and pug:
            lib = heap[k]["peak"]
            rows.append((f"heap per message, {job} ({int(n):,}): at most pugixml's (peak)",
                         f"{lib / 1024:,.1f} against {pug['peak'] / 1024:,.1f} KiB", lib <= pug["peak"]))
    if hostile:
        worst = hostile_worst(hostile)
        if worst:
            name, ratio = worst
            rows.append((f"hostile shapes: every read's 10^5 / 10^3 per item ≤ {HOSTILE_GOAL:.0f}×",
                         f"worst {fmt_ratio(ratio)} ({name})", ratio <= HOSTILE_GOAL))
    lines = ["## Goals of this round", "", "| goal | this run | |", "|---|---|---|"]
    lines += [f"| {goal} | {value} | {mark(ok)} |" for goal, value, ok in rows]
    met = sum(1 for _, _, ok in rows if ok)
    lines += ["", f"{met} of {len(rows)} met.", ""]
    return lines


def hostile_ratio(sizes):
    """10^5 over 10^3 of a shape's time per item (of its kept bytes, a page at least, for the
    failing reads), and whether it is the memory kind; None when not both were measured."""
    memory = any("kept_bytes" in c for c in sizes.values())
    key = "kept_bytes" if memory else "us_per_item"
    known = [max(c[key], 4096.0) if memory else c[key]
             for n in HOSTILE_SIZES for c in [sizes.get(n, {})] if key in c]
    return (known[-1] / known[0] if len(known) > 1 else None), memory


def hostile_worst(shapes):
    """The read whose 10^5 / 10^3 ratio is the largest: (its name, the ratio), or None."""
    ratios = [(hostile_ratio(sizes)[0], HOSTILE_READS.get(shape, shape)) for shape, sizes in shapes.items()]
    ratios = [(r, name) for r, name in ratios if r is not None]
    if not ratios:
        return None
    ratio, name = max(ratios)
    return name, ratio


def hostile_section(shapes):
    """The table of the hostile shapes: time per item by size and the ratio, with the goal."""
    out = ["## Hostile shapes: time per item from 10^3 to 10^5", "",
           "`hostile_bench` at 10^3, 10^4 and 10^5 items: the processor time per item of each read",
           "(µs), and 10^5 items over 10^3. Goal: at most "
           f"{HOSTILE_GOAL:.0f}× for every read, in any order of reads, whatever names the message holds. "
           "For the failing reads, the heap kept after that many calls on one object (bytes, counted "
           "as a page at least in the ratio): nothing kept reads as 1×.", "",
           "| read | " + " | ".join(f"{n:,}" for n in HOSTILE_SIZES) + " | 10^5 / 10^3 | goal |",
           "|---|" + "---:|" * (len(HOSTILE_SIZES) + 1) + "---|"]
    for shape in list(HOSTILE_READS) + sorted(set(shapes) - set(HOSTILE_READS)):
        sizes = shapes.get(shape)
        if not sizes:
            continue
        ratio, memory = hostile_ratio(sizes)
        key = "kept_bytes" if memory else "us_per_item"
        cells = []
        for n in HOSTILE_SIZES:
            c = sizes.get(n, {})
            if key not in c:
                cells.append("–")
                continue
            value = c[key]
            cell = f"{value:,.0f} B" if memory else f"{value:.3g}"
            if "x_plain" in c and shape == "CollidingDecoys":
                cell += f" ({c['x_plain']:.2f}× plain)"
            cells.append(cell)
        goal = mark(ratio <= HOSTILE_GOAL) if ratio is not None else "–"
        if shape == "CollidingDecoys" and ratio is not None:
            plain = [c.get("x_plain") for c in sizes.values() if c.get("x_plain") is not None]
            goal = mark(ratio <= HOSTILE_GOAL and all(x <= HOSTILE_GOAL for x in plain))
        out.append(f"| {HOSTILE_READS.get(shape, shape)} | " + " | ".join(cells) + " | "
                   + (fmt_ratio(ratio) if ratio is not None else "–") + f" | {goal} |")
    out.append("")
    return out


def report(times, spreads, ctx, plot_name, counts=None, notes=None, heap=None, hostile=None,
           files_ctx=None):
    counts = counts or {}
    out = []
    w = out.append
    w("# Benchmarks: the library's jobs against the general XML libraries")
    w("")
    w("Generated by `tools/bench_report.py` from the JSON output of `jobs_bench`; do not edit by hand.")
    w("")
    w("Reproduce the whole run (installs the packages, builds the peers and the `bench` preset, runs")
    w("pinned to one core in interleaved rounds, counts instructions, rewrites this file and the plot):")
    w("")
    w("```")
    w("bash tools/bench.sh")
    w("```")
    w("")
    w("## Machine")
    w("")
    out.extend(machine(ctx))
    w("")
    out.extend(goals_section(times, counts, ctx, heap, hostile))
    w("## The jobs, side by side")
    w("")
    w("Two measures. Instructions per job (callgrind), which the machine's load does not move, and")
    w("the median CPU time of interleaved rounds (every contestant once per round), with half the")
    w("spread of the rounds beside it. Ratio = fastest peer / library: above 1 the library is faster.")
    w(f"Goal: at least {SPEED_GOAL}× in every job, met only when both measures say so.")
    w("")
    w("| job | " + " | ".join(f"{c} instr." for c in CONTESTANTS) + " | ratio (instr.) | "
      + " | ".join(f"{c} time" for c in CONTESTANTS) + " | ratio (time) | goal |")
    w("|---|" + "---:|" * (2 * len(CONTESTANTS) + 2) + "---|")
    verdicts = {}
    for job, items, _ in MAIN_JOBS:
        row = [counts.get(f"{job}/{c}/{items}") for c in CONTESTANTS]
        peers = [v for v in row[1:] if v is not None]
        ri = min(peers) / row[0] if peers and row[0] else None
        icells = [f"{v / 1e3:,.1f}k" if v is not None else "–" for v in row]
        lib = times.get((job, LIBRARY, items))
        pt = [times[(job, p, items)] for p in PEERS if (job, p, items) in times]
        rt = min(pt) / lib if pt and lib else None
        tcells = [f"{fmt_time(times[(job, c, items)])} {fmt_spread(spreads.get((job, c, items)))}".strip()
                  if (job, c, items) in times else "–" for c in CONTESTANTS]
        ok = ri is not None and rt is not None and ri >= SPEED_GOAL and rt >= SPEED_GOAL
        verdicts[(job, items)] = (ri, rt)
        w(f"| {job} ({items:,}) | " + " | ".join(icells) + f" | {fmt_ratio(ri) if ri else '–'} | "
          + " | ".join(tcells) + f" | {fmt_ratio(rt) if rt else '–'} | {mark(ok)} |")
    w("")
    for _, _, text in MAIN_JOBS:
        if text:
            w(f"- {text}")
    w("")
    wins = [f"{j} ({n:,})" for (j, n), (ri, rt) in verdicts.items() if ri and rt and ri > 1 and rt > 1]
    losses = [f"{j} ({n:,})" for (j, n), (ri, rt) in verdicts.items() if ri and rt and ri < 1 and rt < 1]
    mixed = [f"{j} ({n:,})" for (j, n), (ri, rt) in verdicts.items()
             if ri and rt and (ri - 1) * (rt - 1) <= 0]
    w("Plainly: the library is faster than every peer in both measures in "
      + (", ".join(wins) if wins else "no job") + "; slower than the fastest peer in both in "
      + (", ".join(losses) if losses else "no job")
      + ("; the two measures disagree in " + ", ".join(mixed) if mixed else "") + ".")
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
    size = ctx.get("parse_bytes")
    if parse is not None and scan is not None:
        w("## Parsing against one memchr pass")
        w("")
        line = (f"Parsing the agent job's 30-item message (`CPtcXml::SetDocText`) takes {fmt_time(parse)};"
                f" one `memchr` over the same bytes takes {fmt_time(scan)}: **{parse / scan:.1f}×** as long.")
        if size:
            rate = float(size) / parse
            line += (f" That is **{rate:.2f} GB/s** of UTF-16 text (memchr {float(size) / scan:.0f} GB/s)."
                     f" Goal: {PARSE_GOAL:.0f} GB/s: {mark(rate >= PARSE_GOAL)}.")
        w(line)
        w("")
    out.extend(files_section(times, spreads, counts, files_ctx or {}))
    w("## Scaling: time per item")
    w("")
    if any((job, c, n) in times for job in SCALING_JOBS for c in CONTESTANTS for n in SCALING_SIZES):
        w(f"![time per item against item count]({plot_name})")
    else:
        w("No scaling sizes in this run (the plot is not redrawn).")
    w("")
    w("µs per item (median CPU time / items), every contestant:")
    w("")
    w("| job | contestant | " + " | ".join(f"{n:,}" for n in SCALING_SIZES) + " | largest / smallest |")
    w("|---|---|" + "---:|" * (len(SCALING_SIZES) + 1))
    for job in SCALING_JOBS:
        for c in CONTESTANTS:
            per = [times[(job, c, n)] / n / 1e3 if (job, c, n) in times else None for n in SCALING_SIZES]
            known = [v for v in per if v is not None]
            spread = max(known) / min(known) if known else None
            cells = [f"{v:.2f}" if v is not None else "–" for v in per]
            label = f"**{c}**" if c == LIBRARY else c
            w(f"| {job} | {label} | " + " | ".join(cells) + f" | {fmt_ratio(spread) if spread else '–'} |")
    w("")
    sizes = [10, 30, 1000]
    if any(f"{job}/{LIBRARY}/{n}" in counts for job in SCALING_JOBS for n in sizes):
        w(f"The library's instructions per item (callgrind). Goal: flat within"
          f" {100 * (FLATNESS_GOAL - 1):.0f} % (largest / smallest):")
        w("")
        w("| job | " + " | ".join(f"{n:,} items" for n in sizes) + " | largest / smallest | goal |")
        w("|---|" + "---:|" * (len(sizes) + 1) + "---|")
        for job in SCALING_JOBS:
            per = [counts[f"{job}/{LIBRARY}/{n}"] / n if f"{job}/{LIBRARY}/{n}" in counts else None for n in sizes]
            known = [v for v in per if v is not None]
            spread = max(known) / min(known) if known else None
            cells = [f"{v:,.0f}" if v is not None else "–" for v in per]
            w(f"| {job} | " + " | ".join(cells) + f" | {fmt_ratio(spread) if spread else '–'} | "
              + (mark(spread <= FLATNESS_GOAL) if spread else "–") + " |")
        w("")
    w(SCALING_NOTE)
    if heap:
        w("## Heap per message")
        w("")
        w("Bytes on the heap after one job from a fresh start (what the contestant keeps for the next")
        w("message) and the most held at once during it (`heap_usage`, every allocation counted).")
        w("Goal: the library's no larger than pugixml's DOM for the same message.")
        w("")
        keys = sorted({k.rsplit("/", 2)[0] + "/" + k.rsplit("/", 1)[1] for k in heap},
                      key=lambda k: (k.split("/")[0], int(k.split("/")[1])))
        w("| job | " + " | ".join(f"{c} kept / peak" for c in CONTESTANTS) + " | goal |")
        w("|---|" + "---:|" * len(CONTESTANTS) + "---|")
        for k in keys:
            job, n = k.split("/")
            cells, lib, pug = [], None, None
            for c in CONTESTANTS:
                f = heap.get(f"{job}/{c}/{n}")
                cells.append(f"{f['retained'] / 1024:,.1f} / {f['peak'] / 1024:,.1f} KiB" if f else "–")
                if f and c == LIBRARY:
                    lib = f["peak"]
                if f and c == "pugixml":
                    pug = f["peak"]
            goal = mark(lib <= pug) if lib is not None and pug is not None else "–"
            w(f"| {job} ({int(n):,}) | " + " | ".join(cells) + f" | {goal} |")
        w("")
    if hostile:
        out.extend(hostile_section(hostile))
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

Each peer is built as a user who cares about speed ships it: statically, at
`-O3 -DNDEBUG` with the library's compiler, from Debian's source package with
Debian's patches (`tools/setup-bench.sh`, through an apt configuration of its
own; the machine's is left alone). Where a source cannot be fetched or built,
Debian's shared library is used and the Machine section says so.

What all peers share (bench/peers/peer_support.cpp), because it is the
protocol's and not XML's, written to be as fast as the library's own helpers:
UTF-16 to UTF-8 on arrival and back (sixteen ASCII units a step), the value's
own escaping and its unescaping (values travel escaped twice: '<' as
"&amp;lt;"; one pass that gives the result of the five replacements in their
order, checked against them at start), the number conversions, the
browser-policy key table and its read rules, and the ANSI conversion: **the
peers use the library's own conversion** (`varo::platform::WideToAnsi`,
written straight into their output buffer), so the code-page cost is the
same on both sides.

- **pugixml**: `load_buffer_inplace` on a reused UTF-8 buffer with
  `parse_minimal | parse_escapes` (no declaration, white-space, EOL or
  attribute processing); one pass over each parent's children with the key
  found by a small hash table (first match wins, as the library's path lookup
  finds it); output as a DOM saved with `format_raw | format_no_escapes` (the
  values are in their wire form already; the CR LF line breaks are text
  nodes). Forwarding cuts the list out of the received text, located with
  `offset_debug()`.
- **tinyxml2**: one reused `XMLDocument` (PRESERVE_WHITESPACE, its
  default; COLLAPSE_WHITESPACE was tried and was no faster, and it would change
  values that hold runs of white space), `FirstChildElement` /
  `NextSiblingElement`;
  output with `XMLPrinter` in compact mode as a streaming writer, no document
  built. tinyxml2 gives no source positions and drops the white space between
  elements, so forwarding parses with entities left raw, deletes the list and
  prints the tree again in the library's layout (one element per line, CR LF);
  that reproduces the library's bytes for messages whose empty values are
  empty-element tags, as here.
- **libxml2**: SAX2 callbacks on a push parser context that is reset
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
    parser.add_argument("--scaling", help="the scaling sizes' run, a second JSON of jobs_bench")
    parser.add_argument("--readme", default="bench/README.md")
    parser.add_argument("--plot", default="bench/scaling.png")
    parser.add_argument("--callgrind", help="instruction counts from tools/bench_callgrind.py")
    parser.add_argument("--heap", help="heap figures from heap_usage")
    parser.add_argument("--notes", help="a profile note (Markdown) to include")
    parser.add_argument("--hostile", help="the JSON of hostile_bench (its sized shapes)")
    parser.add_argument("--files", help="the JSON of files_bench (the system's XML files)")
    args = parser.parse_args()
    times, spreads, ctx = load([args.json] + ([args.scaling] if args.scaling else [])
                               + ([args.files] if args.files else []))
    files_ctx = None
    if args.files:
        with open(args.files, encoding="utf-8") as f:
            files_ctx = json.load(f).get("context", {})
    counts = heap = notes = hostile = None
    if args.callgrind:
        with open(args.callgrind, encoding="utf-8") as f:
            counts = json.load(f)
    if args.heap:
        with open(args.heap, encoding="utf-8") as f:
            heap = json.load(f)
    if args.hostile:
        hostile = load_hostile(args.hostile)
    if args.notes and os.path.exists(args.notes):
        with open(args.notes, encoding="utf-8") as f:
            notes = f.read()
    if not times:
        sys.exit(f"{args.json}: no jobs_bench results")
    plot(times, args.plot)
    rel = os.path.relpath(args.plot, os.path.dirname(os.path.abspath(args.readme)))
    with open(args.readme, "w", encoding="utf-8") as f:
        f.write(report(times, spreads, ctx, rel, counts, notes, heap, hostile, files_ctx))
    print(f"bench_report: wrote {args.readme} and {args.plot}")


if __name__ == "__main__":
    main()
