"""Analysis through the module against zolta-cli analyze, on corpus sounds."""

import os
import wave

import numpy as np
import pytest

import zolta
from conftest import cli_error, run_cli, sound

# (sound, keyword arguments of analyze / analyze_pvoc, the same as zolta-cli options)
CASES = [
    ("chord_vibrato_mono_16bit_44k.wav", {}, []),
    ("pluck_A2_mono_16bit_44k.wav", {"resolution": 20.0, "min_amp": -80.0, "peak_thresh": -50.0},
     ["--resolution", "20", "--min-amp", "-80", "--peak-thresh", "-50"]),
    ("bell_mono_24bit_44k.aiff", {"reassign": True, "start": 0.5, "end": 2.0},
     ["--reassign", "--start", "0.5", "--end", "2.0"]),
    ("stereo_speechL_sweepR_16bit_44k.wav", {"channel": "right"}, ["--channel", "right"]),
    ("sines_8ch_16bit_44k.wav", {"channel": 3}, ["--channel", "3"]),
    ("pluck_D3_mono_float32_44k.caf", {"pvoc": True, "window": 1024.0, "hop": 256.0},
     ["--pvoc", "--window", "1024", "--hop", "256"]),
]


@pytest.mark.parametrize("name,kwargs,options", CASES, ids=[c[0] for c in CASES])
def test_analysis_equals_cli_breakpoint_for_breakpoint(tmp_path, name, kwargs, options):
    kwargs = dict(kwargs)
    pvoc = kwargs.pop("pvoc", False)
    analyse = zolta.analyze_pvoc if pvoc else zolta.analyze
    ours = analyse(sound(name), **kwargs)
    run_cli("analyze", sound(name), "-o", tmp_path / "cli.sdif", *options)
    theirs = zolta.read(tmp_path / "cli.sdif")
    assert len(ours) > 0
    # SDIF keeps the core's float rows exactly, so the sets compare bit for bit.
    assert ours == theirs
    ours.write(tmp_path / "ours.sdif")
    assert zolta.read(tmp_path / "ours.sdif") == theirs
    assert ours.source == sound(name)
    if not pvoc:
        assert ours.info["InputFile"] == sound(name)


def wav_samples(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels())
        return frames, w.getframerate()


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
def test_samples_in_an_array_analyse_as_the_file(chord_set, dtype):
    frames, rate = wav_samples(sound("chord_vibrato_mono_16bit_44k.wav"))
    # libsndfile reads 16-bit samples as value / 32768, exactly in float.
    samples = (frames[:, 0] / 32768.0).astype(dtype)
    from_array = zolta.analyze(samples, rate)
    assert from_array == chord_set
    assert from_array.source == ""
    assert "InputFile" not in from_array.info


def test_two_dimensional_arrays_are_frames_by_channels():
    frames, rate = wav_samples(sound("stereo_speechL_sweepR_16bit_44k.wav"))
    samples = frames / 32768.0
    assert zolta.analyze(samples, rate, channel="right") == \
        zolta.analyze(sound("stereo_speechL_sweepR_16bit_44k.wav"), channel="right")


def test_progress_is_reported_from_0_to_1(chord):
    seen = []
    zolta.analyze(chord, progress=seen.append)
    assert seen and seen[0] == 0.0
    assert all(0.0 <= f <= 1.0 for f in seen)
    assert seen == sorted(seen)


def test_an_exception_in_the_progress_callback_stops_the_analysis(chord):
    calls = []

    def stop(fraction):
        calls.append(fraction)
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        zolta.analyze(chord, progress=stop)
    assert len(calls) == 1


def test_the_statistics_are_those_of_zolta_cli_info(tmp_path, chord_set):
    import json
    chord_set.write(tmp_path / "c.sdif")
    read = zolta.read(tmp_path / "c.sdif")
    expected = json.loads(run_cli("info", "--json", tmp_path / "c.sdif").stdout)
    assert read.statistics() == expected
    # zolta-cli info prints the reader's account of the file's frames between
    # the heading and the report.
    ours = read.report().splitlines()
    theirs = run_cli("info", tmp_path / "c.sdif").stdout.splitlines()
    assert ours[0] == theirs[0] and ours[1:] == theirs[-len(ours) + 1:]
    assert "Total partials: %d" % len(chord_set) in read.report()


# Bad input: the exception and its message, where zolta-cli has one the same.
def test_a_missing_file_raises_file_not_found(tmp_path):
    missing = str(tmp_path / "missing.wav")
    with pytest.raises(FileNotFoundError) as error:
        zolta.analyze(missing)
    assert str(error.value) == cli_error("analyze", missing, "-o", tmp_path / "x.sdif")


def test_a_file_that_is_no_sound_raises_the_cli_message(tmp_path):
    text = tmp_path / "notes.wav"
    text.write_text("not a sound")
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.analyze(text)
    assert str(error.value) == cli_error("analyze", text, "-o", tmp_path / "x.sdif")


@pytest.mark.parametrize("resolution", [-5.0, 0.0, 25000.0, float("nan")])
def test_an_unusable_resolution_raises_value_error(chord, resolution):
    with pytest.raises(ValueError, match="the frequency resolution must be a number of Hz above 0 and at most 20000"):
        zolta.analyze(chord, resolution=resolution)


@pytest.mark.parametrize("channel", ["centre", "0", 2])
def test_a_bad_channel_raises_the_cli_message(tmp_path, chord, channel):
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.analyze(chord, channel=channel)
    assert str(error.value) == cli_error("analyze", chord, "-o", tmp_path / "x.sdif", "--channel", channel)


def test_a_start_after_the_end_raises_the_cli_message(tmp_path, chord):
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.analyze(chord, start=2.0, end=1.0)
    assert str(error.value) == cli_error("analyze", chord, "-o", tmp_path / "x.sdif", "--start", "2", "--end", "1")


@pytest.mark.parametrize("samples,rate,error", [
    (np.zeros(1000, dtype=np.int16), 44100, TypeError),
    (np.zeros(1000, dtype=np.complex64), 44100, TypeError),
    (np.zeros((10, 10, 10), dtype=np.float32), 44100, ValueError),
    (np.zeros(0, dtype=np.float32), 44100, ValueError),
    (np.zeros(1000, dtype=np.float32), None, ValueError),
    (np.zeros(1000, dtype=np.float32), -44100, ValueError),
    (np.zeros(1000, dtype=np.float32), 44100.5, ValueError),
    (np.zeros((1000, 200), dtype=np.float32), 44100, ValueError),
], ids=["int16", "complex", "3d", "empty", "no-rate", "negative-rate", "fractional-rate", "200-channels"])
def test_bad_sample_arrays_raise(samples, rate, error):
    with pytest.raises(error):
        zolta.analyze(samples, rate)


def test_silence_gives_an_empty_set_with_a_warning():
    with pytest.warns(zolta.ZoltaWarning, match="No partials found"):
        empty = zolta.analyze(np.zeros(44100, dtype=np.float32), 44100)
    assert len(empty) == 0


def test_a_negative_hop_raises_the_cli_message(tmp_path, chord):
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.analyze_pvoc(chord, hop=-1)
    assert str(error.value) == cli_error("analyze", chord, "-o", tmp_path / "x.sdif", "--pvoc", "--hop", "-1")


def test_paths_may_be_path_objects(tmp_path, chord):
    import pathlib
    assert len(zolta.analyze(pathlib.Path(chord))) > 0
    with pytest.raises(TypeError):
        zolta.analyze(42)


def test_the_core_log_lines_go_to_the_zolta_logger(caplog, chord):
    import logging
    with caplog.at_level(logging.INFO, logger="zolta"):
        s = zolta.analyze(chord)
    assert any(r.name == "zolta" and r.message == "Total partials: %d    Total points %d" % (len(s), s.points)
               for r in caplog.records)
