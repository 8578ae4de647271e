"""ZOLTA in Python: analysis of sounds into sinusoidal partials, editing and
resynthesis, over the same core as the zolta program and zolta-cli.

    import zolta
    partials = zolta.analyze("voice.wav", resolution=40)
    for p in partials:
        print(p.time, p.frequency)      # NumPy arrays viewing the partial's rows
    partials.transpose(7)               # every operation of zolta-cli edit
    samples, rate = partials.synthesize("osc")

The functions release the interpreter lock while the core works, so threads
analyse side by side; Ctrl+C (KeyboardInterrupt) stops a long analysis or
rendering. Failures raise ZoltaError with the message zolta-cli prints;
notices are ZoltaWarning warnings; the core's log lines go to the logger
"zolta".
"""

from collections import namedtuple
import json

import numpy as np

from ._zolta import (  # noqa: F401  (the public names of the module)
    Partial,
    PartialSet,
    ZoltaError,
    ZoltaWarning,
    __version__,
    analyze,
    analyze_pvoc,
    _fundamental,
    edit_operations,
    read,
    selection_modes,
    subtract,
)

__all__ = [
    "Fundamental", "Partial", "PartialSet", "Rendering", "ZoltaError", "ZoltaWarning", "analyze",
    "analyze_pvoc", "edit_operations", "fundamental", "read", "selection_modes", "subtract",
]

Rendering = namedtuple("Rendering", ["samples", "sample_rate"])
Rendering.__doc__ = ("A rendering: samples (a float32 NumPy array, one channel) and sample_rate (Hz). "
                     "IPython.display.Audio(r.samples, rate=r.sample_rate) plays it in a notebook.")

Fundamental = namedtuple("Fundamental", ["time", "frequency", "confidence", "sample_rate"])
Fundamental.__doc__ = ("The fundamental of a sound over time: time (s), frequency (Hz, 0 where unvoiced) and "
                       "confidence (0 to 1), float64 NumPy arrays of one value per frame, and the sound's "
                       "sample_rate (Hz).")


def fundamental(source, sample_rate=None, *, fmin=50.0, fmax=1000.0, hop=0.005, channel="mix", start=None,
                end=None, progress=None):
    """The fundamental of a sound over time, as zolta-cli f0 tracks it: a Fundamental
    (time, frequency, confidence, sample_rate), one frame every hop seconds.

    source: a sound file's path, or a NumPy float array of samples (frames, or frames x
      channels) with its sample_rate in Hz.
    fmin, fmax: the range of the fundamental in Hz (default 50 and 1000).
    hop: seconds between frames (default 0.005).
    channel: "mix" (default), "left", "right" or a channel number from 1.
    start, end: the time range in seconds (default: the whole sound); the times are on the
      sound's axis (the first frame near start).
    progress: called with the fraction done (0 to 1); an exception it raises stops the work.

    Raises ZoltaError with zolta-cli's message when the tracking fails (a bad range, a
    missing channel), FileNotFoundError for a missing file, ValueError or TypeError for
    samples or a sample_rate that cannot be used. The interpreter lock is released while it
    runs."""
    return Fundamental(*_fundamental(source, sample_rate, fmin=fmin, fmax=fmax, hop=hop, channel=channel,
                                     start=start, end=end, progress=progress))


def _synthesize(self, method=None, *, speed=1.0, pitch=0.0, gain=0.0, noise=0.0, selection_only=False,
                progress=None):
    samples, rate = self._synthesize(method, speed=speed, pitch=pitch, gain=gain, noise=noise,
                                     selection_only=selection_only, progress=progress)
    return Rendering(samples, rate)


_synthesize.__name__ = "synthesize"
_synthesize.__doc__ = "Renders the set into a Rendering (samples, sample_rate)." + \
    PartialSet._synthesize.__doc__.split("Renders the set into (samples, sample_rate).", 1)[-1]
PartialSet.synthesize = _synthesize


def _statistics(self):
    """The statistics zolta-cli info --json prints, as a dict: file, sample_rate, partials,
    points, elements_per_point, storage_mb, shortest_partial_points, longest_partial_points,
    partials_under_half_second, partials_half_to_one_second, partials_over_one_second,
    max_noise (None without a noise column), start_time, end_time, harmonic_partials and
    harmonics (the partials per harmonic number) and info."""
    return json.loads(self._statistics_json())


PartialSet.statistics = _statistics


def _column(table, name, dtype, required=True):
    try:
        values = table[name]
    except (KeyError, IndexError, ValueError):
        if required:
            raise ValueError('the table has no column "%s"' % name) from None
        return None
    if values is None and not required:
        return None
    array = np.asarray(values)
    if array.dtype.kind not in "iuf" + ("b" if dtype is np.int64 else ""):
        raise TypeError('the column "%s" must hold numbers, not %s' % (name, array.dtype))
    if dtype is np.int64 and array.dtype.kind == "f":
        if not np.all(np.isfinite(array)) or np.any(array != np.floor(array)):
            raise ValueError('the column "partial" must hold whole numbers')
    return np.ascontiguousarray(array, dtype=dtype)


def _from_table(table, sample_rate=44100.0):
    """A set from a flat table, one row per breakpoint: a dict of arrays, a pandas DataFrame
    or a NumPy structured array with the columns "partial" (index), "time" (s), "frequency"
    (Hz), "amplitude" (linear) and optionally "phase" (radians), "noise" and "harmonic" (the
    partial's harmonic number, 0 for none, the same on all its rows), as to_table() makes them. Rows are grouped by partial index in ascending order (the indices need not
    be contiguous; the partials are numbered anew from 0) and ordered by time within a
    partial. Raises ValueError for a missing column, columns of different lengths, values
    that are not finite numbers, a negative partial index or two breakpoints of a partial at
    one time, a harmonic number out of 0..9999 or differing within a partial; TypeError for a column that does not hold numbers."""
    partial = _column(table, "partial", np.int64)
    columns = [_column(table, name, np.float64) for name in ("time", "frequency", "amplitude")]
    phase = _column(table, "phase", np.float64, required=False)
    noise = _column(table, "noise", np.float64, required=False)
    harmonic = _column(table, "harmonic", np.int64, required=False)
    return PartialSet._from_columns(partial, *columns, phase, noise, harmonic, float(sample_rate))


def _from_arrays(times, frequencies, amplitudes, phases=None, noises=None, sample_rate=44100.0,
                 harmonics=None):
    """A set from one array (or sequence) per partial and value: times[i], frequencies[i] and
    amplitudes[i] (and phases[i], noises[i] when given) are partial i's breakpoints;
    harmonics[i], when given, is partial i's harmonic number (0 for none). Partials
    without breakpoints are left out. Raises ValueError as from_table does, and when the
    lists or a partial's arrays differ in length."""
    lists = [times, frequencies, amplitudes] + [x for x in (phases, noises) if x is not None]
    if len({len(x) for x in lists}) > 1:
        raise ValueError("times, frequencies, amplitudes (and phases, noises) must list as many partials")
    if harmonics is not None and len(harmonics) != len(times):
        raise ValueError("harmonics must hold one number per partial")
    count = len(times)
    lengths = [len(t) for t in times]
    for values in lists[1:]:
        if [len(v) for v in values] != lengths:
            raise ValueError("the arrays of each partial must be of equal length")

    def joined(values):
        if values is None:
            return None
        return np.concatenate([np.asarray(v, dtype=np.float64).ravel() for v in values]) if count else \
            np.zeros(0)

    table = {"partial": np.repeat(np.arange(count, dtype=np.int64), lengths), "time": joined(times),
             "frequency": joined(frequencies), "amplitude": joined(amplitudes), "phase": joined(phases),
             "noise": joined(noises)}
    if harmonics is not None:
        table["harmonic"] = np.repeat(_column({"harmonic": harmonics}, "harmonic", np.int64), lengths)
    return _from_table(table, sample_rate)


PartialSet.from_table = staticmethod(_from_table)
PartialSet.from_arrays = staticmethod(_from_arrays)


def _operation_text(name, values, mode):
    text = name
    if mode is not None:
        text += ":" + str(mode)
    if values:
        text += "=" + ",".join(repr(float(v)) for v in values)
    return text


def _edit_method(op):
    name = op["name"]

    if op["selection"]:
        def method(self, *values, mode="replace", progress=None):
            return self.edit(_operation_text(name, values, None if mode == "replace" else mode),
                             progress=progress)
    else:
        def method(self, *values, progress=None):
            return self.edit(_operation_text(name, values, None), progress=progress)

    values = op["values"].lower().replace(",", ", ")
    arguments = [a for a in (values, 'mode="replace"' if op["selection"] else "") if a]
    usage = "%s(%s)" % (name.replace("-", "_"), ", ".join(arguments))
    method.__name__ = name.replace("-", "_")
    method.__qualname__ = "PartialSet." + method.__name__
    method.__doc__ = "%s\n\n%s.\n\nThe operation %s of zolta-cli edit (see PartialSet.edit)%s." % (
        usage, op["help"], name,
        "; mode: replace, add, remove or intersect the selection before it" if op["selection"] else "")
    return method


def _add_edit_methods():
    for op in edit_operations():
        attribute = op["name"].replace("-", "_")
        if attribute in PartialSet.__dict__ and not getattr(PartialSet.__dict__[attribute], "_zolta_edit", False):
            continue  # never hide a method of the set itself
        method = _edit_method(op)
        method._zolta_edit = True
        setattr(PartialSet, attribute, method)


_add_edit_methods()
