#!/usr/bin/env python3
"""Turns the figures bench/run.sh recorded into tables: medians over the runs,
with the range of the runs, and the ratios against our reference programs."""
import json
import statistics
import sys
from collections import defaultdict


def load(raw_path):
    values = defaultdict(list)
    with open(raw_path, encoding="utf-8") as raw:
        for line in raw:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[2] != "":
                values[(parts[0], parts[1])].append(parts[2])
    return values


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def median(values, metric, program):
    numbers = [n for n in (number(v) for v in values.get((metric, program), [])) if n is not None]
    return statistics.median(numbers) if numbers else None


def cell(values, metric, program, fmt="{:.0f}"):
    numbers = [n for n in (number(v) for v in values.get((metric, program), [])) if n is not None]
    if not numbers:
        texts = values.get((metric, program))
        return texts[-1] if texts else "–"
    med = fmt.format(statistics.median(numbers))
    if len(numbers) > 1 and min(numbers) != max(numbers):
        return f"{med} ({fmt.format(min(numbers))}–{fmt.format(max(numbers))})"
    return med


def ratio(values, metric, a, b, fmt="{:.2f}"):
    x, y = median(values, metric, a), median(values, metric, b)
    if x is None or y is None or y == 0:
        return "–"
    return fmt.format(x / y)


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(out)


def runs(values, metric, program):
    return len(values.get((metric, program), []))


def main():
    values = load(sys.argv[1])
    sections = []

    if len(sys.argv) > 2:
        try:
            with open(sys.argv[2], encoding="utf-8") as f:
                core = json.load(f)
            rows = []
            for b in core.get("benchmarks", []):
                if b.get("aggregate_name") == "median":
                    rows.append([b["run_name"], f"{b['real_time']:.1f} {b['time_unit']}",
                                 f"{b['cpu_time']:.1f} {b['time_unit']}"])
            if rows:
                sections.append("### Core speed (native, median of the repetitions)\n\n"
                                + table(["benchmark", "real time", "CPU time"], rows))
        except (OSError, ValueError):
            pass

    programs = [p for p in ("Taplore", "Taplore-silent", "reference") if runs(values, "kb_events_per_s", p)]
    if programs:
        rows = []
        for p in programs:
            counted = (f"{cell(values, 'kb_count_shown', p)} of {cell(values, 'kb_count_expected', p)}"
                       if runs(values, "kb_count_shown", p) else f"{cell(values, 'kb_hook_events', p)} hook calls")
            rows.append([p, runs(values, "kb_events_per_s", p), cell(values, "kb_events_per_s", p),
                         cell(values, "kb_cpu_s_per_1000", p, "{:.3f}"),
                         cell(values, "kb_wineserver_cpu_s_per_1000", p, "{:.3f}"),
                         cell(values, "kb_complete", p), counted])
        for p in programs:
            if p != "reference" and "reference" in programs:
                rows.append([f"{p} ÷ reference", "", ratio(values, "kb_events_per_s", p, "reference"),
                             ratio(values, "kb_cpu_s_per_1000", p, "reference"),
                             ratio(values, "kb_wineserver_cpu_s_per_1000", p, "reference"), "", ""])
        sections.append("### Keyboard: 10,000 injected events under Wine\n\n" + table(
            ["program", "runs", "events/s", "program CPU s / 1,000 events",
             "wineserver CPU s / 1,000 events", "all handled", "keys counted"], rows))

    timed = [p for p in ("Taplore", "Taplore-silent") if runs(values, "hook_call_us", p)]
    if timed:
        rows = [[p, cell(values, "hook_call_us", p, "{:.0f}"), cell(values, "sound_start_us", p, "{:.0f}")]
                for p in timed]
        sections.append("### Inside Taplore's hook (build with the benchmark counters, 2,000 events, median µs)\n\n"
                        + table(["sound option", "one hook call", "of which the sound start"], rows))

    programs = [p for p in ("reference", "status-reference", "Taplore", "Taplore-no-device")
                if runs(values, "burst_ms_per_event", p)]
    if programs:
        rows = [[p, runs(values, "burst_ms_per_event", p), cell(values, "burst_ms_per_event", p, "{:.3f}"),
                 cell(values, "burst_round_ratio", p, "{:.2f}") if p != "reference" else "1",
                 cell(values, "burst_cpu_ms_per_event", p, "{:.3f}"),
                 cell(values, "burst_wineserver_cpu_ms_per_event", p, "{:.3f}"),
                 cell(values, "burst_x_cpu_ms_per_event", p, "{:.3f}"),
                 cell(values, "burst_complete", p), cell(values, "burst_count", p),
                 cell(values, "burst_last_status", p)] for p in programs]
        sections.append("### Keyboard burst: 3,000 events in one SendInput call, sound on\n\n" + table(
            ["program", "runs", "ms per event", "÷ reference within each round (goal: at most 3.0)",
             "program CPU ms / event", "wineserver CPU ms / event", "Xvfb CPU ms / event", "all handled",
             "keys counted", "last status line"], rows))
    steps = ["hook", "sound", "status_text", "count_text", "get_dc", "create_dc", "select", "blit",
             "restore", "delete_dc", "release_dc", "sound_latency", "raw_input"]
    profiled = [st for st in steps if runs(values, f"burst_step_us:{st}", "Taplore-counters")]
    if profiled:
        rows = [[st, cell(values, f"burst_step_calls:{st}", "Taplore-counters", "{:.2f}"),
                 cell(values, f"burst_step_us:{st}", "Taplore-counters", "{:.1f}"),
                 cell(values, f"burst_step_total_us:{st}", "Taplore-counters", "{:.1f}")] for st in profiled]
        sections.append("### Inside Taplore's hook during the burst (counters build, output device present)\n\n"
                        + table(["step", "calls per hook call", "median µs per call", "mean µs per hook call"], rows))

    programs = [p for p in ("Trackmere", "reference") if runs(values, "mouse_cpu_percent", p)]
    if programs:
        rows = []
        for p in programs:
            wheel = (cell(values, "mouse_lost_wheel", p) if runs(values, "mouse_lost_wheel", p)
                     else f"{cell(values, 'mouse_lost_wheel_up', p)} up, {cell(values, 'mouse_lost_wheel_down', p)} down")
            rows.append([p, runs(values, "mouse_cpu_percent", p), cell(values, "mouse_polls_per_s", p),
                         cell(values, "mouse_cpu_percent", p, "{:.1f}"),
                         cell(values, "mouse_lost_x", p), cell(values, "mouse_lost_y", p), wheel])
        if len(programs) == 2:
            rows.append(["Trackmere ÷ reference", "", ratio(values, "mouse_polls_per_s", "Trackmere", "reference"),
                         ratio(values, "mouse_cpu_percent", "Trackmere", "reference"), "", "", ""])
        section = "### Mouse: 10-second run, 2,000 moves and 50 notches, under Wine\n\n" + table(
            ["program", "runs", "polls/s", "CPU % of one core", "lost X counts", "lost Y counts",
             "lost wheel (reference: lZ units; Trackmere: notches)"], rows)
        if len(programs) == 2:
            polls = ratio(values, "mouse_polls_per_s", "Trackmere", "reference")
            cpu = ratio(values, "mouse_cpu_percent", "Trackmere", "reference")
            if polls != "–" and cpu != "–":
                section += ("\n\nGoals: polls/s at least 0.95 times the reference's ({}: {}), "
                            "CPU at most 1.5 times ({}: {}).").format(
                    polls, "met" if float(polls) >= 0.95 else "not met",
                    cpu, "met" if float(cpu) <= 1.5 else "not met")
        sections.append(section)

    programs = [p for p in ("Taplore", "Trackmere", "swallow-reference", "reference")
                if runs(values, "startup_shown_ms", p)]
    if programs:
        rows = [[p, runs(values, "startup_shown_ms", p), cell(values, "startup_shown_ms", p, "{:.0f}"),
                 cell(values, "startup_hook_ready_ms", p, "{:.0f}"),
                 ratio(values, "startup_shown_ms", p, "reference"),
                 ratio(values, "startup_hook_ready_ms", p, "reference") if runs(values, "startup_hook_ready_ms", p) else "–"]
                for p in programs]
        # hook-ready against the reference's window shown
        for row, p in zip(rows, programs):
            x, y = median(values, "startup_hook_ready_ms", p), median(values, "startup_shown_ms", "reference")
            row[5] = f"{x / y:.2f}" if x and y else "–"
        sections.append("### Start-up under Wine (from CreateProcess, ms)\n\n" + table(
            ["program", "runs", "window shown", "hook installed", "shown ÷ minimal dialog",
             "hook installed ÷ minimal dialog shown"], rows))

    programs = [p for p in ("Taplore", "Trackmere", "reference", "swallow-reference", "poll-reference")
                if runs(values, "size_bytes", p) or runs(values, "peak_memory_kb", p)]
    if programs:
        rows = [[p, cell(values, "size_bytes", p), cell(values, "size_stripped_bytes", p),
                 cell(values, "size_text_bytes", p), cell(values, "size_rsrc_bytes", p),
                 cell(values, "imports", p), cell(values, "peak_memory_kb", p)] for p in programs]
        for a in ("Taplore", "Trackmere"):
            if runs(values, "size_bytes", a) and runs(values, "size_bytes", "reference"):
                rows.append([f"{a} ÷ minimal dialog", ratio(values, "size_bytes", a, "reference"),
                             ratio(values, "size_stripped_bytes", a, "reference"),
                             ratio(values, "size_text_bytes", a, "reference"), "", "",
                             ratio(values, "peak_memory_kb", a, "reference")])
        sections.append("### Size (32-bit release) and peak memory (64-bit, under Wine)\n\n" + table(
            ["program", "exe bytes", "stripped", ".text", ".rsrc", "imports", "VmHWM kB"], rows))

    print("\n\n".join(sections))


if __name__ == "__main__":
    main()
