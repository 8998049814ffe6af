#!/usr/bin/env python3
"""Turns one benchmark run and one callgrind run into the tables kept in
bench/README.md: each measurement beside its floor, their ratio, and whether
its goal is met.

usage: report.py TIMINGS.json FRAMES.txt CALLGRIND_DUMP...
"""

import json
import re
import sys

# A ratio to the floor no larger than this...
TIME_GOALS = {"RenderCanvas": 1.2, "DrawOverlay": 1.2, "PickMessage": 1.5}
# ...or a share of the floor's throughput no smaller than this.
THROUGHPUT_GOALS = {"SplitMessages": 0.5}
# Renderers must not allocate per frame for a message that fits the
# small-string buffer, and otherwise no more than their floor, which makes
# the same host calls and so only the copies those calls force.
ALLOCATION_GOALS = ("RenderCanvas", "DrawOverlay")
SMALL_MESSAGE = "chars:13"
ORDER = ["RenderCanvas", "DrawOverlay", "PickMessage", "RandAndCopy", "SplitMessages"]
MIB = 1 << 20


def family(name):
    return name.split("/")[0]


def shown(name):
    return name.replace("/manual_time", "")


def natural(name):
    """Sort key: families in ORDER, numbers by value."""
    parts = re.split(r"(\d+)", shown(name))
    rank = ORDER.index(family(name)) if family(name) in ORDER else len(ORDER)
    return [rank] + [int(part) if part.isdigit() else part for part in parts]


def medians(path):
    """Each benchmark's counters: the median over repetitions if there are
    repetitions, else the single run."""
    with open(path) as handle:
        data = json.load(handle)
    found = {}
    for run in data["benchmarks"]:
        aggregate = run.get("run_type") == "aggregate"
        if aggregate and run.get("aggregate_name") != "median":
            continue
        if not aggregate and run["run_name"] in found:
            continue
        found[run["run_name"]] = run
    return data["context"], found


def instructions(frames_path, dumps):
    frames = {}
    with open(frames_path) as handle:
        for line in handle:
            name, count = line.split()
            frames[name] = int(count)
    per_frame = {}
    for dump in dumps:
        name, total = None, None
        with open(dump) as handle:
            for line in handle:
                match = re.match(r"desc: Trigger: Client Request: (.*)", line)
                if match:
                    name = match.group(1).strip()
                elif line.startswith("totals:"):
                    total = int(line.split()[1])
        if name in frames and total is not None:
            per_frame[name] = total / frames[name]
    return per_frame


def number(value, digits=1):
    return f"{value:,.{digits}f}"


def main():
    context, runs = medians(sys.argv[1])
    per_frame = instructions(sys.argv[2], sys.argv[3:])
    unmet = []
    out = [
        "| Benchmark | Time | Floor | Ratio to floor | Goal | Met | Allocs | Floor allocs |",
        "|---|---:|---:|---:|---|---|---:|---:|",
    ]
    for name in sorted(runs, key=natural):
        run = runs[name]
        group = family(name)
        ratio = run["ratio"]
        if group in THROUGHPUT_GOALS:
            # Both sides process the same 1 MiB per pass.
            to_mbps = lambda ns: MIB / (ns * 1e-9) / 1e6
            time = f"{number(to_mbps(run['median_ns']), 0)} MB/s"
            floor = f"{number(to_mbps(run['floor_ns']), 0)} MB/s"
            goal = THROUGHPUT_GOALS[group]
            met = 1 / ratio >= goal
            result = f"{1 / ratio:.0%} of its MB/s"
            goal_text = f"≥ {goal:.0%} of its MB/s"
        else:
            time = f"{number(run['median_ns'])} ns"
            floor = f"{number(run['floor_ns'])} ns"
            goal = TIME_GOALS.get(group)
            met = goal is None or ratio <= goal
            # Two decimals, or three where two would hide the verdict.
            digits = 3 if goal and (round(ratio, 2) <= goal) != met else 2
            result = f"{ratio:.{digits}f}×"
            goal_text = f"≤ {goal}×" if goal else "(a bound, no goal)"
        if not met:
            unmet.append(f"{shown(name)} (time)")
        allocations_met = True
        if group in ALLOCATION_GOALS:
            allowed = 0 if SMALL_MESSAGE in name else run["floor_allocs"]
            allocations_met = run["allocs"] <= allowed
            if not allocations_met:
                unmet.append(f"{shown(name)} (allocations)")
        out.append(
            f"| {shown(name)} | {time} | {floor} | {result} | {goal_text} "
            f"| {'–' if goal is None else 'yes' if met else 'no'} | {number(run['allocs'], 2)}"
            f"{'' if allocations_met else ' (goal: ' + number(allowed, 0) + ')'} "
            f"| {number(run['floor_allocs'], 2)} |"
        )

    out += [
        "",
        "| Per-frame path | Instructions | Floor | Ratio to floor | Beyond the floor |",
        "|---|---:|---:|---:|---:|",
    ]
    for name in sorted(per_frame, key=natural):
        if "_Floor" in name:
            continue
        floor = per_frame.get(name.replace("/", "_Floor/", 1))
        if floor is None:
            continue
        count = per_frame[name]
        out.append(
            f"| {name} | {number(count, 0)} | {number(floor, 0)} | {count / floor:.2f}× "
            f"| {number(count - floor, 0)} |"
        )

    out += [
        "",
        "Goals not met: " + (", ".join(unmet) or "none") + ".",
        "",
        f"Run {context.get('date', '?')[:10]} on {context.get('host_name', '?')}: "
        f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
        f"load average {', '.join(f'{load:.1f}' for load in context.get('load_avg', []))}.",
    ]
    print("\n".join(out))


if __name__ == "__main__":
    main()
