#!/usr/bin/env python3
"""Speed of the Python module against zolta-cli, on 60 s of sound.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py build/src/cli/zolta-cli

Prints, best of --repeat runs each:
- analysis of 60 s of sound: zolta-cli analyze against zolta.analyze + write;
- synthesis of that analysis: zolta-cli synth against synthesize_to_file, and
  synthesize to an array;
- one million breakpoints to NumPy: to_table(), and the column views of
  every partial;
- two threads analysing two 60 s sounds against one analysis alone.
Run it on an otherwise idle machine: the thread figure needs two free cores.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import threading
import time
import wave

import numpy as np

import zolta


def cpu_seconds():
    """CPU time of this process's threads and its finished children: on a
    busy machine a fairer comparison than the wall clock."""
    own = time.process_time()
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own + children.ru_utime + children.ru_stime


LAST_CPU = [0.0]


def best(function, repeat):
    """The best wall-clock time of repeat runs (its CPU time in LAST_CPU)."""
    times = []
    for _ in range(repeat):
        start, cpu = time.perf_counter(), cpu_seconds()
        function()
        times.append((time.perf_counter() - start, cpu_seconds() - cpu))
    wall, LAST_CPU[0] = min(times)
    return wall


def write_sound(path, seconds, rate=44100, seed=1):
    t = np.arange(int(seconds * rate)) / rate
    rng = np.random.default_rng(seed)
    signal = sum(0.08 * np.sin(2 * np.pi * f * t * (1 + 0.005 * np.sin(2 * np.pi * 4 * t)))
                 for f in (196, 294, 392, 587, 784, 1175))
    signal += 0.005 * rng.normal(size=t.size)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes((np.clip(signal, -1, 1) * 32767).astype("<i2").tobytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("cli", help="the zolta-cli to compare with")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="zolta-bench-")
    a, b = os.path.join(folder, "a.wav"), os.path.join(folder, "b.wav")
    write_sound(a, args.seconds, seed=1)
    write_sound(b, args.seconds, seed=2)
    out = os.path.join(folder, "out")
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder)

    def cli(*words):
        subprocess.run([args.cli, *words], check=True, env=env, stdout=subprocess.DEVNULL)

    cpu = {}

    def row(name, seconds, reference=None):
        cpu[name] = LAST_CPU[0]
        extra = ""
        if reference is not None:
            reference_cpu = cpu[reference[0]]
            extra = "  (%+.1f %% wall, %+.1f %% CPU against zolta-cli)" % (
                100 * (seconds / reference[1] - 1), 100 * (LAST_CPU[0] / reference_cpu - 1))
        print("%-46s %9.1f ms wall %9.1f ms CPU%s" % (name, seconds * 1000, LAST_CPU[0] * 1000, extra))

    cli_analyse = best(lambda: cli("analyze", a, "-o", out + "-cli.sdif"), args.repeat)
    row("analysis, zolta-cli analyze", cli_analyse)
    py_analyse = best(lambda: zolta.analyze(a).write(out + "-py.sdif"), args.repeat)
    row("analysis, zolta.analyze + write", py_analyse, ("analysis, zolta-cli analyze", cli_analyse))

    partials = zolta.read(out + "-py.sdif")
    cli_synth = best(lambda: cli("synth", out + "-py.sdif", "-o", out + "-cli.wav", "--method", "osc"), args.repeat)
    row("synthesis (osc), zolta-cli synth", cli_synth)
    py_synth = best(lambda: zolta.read(out + "-py.sdif").synthesize_to_file(out + "-py.wav", "osc"), args.repeat)
    row("synthesis (osc), read + synthesize_to_file", py_synth, ("synthesis (osc), zolta-cli synth", cli_synth))
    row("synthesis (osc) to an array", best(lambda: partials.synthesize("osc"), args.repeat))

    count, length = 1000, 1000
    times = [np.arange(length) * 0.005 for _ in range(count)]
    big = zolta.PartialSet.from_arrays(times, [np.full(length, 100.0 + i) for i in range(count)],
                                       [np.full(length, 0.01) for _ in range(count)],
                                       phases=[np.zeros(length) for _ in range(count)])
    assert big.points == count * length
    row("1 000 000 breakpoints: to_table()", best(big.to_table, args.repeat * 3))
    row("1 000 000 breakpoints: every partial's views",
        best(lambda: [(p.time, p.frequency, p.amplitude) for p in big], args.repeat * 3))

    one = best(lambda: zolta.analyze(a), args.repeat)
    row("one analysis alone", one)

    def two_threads():
        threads = [threading.Thread(target=zolta.analyze, args=(path,)) for path in (a, b)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    two = best(two_threads, args.repeat)
    row("two analyses on two threads", two)
    print("two threads take %.2f times one analysis (%d cores)" % (two / one, os.cpu_count()))


if __name__ == "__main__":
    sys.exit(main())
