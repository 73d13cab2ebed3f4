#!/usr/bin/env python3
"""Instructions per job for every contestant of jobs_bench, by callgrind.

    python3 tools/bench_callgrind.py JOBS_BENCH [--out callgrind.json] [--jobs N]
                                     [--files FILES_BENCH]

Instruction counts do not move with the load of a shared machine, unlike
times, so they are the stable second measure of the report. Each job of each
contestant runs (and the library's agent and console jobs at 10 and 1,000
items too) under callgrind with collection switched on inside the
contestant's job method only, twice: with a fixed number of timed
iterations (VARO_BENCH_ITERATIONS) of FEW and then of MANY. The difference
of the two counts over MANY - FEW is the instructions of one job as the
timed rounds run it, on an object and buffers kept from the previous job:
the calls made once before timing (the comparison with the library's result,
and the library's reference result on a fresh object) fall out, whatever
share of the calls they would otherwise be at each size. Writes
{"<job>/<contestant>/<items>": instructions per job}. Python standard
library only; needs valgrind.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

# contestant name in the benchmark -> class in bench/peers/
CLASSES = {"varo": "Library", "pugixml": "Pugixml", "tinyxml2": "Tinyxml2", "libxml2": "Libxml2"}
JOBS = [("agent", 30), ("console", 30), ("server", 10), ("server", 200), ("server", 1000), ("heartbeat", 1)]
# The library alone at further sizes: its instructions per item from 10 to 1,000 items.
LIBRARY_SIZES = [("agent", 10), ("agent", 1000), ("console", 10), ("console", 1000)]


# Timed iterations of the two runs of each count.
FEW, MANY = 3, 11


def count(binary, job, contestant, items, tmp, attempts=2):
    """One job's instructions per timed iteration; tried again once when a count is not found."""
    for attempt in range(attempts):
        try:
            few = count_once(binary, job, contestant, items, tmp, FEW)
            many = count_once(binary, job, contestant, items, tmp, MANY)
            return f"{job}/{contestant}/{items}", (many - few) / (MANY - FEW)
        except RuntimeError:
            if attempt + 1 == attempts:
                raise


def count_once(binary, job, contestant, items, tmp, iterations):
    """The instructions of the job method over a run of `iterations` timed iterations."""
    method = f"varo_bench::(anonymous namespace)::{CLASSES[contestant]}::{job.capitalize()}"
    out = os.path.join(tmp, f"{job}.{contestant}.{items}.{iterations}.out")
    subprocess.run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", f"--toggle-collect={method}*",
         binary, f"--benchmark_filter=^{job}/{contestant}/{items}(/iterations:[0-9]+)?$"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        env=dict(os.environ, VARO_BENCH_ITERATIONS=str(iterations)))
    with open(out, encoding="utf-8", errors="replace") as f:
        totals = re.search(r"^totals:\s*(\d+)", f.read(), re.M)
    if not totals or int(totals.group(1)) == 0:
        raise RuntimeError(f"{job}/{contestant}/{items}: no count")
    return int(totals.group(1))


def count_files(binary, contestant, tmp):
    """Instructions of one iteration of files_bench (every file parsed once) for a contestant:
    runs of one and of three repetitions of one iteration each (min_time 0), differenced."""
    method = {"varo": "varo_bench::ParseFilesLibrary", "pugixml": "varo_bench::ParseFilesPugixml"}[contestant]
    totals = []
    for repetitions in (1, 3):
        out = os.path.join(tmp, f"files.{contestant}.{repetitions}.out")
        subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", f"--toggle-collect={method}*",
             binary, f"--benchmark_filter=^files/{contestant}$", "--benchmark_min_time=0",
             f"--benchmark_repetitions={repetitions}"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, encoding="utf-8", errors="replace") as f:
            found = re.search(r"^totals:\s*(\d+)", f.read(), re.M)
        if not found or int(found.group(1)) == 0:
            raise RuntimeError(f"files/{contestant}: no count")
        totals.append(int(found.group(1)))
    return f"files/{contestant}/1", (totals[1] - totals[0]) / 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--out", default="callgrind.json")
    parser.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--files", help="files_bench too: the library and pugixml on the system's XML files")
    args = parser.parse_args()
    results = {}
    with tempfile.TemporaryDirectory() as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        tasks = [pool.submit(count, args.binary, job, c, items, tmp) for job, items in JOBS for c in CLASSES]
        tasks += [pool.submit(count, args.binary, job, "varo", items, tmp) for job, items in LIBRARY_SIZES]
        if args.files:
            tasks += [pool.submit(count_files, args.files, c, tmp) for c in ("varo", "pugixml")]
        for task in tasks:
            try:
                key, value = task.result()
                results[key] = value
            except (RuntimeError, subprocess.CalledProcessError) as e:
                print(f"bench_callgrind: {e}", file=sys.stderr)
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1, sort_keys=True)
    print(f"bench_callgrind: {len(results)} counts in {args.out}")
    expected = len(JOBS) * len(CLASSES) + len(LIBRARY_SIZES) + (2 if args.files else 0)
    return 0 if len(results) == expected else 1


if __name__ == "__main__":
    sys.exit(main())
