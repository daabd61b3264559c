#!/usr/bin/env python3
"""Writes the expected values of the guided experiments into the teacher's guide.

Every value is measured by talvane-cli on fixed runs: `run` records the sweeps (the random
sequence starts from the same seed at every run, so a run gives the same records every time),
`measure --json` measures them as the Measurements window does, and `export` gives the
samples for what the window does not measure (action potential durations, miniatures in
records without a stimulus, the course of suxamethonium). The tables replace everything
between the two marker comments of the guide, and the numbers its prose quotes are written
between <span data-value="NAME"> and </span>.

    teachers-guide-values.py --cli build/src/talvane-cli [--guide FILE]          rewrite
    teachers-guide-values.py --cli build/src/talvane-cli [--guide FILE] --check  compare

--check exits with 1 and prints the differences when the guide's tables are not what the
program gives now; run without --check to bring them up to date.
"""

import argparse
import csv
import difflib
import io
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

BEGIN = "<!-- BEGIN EXPECTED VALUES: written by scripts/teachers-guide-values.py -->"
END = "<!-- END EXPECTED VALUES -->"

DEFAULT_GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "help",
                             "talvane-teachers-guide.html")

RT_F_MV = 1000 * 0.02354 * (20 + 273) / 273  # mV at the bath's 20 degrees, as the Ions dialog
K_IN_MM = 140.0


class Cli:
    """talvane-cli on files in a private temporary folder."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder
        self.runs = {}  # the file of each set of run arguments: equal runs give equal records
        self.results = {}

    def _call(self, args):
        done = subprocess.run([self.program, *args], capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"talvane-cli {' '.join(args)} failed:\n{done.stderr}")
        return done.stdout

    def run(self, sweeps, stimulus="none", duration_ms=None, drugs=(), ions=(), amplitude=None,
            pulse=None):
        args = ["--sweeps", str(sweeps), "--stimulus", stimulus]
        if duration_ms is not None:
            args += ["--duration", str(duration_ms)]
        if amplitude is not None:
            args += ["--amplitude", str(amplitude)]
        if pulse is not None:
            args += ["--pulse", str(pulse)]
        for drug in drugs:
            args += ["--drug", drug]
        for ion in ions:
            args += ["--ion", ion]
        key = tuple(args)
        if key not in self.runs:
            path = os.path.join(self.folder, f"run{len(self.runs) + 1}.qel")
            self._call(["run", "--out", path, *args])
            self.runs[key] = path
        return self.runs[key]

    def _result(self, command, path, read, options=()):
        key = (command, path, *options)
        if key not in self.results:
            self.results[key] = read(self._call([command, path, *options]))
        return self.results[key]

    def measure(self, path, correct=False):
        options = ["--json"] + (["--correct"] if correct else [])
        return self._result("measure", path, json.loads, options)

    def export(self, path):
        """(times in ms, one list of mV per record)"""
        def read(text):
            rows = list(csv.reader(io.StringIO(text)))
            columns = list(zip(*[[float(cell) for cell in row] for row in rows[1:]]))
            return list(columns[0]), [list(c) for c in columns[1:]]
        return self._result("export", path, read)


# ---------------------------------------------------------------------------------------------
# Formatting


def num(x, decimals=1):
    text = f"{x:.{decimals}f}"
    if float(text) == 0:
        text = text.lstrip("-")
    return text.replace("-", "&minus;")


def spread(values, decimals=1):
    """mean (min to max)"""
    if not values:
        return "&ndash;"
    mean = statistics.fmean(values)
    low, high = min(values), max(values)
    if num(low, decimals) == num(high, decimals):
        return num(mean, decimals)
    return f"{num(mean, decimals)} ({num(low, decimals)} to {num(high, decimals)})"


def optional(x, decimals=2):
    return "&ndash;" if x is None else num(x, decimals)


NUMBER = re.compile(r"^(&minus;)?[0-9]|^&ndash;$")  # a cell that holds a number


def table(caption, head, rows):
    out = [f"<p><b>{caption}</b></p>", '<table border="1" cellspacing="0" cellpadding="3">',
           "<tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
    for row in rows:
        cells = "".join(f'<td class="num">{c}</td>' if i and NUMBER.match(c) else f"<td>{c}</td>"
                        for i, c in enumerate(row))
        out.append(f"<tr>{cells}</tr>")
    out.append("</table>")
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Measurements on the samples


def stimulus_time(times):
    """ms: the stimulus acts 10 % into the sweep."""
    return 0.1 * (times[-1] + (times[1] - times[0]))


def crossings_up(times, trace, level=0.0):
    return [times[i] for i in range(1, len(trace)) if trace[i - 1] < level <= trace[i]]


def time_above(times, trace, level):
    above = [t for t, v in zip(times, trace) if v > level]
    return above[-1] - above[0] if above else 0.0


def miniatures(times, traces):
    """The largest event of each record without a stimulus: (amplitude mV, 10 %-to-peak ms,
    peak-to-half-decay ms, baseline SD mV), measured from a baseline 0.8 to 1.5 ms before its
    peak; events too close to either end of the record are left out."""
    dt = times[1] - times[0]
    found = []
    for trace in traces:
        peak = max(trace)
        i = trace.index(peak)
        if times[i] < 1.6:
            continue
        before = trace[i - int(round(1.5 / dt)):i - int(round(0.8 / dt))]
        base = statistics.median(before)
        amplitude = peak - base
        if amplitude < 0.3:
            continue
        start = i
        while start > 0 and trace[start] > base + 0.1 * amplitude:
            start -= 1
        end = i
        while end < len(trace) - 1 and trace[end] > base + 0.5 * amplitude:
            end += 1
        if end == len(trace) - 1:
            continue
        found.append((amplitude, times[i] - times[start], times[end] - times[i],
                      statistics.pstdev(before)))
    return found


def release_m(ca, mg, dap=0.0):
    """The model's mean quantal content p x n (ReleaseFromBath in src/core/model): p =
    r^3 / (r^3 + 1) with r = (2 oDAP + 1) Ca / max(Mg, 0.1), n = 75 (DAP / (20 DAP + Kd) + 1)."""
    kd = 1e-6
    o_dap = dap / (dap + kd)
    r = (2 * o_dap + 1) * ca / max(mg, 0.1)
    p = r ** 3 / (r ** 3 + 1)
    return p * 75 * (dap / (20 * dap + kd) + 1)


def nernst(out_mm, in_mm):
    return RT_F_MV * math.log(out_mm / in_mm)


# ---------------------------------------------------------------------------------------------
# The guided experiments


def resting_potential(cli):
    rows = []
    for k in (1, 2.5, 5, 7.5, 10, 15, 20, 40, 80):
        path = cli.run(5, ions=[f"K={k}"])
        records = cli.measure(path)["records"]
        times, traces = cli.export(path)
        settled = [r["resting_potential_mV"] for r in records[2:]]
        firing = sum(1 for trace in traces if max(trace) > 0)
        rows.append([num(k, 1 if k != int(k) else 0), num(nernst(k, K_IN_MM)), spread(settled),
                     f"{firing} of 5"])
    return table("1. Resting potential against external K<sup>+</sup> (No Stimulus, 5 sweeps of "
                 "10.24 ms each; sweeps 3 to 5)",
                 ["K<sup>+</sup> (mM)", "E<sub>K</sub> (mV)", "Resting potential (mV)",
                  "Sweeps with an action potential"], rows)


def muscle(cli):
    rows = []
    for amplitude in (2, -2):
        path = cli.run(10, stimulus="muscle", amplitude=amplitude)
        times, traces = cli.export(path)
        stim = stimulus_time(times)
        mean = [statistics.fmean(v) for v in zip(*traces)]
        base = statistics.fmean([v for t, v in zip(times, mean) if t < stim])
        steady = statistics.fmean([v for t, v in zip(times, mean) if 2.0 <= t <= 3.0]) - base
        reach = next(t for t, v in zip(times, mean)
                     if t >= stim and abs(v - base) >= 0.632 * abs(steady))
        rows.append([f"{num(amplitude, 0)} nA for 2 ms: steady change; input resistance; time "
                     "to 63 %",
                     f"{num(steady, 2)} mV; {num(steady / amplitude, 2)} M&Omega;; "
                     f"{num(reach - stim, 2)} ms"])

    def fires(amplitude, pulse):
        times, traces = cli.export(cli.run(1, stimulus="muscle", amplitude=amplitude,
                                           pulse=pulse))
        return max(traces[0]) > 0

    for pulse in (2, 0.5):
        low, high = 1.0, 40.0
        while high - low > 0.05:
            middle = (low + high) / 2
            low, high = (low, middle) if fires(middle, pulse) else (middle, high)
        rows.append([f"Threshold current, {num(pulse, 1 if pulse < 1 else 0)} ms pulse",
                     f"{num(low, 2)} to {num(high, 2)} nA"])

    path = cli.run(3, stimulus="muscle", amplitude=6.5)
    records = cli.measure(path)["records"]
    rows.append(["6.5 nA, 2 ms: largest depolarisation",
                 spread([r["amplitude_mV"] for r in records]) + " mV"])
    path = cli.run(3, stimulus="muscle", amplitude=10)
    records = cli.measure(path)["records"]
    rows.append(["10 nA, 2 ms: action potential peak; time from the start of the pulse",
                 f"{spread([r['peak_mV'] for r in records])} mV; "
                 f"{spread([r['time_to_peak_ms'] for r in records], 2)} ms"])
    return table("2. Stimulating the muscle fibre (Stimulate Muscle, normal bath)",
                 ["Quantity", "Value"], rows)


def mepp_rows(cli, label, drugs):
    path = cli.run(50, drugs=drugs)
    times, traces = cli.export(path)
    found = miniatures(times, traces)
    summary = cli.measure(path)["summary"]
    amplitudes = [f[0] for f in found]
    return [label, f"{len(found)}", spread(amplitudes, 2),
            num(statistics.stdev(amplitudes), 2),
            num(statistics.median([f[1] for f in found]), 2),
            num(statistics.median([f[2] for f in found]), 2),
            num(statistics.median([f[3] for f in found]), 2),
            optional(summary["mean_miniature_mV"])]


MEPP_HEAD = ["Bath", "Miniatures measured", "Amplitude (mV)", "SD (mV)",
             "10 % to peak (ms)", "Peak to half decay (ms)", "Baseline noise SD (mV)",
             "Measurements window: mean miniature (mV)"]


def mepps(cli):
    return table("3. Miniature end-plate potentials (No Stimulus, 50 sweeps of 10.24 ms; the "
                 "largest event of each sweep, measured on the trace)", MEPP_HEAD,
                 [mepp_rows(cli, "normal", []),
                  mepp_rows(cli, "tubocurarine 1 &micro;M", ["tub=1e-6"])])


def ap_rows(cli, label, drugs, sweeps=10):
    path = cli.run(sweeps, stimulus="nerve", drugs=drugs)
    records = cli.measure(path)["records"]
    times, traces = cli.export(path)
    stim = stimulus_time(times)
    back = []
    for trace in traces:
        peak_at = trace.index(max(trace))
        back.append(next(times[i] for i in range(peak_at, len(trace)) if trace[i] < -70) - stim)
    return [label, spread([r["peak_mV"] for r in records]),
            spread([r["amplitude_mV"] for r in records]),
            spread([r["time_to_peak_ms"] for r in records], 2),
            spread([time_above(times, t, -50) for t in traces], 2), spread(back, 2)]


def epp(cli):
    normal = table("4a. The action potential evoked through the nerve (Stimulate Nerve, 10 "
                   "sweeps)",
                   ["Bath", "Peak (mV)", "Amplitude (mV)", "Stimulus to peak (ms)",
                    "Time above &minus;50 mV (ms)", "Stimulus to below &minus;70 mV (ms)"],
                   [ap_rows(cli, "normal", [])])

    path = cli.run(20, stimulus="nerve", drugs=["tub=1e-6"])
    measured = cli.measure(path)
    records = measured["records"]
    amplitudes = [r["amplitude_mV"] for r in records if not r["action_potential"]]
    rest = statistics.fmean([r["resting_potential_mV"] for r in records])
    times, traces = cli.export(cli.run(50, drugs=["tub=1e-6"]))
    mepp = statistics.fmean([f[0] for f in miniatures(times, traces)])
    mean = statistics.fmean(amplitudes)
    corrected = statistics.fmean([v / (1 - v / -rest) for v in amplitudes])
    rows = [
        ["Action potentials", f"{sum(r['action_potential'] for r in records)} of 20"],
        ["EPP amplitude (mV)", spread(amplitudes)],
        ["Stimulus to peak (ms)", spread([r["time_to_peak_ms"] for r in records], 2)],
        ["Peak to half decay (ms)", spread([r["half_decay_ms"] for r in records], 2)],
        ["MEPP in the same bath, No Stimulus (mV, from the trace)", num(mepp, 2)],
        ["m = mean EPP / mean MEPP, uncorrected", num(mean / mepp, 0)],
        [f"m corrected, V / (1 &minus; V / E), E = {num(-rest)} mV", num(corrected / mepp, 0)],
        ["Measurements window on the nerve records: mean EPP (mV); mean miniature (mV); "
         "m direct",
         f"{optional(measured['summary']['mean_epp_mV'], 1)}; "
         f"{optional(measured['summary']['mean_miniature_mV'])}; "
         f"{optional(measured['summary']['m_direct'], 1)}"],
        ["The model's m (p &times; n) in the normal bath", num(release_m(2, 1), 1)],
    ]
    return normal + "\n" + table("4b. The EPP in tubocurarine 1 &micro;M (Stimulate Nerve, 20 "
                                 "sweeps)", ["Quantity", "Value"], rows)


def quantal_row(cli, ca, mg, sweeps, duration_ms=None, dap=0.0):
    drugs = [f"dap={dap:g}"] if dap else []
    path = cli.run(sweeps, stimulus="nerve", duration_ms=duration_ms, drugs=drugs,
                   ions=[f"Ca={ca:g}", f"Mg={mg:g}"])
    measured = cli.measure(path)
    s = measured["summary"]
    analysed = s["analysed"]
    aps = sum(r["action_potential"] for r in measured["records"])
    return [f"{ca:g}", f"{mg:g}", f"{sweeps}", f"{aps}", f"{analysed}",
            f"{s['failures']}" if analysed else "&ndash;",
            optional(s["mean_epp_mV"]), optional(s["mean_miniature_mV"]),
            optional(s["m_failures"]), optional(s["m_cv"]), optional(s["m_direct"]),
            num(release_m(ca, mg, dap), 3)]


QUANTAL_HEAD = ["Ca<sup>2+</sup> (mM)", "Mg<sup>2+</sup> (mM)", "Sweeps",
                "Action potentials", "Analysed (N)", "Failures (N<sub>0</sub>)",
                "Mean EPP (mV)", "Mean miniature (mV)", "m by failures", "m by CV",
                "m direct", "Model's m (p &times; n)"]


def quantal(cli):
    protocol = [quantal_row(cli, 1, 5, 100, duration_ms=52),
                quantal_row(cli, 0.5, 5, 100, duration_ms=52)]
    survey = [quantal_row(cli, ca, mg, sweeps)
              for ca, mg, sweeps in ((2, 1, 20), (0.5, 1, 50), (2, 5, 50), (1, 2.5, 50),
                                     (1, 3, 50), (1, 5, 100), (0.5, 5, 100))]
    return (table("5a. Failures and quantal content as the student help does it (Stimulate "
                  "Nerve, 100 sweeps of 51.2 ms; the Measurements window's defaults)",
                  QUANTAL_HEAD, protocol) + "\n" +
            table("5b. All the solutions of the table, in shorter runs (Stimulate Nerve, sweeps "
                  "of 10.24 ms)", QUANTAL_HEAD, survey))


def tubocurarine(cli):
    rows = []
    for micromolar in TUBOCURARINE_UM:
        path = cli.run(20, stimulus="nerve", drugs=[f"tub={micromolar * 1e-6:g}"])
        records = cli.measure(path)["records"]
        times, traces = cli.export(path)
        stim = stimulus_time(times)
        # An action potential can peak after the window the Measurements window looks in.
        aps = [(max(t), times[t.index(max(t))] - stim)
               for t, r in zip(traces, records) if r["action_potential"]]
        epps = [r["amplitude_mV"] for r in records if not r["action_potential"]]
        rows.append([f"{micromolar:g}", f"{len(aps)} of 20",
                     spread([peak for peak, _ in aps]) if aps else "&ndash;",
                     spread([at for _, at in aps], 2) if aps else "&ndash;",
                     spread(epps) if epps else "&ndash;"])
    return table("6. Tubocurarine (Stimulate Nerve, 20 sweeps each)",
                 ["Tubocurarine (&micro;M)", "Action potentials", "AP peak (mV)",
                  "Stimulus to AP peak (ms)", "EPP amplitude without AP (mV)"], rows)


NEOSTIGMINE_UM = (0, 0.03, 0.1, 0.15, 0.2, 0.3)


def neostigmine_records(cli, micromolar):
    """20 nerve sweeps in tubocurarine 3 uM with neostigmine."""
    drugs = ["tub=3e-6"] + ([f"neo={micromolar * 1e-6:g}"] if micromolar else [])
    return cli.measure(cli.run(20, stimulus="nerve", drugs=drugs))["records"]


def neostigmine(cli):
    minis = table("7a. Miniatures with neostigmine (No Stimulus, 50 sweeps each)", MEPP_HEAD,
                  [mepp_rows(cli, "normal", []),
                   mepp_rows(cli, "neostigmine 1 &micro;M", ["neo=1e-6"])])
    rows = []
    for micromolar in NEOSTIGMINE_UM:
        records = neostigmine_records(cli, micromolar)
        epps = [r for r in records if not r["action_potential"]]
        rows.append([f"{micromolar:g}", f"{sum(r['action_potential'] for r in records)} of 20",
                     spread([r["amplitude_mV"] for r in epps]) if epps else "&ndash;",
                     spread([r["half_decay_ms"] for r in epps], 2) if epps else "&ndash;"])
    return minis + "\n" + table(
        "7b. Neostigmine against tubocurarine 3 &micro;M (Stimulate Nerve, 20 sweeps each)",
        ["Neostigmine (&micro;M)", "Action potentials", "EPP amplitude (mV)",
         "EPP peak to half decay (ms)"], rows)


def response(cli, stimulus, drugs):
    path = cli.run(3, stimulus=stimulus, amplitude=10 if stimulus == "muscle" else None,
                   drugs=drugs)
    times, traces = cli.export(path)
    stim = stimulus_time(times)
    peaks, changes = [], []
    for trace in traces:
        rest = statistics.median([v for t, v in zip(times, trace) if t < stim])
        peaks.append(max(v for t, v in zip(times, trace) if stim <= t < stim + 3))
        changes.append(peaks[-1] - rest)
    aps = sum(1 for p in peaks if p > 0)
    if aps == len(traces):
        return f"action potential, peak {spread(peaks)} mV"
    # An EPP, a passive response or nothing: the largest change within 3 ms of the stimulus.
    what = f"action potential in {aps} of {len(traces)}, " if aps else "no action potential, "
    return what + f"largest change {spread(changes)} mV"


def toxins(cli):
    rows = []
    for label, drugs in (("none", []), ("tetrodotoxin 0.1 &micro;M", ["ttx=1e-7"]),
                         ("tetrodotoxin 0.2 &micro;M", ["ttx=2e-7"]),
                         ("tetrodotoxin 1 &micro;M", ["ttx=1e-6"]),
                         ("&micro;-conotoxin 1 &micro;M", ["ctx=1e-6"]),
                         ("&micro;-conotoxin 2.5 &micro;M", ["ctx=2.5e-6"]),
                         ("&micro;-conotoxin 10 &micro;M", ["ctx=1e-5"]),
                         ("&micro;-conotoxin 30 &micro;M", ["ctx=3e-5"])):
        rows.append([label, response(cli, "nerve", drugs), response(cli, "muscle", drugs)])
    return table("8. Tetrodotoxin and &micro;-conotoxin (3 sweeps each; peaks and changes from "
                 "the resting potential within 3 ms of the stimulus)",
                 ["Drug", "Stimulate Nerve", "Stimulate Muscle, 10 nA for 2 ms"], rows)


def diaminopyridine(cli):
    broad = table("9a. The action potential with 3,4-diaminopyridine (Stimulate Nerve, 10 "
                  "sweeps)",
                  ["Bath", "Peak (mV)", "Amplitude (mV)", "Stimulus to peak (ms)",
                   "Time above &minus;50 mV (ms)", "Stimulus to below &minus;70 mV (ms)"],
                  [ap_rows(cli, "normal", []),
                   ap_rows(cli, "3,4-diaminopyridine 10 &micro;M", ["dap=1e-5"])])
    head = ["3,4-diaminopyridine (&micro;M)"] + QUANTAL_HEAD
    rows = [[f"{dap * 1e6:g}"] + quantal_row(cli, ca, mg, 100, dap=dap)
            for ca, mg, dap in ((0.5, 5, 0), (0.5, 5, 1e-6), (0.5, 5, 1e-5), (1, 5, 1e-5))]
    return broad + "\n" + table("9b. Release with 3,4-diaminopyridine (Stimulate Nerve, 100 "
                                "sweeps of 10.24 ms each)", head, rows)


def suxamethonium(cli):
    def course(drugs):
        path = cli.run(30, stimulus="nerve", duration_ms=52, drugs=drugs)
        times, traces = cli.export(path)
        stim = stimulus_time(times)
        rows = []
        for n, trace in enumerate(traces, 1):
            before = statistics.median([v for t, v in zip(times, trace) if stim - 0.3 <= t < stim])
            ups = crossings_up(times, trace)
            evoked = [t for t in ups if stim <= t < stim + 3]
            spontaneous = [t for t in ups if t not in evoked]
            near = [v for t, v in zip(times, trace) if stim <= t < stim + 3]
            answer = ("action potential" if evoked
                      else f"EPP {num(max(near) - before)} mV")
            peaks = []
            for t0 in spontaneous:
                i = times.index(t0)
                peaks.append(max(trace[i:i + 150]))
            rows.append((n, before, spontaneous, peaks, answer, trace[-1]))
        return rows

    rows = []
    for n, before, spontaneous, peaks, answer, last in course(["sux=1e-5"]):
        rows.append([f"{n}", num(before), f"{len(spontaneous)}",
                     ", ".join(num(p, 0) for p in peaks) or "&ndash;", answer, num(last)])
    plain = table("10a. Suxamethonium 10 &micro;M from the first sweep (Stimulate Nerve, 30 "
                  "sweeps of 51.2 ms; the stimulus at 5.12 ms)",
                  ["Sweep", "Potential before the stimulus (mV)",
                   "Action potentials not evoked by the stimulus",
                   "Their peaks (mV)", "Response to the nerve stimulus",
                   "Potential at the end (mV)"], rows)
    with_neo = course(["sux=1e-5", "neo=1e-7"])
    late = with_neo[20:]
    evoked = sum(1 for row in late if row[4] == "action potential")
    return plain + "\n" + (
        f"<p>With neostigmine 0.1 &micro;M in the bath as well (same sweeps): the nerve "
        f"stimulus evokes an action potential in {evoked} of sweeps 21 to 30; the potential "
        f"before the stimulus is then {spread([row[1] for row in late])} mV.</p>")


# ---------------------------------------------------------------------------------------------
# Numbers in the guide's prose: each is written between <span data-value="NAME"> and </span>.


VALUE = re.compile(r'(<span data-value="([A-Za-z0-9_]+)">)(.*?)(</span>)', re.S)


def hill_fit(points):
    """Least squares of y = top / (1 + (c / ic50)^n) in (top, log10 ic50, n), as the
    Measurements window's plot fits it: (top, ic50 M, n, SE of log10 ic50, SE of n)."""
    def model(q, c):
        top, log_ic50, n = q
        return top if c <= 0 else top / (1 + (c / 10 ** log_ic50) ** n)

    def residuals(q):
        return [y - model(q, c) for c, y in points]

    def jacobian(q):
        rows = []
        for c, _ in points:
            row = []
            for k in range(3):
                step = 1e-6 * max(1.0, abs(q[k]))
                up, down = list(q), list(q)
                up[k] += step
                down[k] -= step
                row.append((model(up, c) - model(down, c)) / (2 * step))
            rows.append(row)
        return rows

    def solve(a, b):
        a = [row[:] + [v] for row, v in zip(a, b)]
        for i in range(3):
            pivot = max(range(i, 3), key=lambda r: abs(a[r][i]))
            a[i], a[pivot] = a[pivot], a[i]
            for r in range(3):
                if r != i:
                    f = a[r][i] / a[i][i]
                    a[r] = [x - f * y for x, y in zip(a[r], a[i])]
        return [a[i][3] / a[i][i] for i in range(3)]

    def normal(q):
        j = jacobian(q)
        return [[sum(row[a] * row[b] for row in j) for b in range(3)] for a in range(3)], j

    top = max(y for _, y in points)
    positive = sorted({c for c, _ in points if c > 0})
    q = [top, math.log10(positive[len(positive) // 2]), 2.0]
    damping = 1e-3
    cost = sum(r * r for r in residuals(q))
    for _ in range(200):
        jtj, j = normal(q)
        r = residuals(q)
        g = [sum(row[a] * v for row, v in zip(j, r)) for a in range(3)]
        damped = [[jtj[a][b] * (1 + damping if a == b else 1) for b in range(3)]
                  for a in range(3)]
        trial = [x + d for x, d in zip(q, solve(damped, g))]
        trial_cost = sum(v * v for v in residuals(trial))
        if trial_cost < cost:
            converged = cost - trial_cost < 1e-12 * cost
            q, cost, damping = trial, trial_cost, damping / 10
            if converged:
                break
        else:
            damping *= 10
    jtj, _ = normal(q)
    variance = cost / (len(points) - 3)
    inverse = [solve(jtj, [1.0 if i == k else 0.0 for i in range(3)]) for k in range(3)]
    return (q[0], 10 ** q[1], q[2], math.sqrt(variance * inverse[1][1]),
            math.sqrt(variance * inverse[2][2]))


def corrected(amplitude, rest):
    """The EPP corrected for non-linear summation, V / (1 - V / E), with E the driving force
    from the resting potential to the end-plate channels' reversal potential at 0 mV."""
    return amplitude / (1 - amplitude / -rest)


TUBOCURARINE_UM = (0.5, 0.8, 0.9, 1, 2, 3, 5)


def tubocurarine_series(cli, ions=()):
    """{uM: records} of 20 nerve sweeps at each concentration."""
    return {um: cli.measure(cli.run(20, stimulus="nerve", drugs=[f"tub={um * 1e-6:g}"] if um
                                    else [], ions=ions))["records"]
            for um in TUBOCURARINE_UM}


def hill_values(series):
    points = [(um * 1e-6, corrected(r["amplitude_mV"], r["resting_potential_mV"]))
              for um, records in series.items() for r in records if not r["action_potential"]]
    _, ic50, n, log_se, n_se = hill_fit(points)
    low, high = ic50 * 10 ** -log_se, ic50 * 10 ** log_se
    return (f"{num(ic50 * 1e6, 2)} &micro;M ({num(low * 1e6, 2)} to {num(high * 1e6, 2)})",
            f"{num(n, 2)} &plusmn; {num(n_se, 2)}")


def prose_values(cli):
    values = {}
    rest = statistics.fmean(r["resting_potential_mV"]
                            for r in cli.measure(cli.run(5))["records"][2:])

    # The threshold: the peak of the largest response to a 2 ms current pulse that does not
    # fire, found by halving the current between one that fires and one that does not.
    def peak(amplitude):
        return max(cli.export(cli.run(1, stimulus="muscle", amplitude=amplitude))[1][0])

    low, high = 1.0, 40.0
    while high - low > 0.01:
        middle = (low + high) / 2
        low, high = (low, middle) if peak(middle) > 0 else (middle, high)
    values["local_response_peak_mV"] = num(peak(low), 0) + " mV"

    # The unblocked EPP (the muscle's sodium channels blocked by mu-conotoxin 10 uM) against
    # the largest EPP that does not fire the fibre near the tubocurarine concentration at which
    # transmission fails.
    unblocked = statistics.fmean(r["amplitude_mV"] for r in cli.measure(
        cli.run(20, stimulus="nerve", drugs=["ctx=1e-5"]))["records"])
    series = tubocurarine_series(cli)
    largest = max(r["amplitude_mV"] for um in (0.8, 0.9, 1) for r in series[um]
                  if not r["action_potential"])
    values["unblocked_epp_mV"] = num(unblocked, 0) + " mV"
    values["largest_epp_not_firing_mV"] = num(largest, 1) + " mV"
    values["threshold_mV"] = num(rest + largest, 0) + " mV"
    values["safety_factor"] = num(unblocked / largest, 1)
    failing = [um for um in TUBOCURARINE_UM
               if any(not r["action_potential"] for r in series[um])]
    values["tubocurarine_first_failures_uM"] = f"{failing[0]:g}"
    values["tubocurarine_all_fail_uM"] = f"{min(um for um in TUBOCURARINE_UM if not any(r['action_potential'] for r in series[um])):g}"

    values["hill_ic50_normal"], values["hill_n_normal"] = hill_values(series)
    low_ca = tubocurarine_series(cli, ions=["Ca=1", "Mg=2.5"])
    low_ca[0] = cli.measure(cli.run(20, stimulus="nerve", ions=["Ca=1", "Mg=2.5"]))["records"]
    values["hill_ic50_low_ca"], values["hill_n_low_ca"] = hill_values(low_ca)

    # Quantal content from the EPP under mu-conotoxin: the mean EPP corrected for non-linear
    # summation over the MEPP measured on records without a stimulus in the same bath.
    estimates = []
    for um in (2.5, 5, 10):
        drugs = [f"ctx={um * 1e-6:g}"]
        epps = cli.measure(cli.run(20, stimulus="nerve", drugs=drugs))["records"]
        times, traces = cli.export(cli.run(50, drugs=drugs))
        mepp = statistics.fmean(f[0] for f in miniatures(times, traces))
        epp_corrected = statistics.fmean(corrected(r["amplitude_mV"], r["resting_potential_mV"])
                                         for r in epps)
        estimates.append(f"{num(epp_corrected / mepp, 0)} at {um:g}")
    values["conotoxin_m"] = ", ".join(estimates[:-1]) + " and " + estimates[-1]
    values["model_m_normal"] = num(release_m(2, 1), 1)

    # Neostigmine against tubocurarine 3 uM: the lowest concentration at which the nerve
    # fires the fibre again in at least one sweep of 20.
    for um in NEOSTIGMINE_UM:
        if um and any(r["action_potential"] for r in neostigmine_records(cli, um)):
            values["neostigmine_restores_uM"] = f"{um:g}"
            break

    # At least one miniature in every sweep: its rate at each sweep length.
    rates = []
    for duration in (10.24, 51.2, 161.28):
        times, _ = cli.export(cli.run(1, duration_ms=duration))
        rates.append(num(1000 / (times[-1] + times[1] - times[0]), 0))
    values["miniature_rates"] = ", ".join(rates)
    return values


def replace_values(text, values):
    names = {m.group(2) for m in VALUE.finditer(text)}
    unknown = names - set(values)
    if unknown:
        raise SystemExit(f"the guide asks for values this script does not make: "
                         f"{', '.join(sorted(unknown))}")
    missing = set(values) - names
    if missing:
        raise SystemExit(f"values made but not in the guide: {', '.join(sorted(missing))}")
    return VALUE.sub(lambda m: m.group(1) + values[m.group(2)] + m.group(4), text)


SECTIONS = (resting_potential, muscle, mepps, epp, quantal, tubocurarine, neostigmine, toxins,
            diaminopyridine, suxamethonium)


def expected_values(program):
    """(the tables' block, the prose's values by name)"""
    with tempfile.TemporaryDirectory(prefix="talvane-guide-") as folder:
        cli = Cli(program, folder)
        return "\n".join(section(cli) for section in SECTIONS) + "\n", prose_values(cli)


def replace_block(text, block):
    start = text.find(BEGIN)
    end = text.find(END)
    if start < 0 or end < start:
        raise SystemExit(f"the guide has no block between \"{BEGIN}\" and \"{END}\"")
    return text[:start + len(BEGIN)] + "\n" + block + text[end:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True, help="the talvane-cli program")
    parser.add_argument("--guide", default=DEFAULT_GUIDE, help="the teacher's guide (HTML)")
    parser.add_argument("--check", action="store_true",
                        help="compare only; exit 1 when the guide's tables differ")
    args = parser.parse_args()

    with open(args.guide, encoding="utf-8") as file:
        current = file.read()
    block, values = expected_values(args.cli)
    wanted = replace_values(replace_block(current, block), values)
    if wanted == current:
        return 0
    if args.check:
        sys.stdout.writelines(difflib.unified_diff(
            current.splitlines(keepends=True), wanted.splitlines(keepends=True),
            "guide as it is", "values talvane-cli gives now"))
        print("\nThe teacher's guide's expected values differ from what talvane-cli gives now; "
              "run scripts/teachers-guide-values.py without --check to write them.")
        return 1
    folder = os.path.dirname(os.path.abspath(args.guide))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=folder, delete=False,
                                     suffix=".tmp") as file:
        file.write(wanted)
    os.chmod(file.name, os.stat(args.guide).st_mode & 0o777)
    os.replace(file.name, args.guide)
    return 0


if __name__ == "__main__":
    sys.exit(main())
