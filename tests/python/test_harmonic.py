"""The harmonic analysis and the fundamental through the module against zolta-cli analyze --harmonic
and zolta-cli f0, on a generated harmonic tone and corpus sounds."""

import copy
import csv
import io
import json
import pickle
import wave

import numpy as np
import pytest

import zolta
from conftest import run_cli, sound

RATE = 44100
PITCH = 220.0
HARMONICS = 5


def harmonic_tone(seconds=1.0):
    """A steady tone of HARMONICS harmonics of PITCH as 16-bit values."""
    t = np.arange(int(RATE * seconds)) / RATE
    tone = sum(0.2 / k * np.sin(2 * np.pi * PITCH * k * t) for k in range(1, HARMONICS + 1))
    return np.round(tone * 32767).astype("<i2")


@pytest.fixture(scope="module")
def tone_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("tone") / "tone.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(harmonic_tone().tobytes())
    return path


@pytest.fixture(scope="module")
def tone_set(tone_file):
    return zolta.analyze(tone_file, harmonic=True)


def test_harmonic_analysis_numbers_the_harmonics_as_the_cli(tmp_path, tone_file, tone_set):
    result = run_cli("analyze", tone_file, "-o", tmp_path / "cli.sdif", "--harmonic", "--json")
    theirs = zolta.read(tmp_path / "cli.sdif")
    assert sorted(p.harmonic for p in tone_set) == list(range(1, HARMONICS + 1))
    assert [p.harmonic for p in tone_set] == [p.harmonic for p in theirs]
    assert tone_set == theirs
    for p in tone_set:
        assert np.median(p.frequency) == pytest.approx(PITCH * p.harmonic, rel=0.005)
    # The statistics carry the counts per harmonic, as zolta-cli prints them.
    ours = tone_set.statistics()
    cli = json.loads(result.stdout)
    assert ours["harmonic_partials"] == cli["harmonic_partials"] == HARMONICS
    assert ours["harmonics"] == cli["harmonics"] == {str(k): 1 for k in range(1, HARMONICS + 1)}


def test_samples_in_an_array_analyse_harmonically_as_the_file(tone_set):
    assert zolta.analyze(harmonic_tone() / 32768.0, RATE, harmonic=True) == tone_set


def test_harmonic_options_reach_the_analysis(tmp_path, tone_file):
    kwargs = {"fmin": 100.0, "fmax": 400.0, "tolerance": 30.0, "keep_inharmonic": True}
    ours = zolta.analyze(tone_file, harmonic=True, **kwargs)
    run_cli("analyze", tone_file, "-o", tmp_path / "cli.sdif", "--harmonic", "--fmin", "100", "--fmax", "400",
            "--tolerance", "30", "--keep-inharmonic")
    assert ours == zolta.read(tmp_path / "cli.sdif")
    assert ours.info["FundamentalMin"] == 100.0
    assert ours.info["KeepInharmonic"] in (True, 1, "1", "true", "yes")


def test_without_harmonic_the_partials_have_no_numbers(tone_file):
    assert {p.harmonic for p in zolta.analyze(tone_file)} == {0}


BAD_SETTINGS = [
    ({"fmin": 500.0, "fmax": 100.0}, ["--fmin", "500", "--fmax", "100"]),
    ({"fmin": 0.0}, ["--fmin", "0"]),
    ({"fmax": 20000.0}, ["--fmax", "20000"]),
    ({"tolerance": 0.0}, ["--tolerance", "0"]),
    ({"tolerance": 700.0}, ["--tolerance", "700"]),
]


@pytest.mark.parametrize("kwargs,options", BAD_SETTINGS, ids=[" ".join(c[1]) for c in BAD_SETTINGS])
def test_bad_harmonic_settings_are_refused_with_the_cli_message(tmp_path, tone_file, kwargs, options):
    result = run_cli("analyze", tone_file, "-o", tmp_path / "cli.sdif", "--harmonic", *options, check=False)
    assert result.returncode != 0
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.analyze(tone_file, harmonic=True, **kwargs)
    assert str(error.value) in result.stderr


def test_harmonic_numbers_go_through_the_table_and_back(tone_set):
    table = tone_set.to_table()
    assert table["harmonic"].dtype == np.int32
    assert set(np.unique(table["harmonic"])) == set(range(1, HARMONICS + 1))
    assert zolta.PartialSet.from_table(table, tone_set.sample_rate) == tone_set
    # Without the column the numbers are gone, and the sets differ.
    del table["harmonic"]
    unnumbered = zolta.PartialSet.from_table(table, tone_set.sample_rate)
    assert {p.harmonic for p in unnumbered} == {0}
    assert unnumbered != tone_set
    # A set without numbers has no such column, as one without phases has no phase column.
    assert "harmonic" not in unnumbered.to_table()


def test_copies_keep_the_harmonic_numbers(tone_set):
    for twin in (pickle.loads(pickle.dumps(tone_set)), copy.deepcopy(tone_set)):
        assert [p.harmonic for p in twin] == [p.harmonic for p in tone_set]
        assert twin == tone_set


def test_from_arrays_takes_one_harmonic_number_per_partial():
    s = zolta.PartialSet.from_arrays([[0.0, 0.1], [0.0, 0.1]], [[100, 100], [200, 200]], [[0.1, 0.1], [0.1, 0.1]],
                                     harmonics=[1, 2])
    assert [p.harmonic for p in s] == [1, 2]
    with pytest.raises(ValueError, match="one number per partial"):
        zolta.PartialSet.from_arrays([[0.0]], [[100]], [[0.1]], harmonics=[1, 2])


BAD_NUMBERS = [
    ([1, 2], "different harmonic numbers"),
    ([-1, -1], "from 0 to 9999"),
    ([10000, 10000], "from 0 to 9999"),
]


@pytest.mark.parametrize("numbers,message", BAD_NUMBERS, ids=[str(c[0]) for c in BAD_NUMBERS])
def test_from_table_refuses_bad_harmonic_numbers(numbers, message):
    table = {"partial": [0, 0], "time": [0.0, 0.1], "frequency": [100.0, 100.0], "amplitude": [0.1, 0.1],
             "harmonic": numbers}
    with pytest.raises(ValueError, match=message):
        zolta.PartialSet.from_table(table)


def test_fundamental_of_a_generated_tone():
    track = zolta.fundamental(harmonic_tone() / 32768.0, RATE)
    assert track.sample_rate == RATE
    assert len(track.time) == len(track.frequency) == len(track.confidence) > 100
    voiced = track.frequency > 0
    assert voiced.mean() > 0.9
    assert np.all(np.abs(track.frequency[voiced] / PITCH - 1) < 0.005)
    assert np.all((track.confidence >= 0) & (track.confidence <= 1))


def read_f0_csv(text):
    rows = list(csv.DictReader(io.StringIO(text)))
    return {name: np.array([float(r[name]) for r in rows]) for name in ("time", "frequency", "confidence")}


F0_CASES = [
    ("tone", {}, []),
    ("stereo_speechL_sweepR_16bit_44k.wav", {"channel": "left", "start": 0.25, "end": 1.5, "fmin": 70.0,
                                             "fmax": 500.0},
     ["--channel", "left", "--start", "0.25", "--end", "1.5", "--fmin", "70", "--fmax", "500"]),
    ("pluck_A2_mono_16bit_44k.wav", {"hop": 0.01}, ["--hop", "0.01"]),
]


@pytest.mark.parametrize("name,kwargs,options", F0_CASES, ids=[c[0] for c in F0_CASES])
def test_fundamental_equals_the_cli_f0_csv(tone_file, name, kwargs, options):
    path = tone_file if name == "tone" else sound(name)
    ours = zolta.fundamental(path, **kwargs)
    theirs = read_f0_csv(run_cli("f0", path, *options).stdout)
    assert len(ours.time) == len(theirs["time"]) > 0
    # The CSV rounds times to 1e-6 s and the rest to 1e-4.
    np.testing.assert_allclose(ours.time, theirs["time"], atol=5e-7)
    np.testing.assert_allclose(ours.frequency, theirs["frequency"], atol=5e-5)
    np.testing.assert_allclose(ours.confidence, theirs["confidence"], atol=5e-5)


def test_fundamental_refuses_what_the_cli_refuses(tone_file):
    with pytest.raises(zolta.ZoltaError, match="fundamental range"):
        zolta.fundamental(tone_file, fmin=500.0, fmax=100.0)
    with pytest.raises(zolta.ZoltaError, match="no channel 3"):
        zolta.fundamental(tone_file, channel=3)
    # A spacing under a sample would ask for more frames than memory holds.
    with pytest.raises(zolta.ZoltaError, match="at least one sample"):
        zolta.fundamental(tone_file, hop=1e-9)
    assert run_cli("f0", tone_file, "--hop", "1e-9", check=False).returncode == 1
    with pytest.raises(FileNotFoundError):
        zolta.fundamental(str(tone_file) + ".missing")
    with pytest.raises(ValueError, match="sample_rate"):
        zolta.fundamental(np.zeros(100, dtype=np.float32))
