"""The interpreter lock is released while the core works: threads analyse
side by side, and Ctrl+C stops a long analysis."""

import _thread
import threading
import time

import numpy as np
import pytest

import zolta
from conftest import sound


def long_sound(seconds=20.0, rate=44100):
    t = np.arange(int(seconds * rate)) / rate
    rng = np.random.default_rng(3)
    tones = sum(0.1 * np.sin(2 * np.pi * f * t * (1 + 0.01 * np.sin(2 * np.pi * 5 * t))) for f in (220, 330, 550, 880))
    return (tones + 0.01 * rng.normal(size=t.size)).astype(np.float32), rate


def test_threads_analyse_side_by_side_with_the_serial_results():
    names = ["chord_vibrato_mono_16bit_44k.wav", "pluck_A2_mono_16bit_44k.wav", "bell_mono_24bit_44k.aiff",
             "speech_mono_16bit_44k.wav"]
    serial = [zolta.analyze(sound(n)) for n in names]
    results = [None] * len(names)
    errors = []

    def work(i):
        try:
            results[i] = zolta.analyze(sound(names[i]), progress=lambda f: None)
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(names))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    assert results == serial


def test_python_runs_while_an_analysis_works():
    samples, rate = long_sound(8.0)
    done = threading.Event()
    thread = threading.Thread(target=lambda: (zolta.analyze(samples, rate, resolution=20), done.set()))
    thread.start()
    turns = 0
    while not done.is_set() and thread.is_alive():
        turns += 1
        time.sleep(0.001)
    thread.join()
    # With the lock held for the whole analysis this loop would hardly turn.
    assert turns > 50


def test_a_keyboard_interrupt_stops_a_long_analysis():
    samples, rate = long_sound(30.0)
    timer = threading.Timer(0.3, _thread.interrupt_main)
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            zolta.analyze(samples, rate, resolution=10)
    finally:
        timer.cancel()
    # Stopped soon after the interrupt, not at the end of the analysis.
    assert time.monotonic() - started < 5.0


def test_a_set_in_use_by_another_thread_is_refused():
    s = zolta.analyze(sound("chord_vibrato_mono_16bit_44k.wav"))
    entered = threading.Event()
    release = threading.Event()

    def slow(fraction):
        entered.set()
        release.wait(5)

    thread = threading.Thread(target=lambda: s.synthesize("osc", progress=slow))
    thread.start()
    assert entered.wait(5)
    try:
        with pytest.raises(RuntimeError, match="in use by another thread"):
            s.transpose(1)
        with pytest.raises(RuntimeError, match="in use by another thread"):
            s.to_table()
        with pytest.raises(RuntimeError, match="in use by another thread"):
            s[0]
    finally:
        release.set()
        thread.join()
