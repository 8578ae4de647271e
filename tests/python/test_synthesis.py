"""Synthesis to arrays and files, and subtraction, against zolta-cli."""

import wave

import numpy as np
import pytest

import zolta
from conftest import cli_error, run_cli, sound

METHODS = ["osc", "phase", "ifft", "pvoc"]


def wav_frames(path):
    with wave.open(str(path)) as w:
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


@pytest.mark.parametrize("method", METHODS)
def test_synthesis_to_a_file_equals_zolta_cli_synth(tmp_path, chord_set, method):
    s = chord_set if method != "pvoc" else zolta.analyze_pvoc(sound("chord_vibrato_mono_16bit_44k.wav"))
    s.write(tmp_path / "in.sdif")
    controls = {"speed": 0.75, "pitch": 2.0, "gain": -3.0} if method != "pvoc" else {"speed": 0.75}
    options = [item for k, v in controls.items() for item in ("--" + k, v)]
    run_cli("synth", tmp_path / "in.sdif", "-o", tmp_path / "cli.wav", "--method", method,
            "--data-format", "16 bit PCM", *options)
    status = zolta.read(tmp_path / "in.sdif").synthesize_to_file(tmp_path / "ours.wav", method,
                                                                 data_format="16 bit PCM", **controls)
    assert status.startswith("Wrote")
    rate, ours = wav_frames(tmp_path / "ours.wav")
    cli_rate, theirs = wav_frames(tmp_path / "cli.wav")
    assert rate == cli_rate
    np.testing.assert_array_equal(ours, theirs)


@pytest.mark.parametrize("method", ["osc", "phase", "ifft"])
def test_synthesis_to_an_array_is_the_file_rendering(tmp_path, chord_set, method):
    rendering = chord_set.synthesize(method, pitch=-1.0)
    samples, rate = rendering
    assert samples.dtype == np.float32 and samples.ndim == 1
    assert rate == (44100 if method == "ifft" else chord_set.sample_rate)
    chord_set.synthesize_to_file(tmp_path / "f.wav", method, pitch=-1.0, data_format="16 bit PCM")
    file_rate, pcm = wav_frames(tmp_path / "f.wav")
    assert file_rate == rate and len(pcm) == len(samples)
    # The file is the same rendering in 16 bits: within one step of 1/32768.
    np.testing.assert_allclose(samples, pcm / 32768.0, atol=1.5 / 32768.0)
    assert np.sqrt(np.mean(samples ** 2)) > 1e-3


@pytest.mark.parametrize("kwargs,message", [
    ({"method": "organ"}, 'unknown synthesis method "organ"'),
    ({"speed": 0.0}, "speed must be from 0.01 to 100"),
    ({"pitch": 49.0}, "pitch must be from -48 to 48"),
    ({"gain": -100.0}, "gain must be from -96 to 48"),
    ({"noise": float("nan")}, "noise must be from -96 to 48"),
])
def test_bad_synthesis_controls_raise(chord_set, kwargs, message):
    with pytest.raises(ValueError, match=message):
        chord_set.synthesize(**kwargs)


def test_an_empty_set_cannot_be_rendered_and_says_why(tmp_path):
    with pytest.raises(zolta.ZoltaError):
        zolta.PartialSet().synthesize_to_file(tmp_path / "x.wav", "osc")
    assert not (tmp_path / "x.wav").exists()


def test_an_unknown_output_extension_raises_the_cli_message(tmp_path, chord_set):
    chord_set.write(tmp_path / "in.sdif")
    with pytest.raises(zolta.ZoltaError) as error:
        chord_set.synthesize_to_file(tmp_path / "x.xyz", "osc")
    assert str(error.value) == cli_error("synth", tmp_path / "in.sdif", "-o", tmp_path / "x.xyz", "--method", "osc")


def test_subtraction_equals_zolta_cli_subtract(tmp_path, chord_set):
    a = sound("chord_vibrato_mono_16bit_44k.wav")
    chord_set.synthesize_to_file(tmp_path / "resynth.wav", "phase", data_format="16 bit PCM")
    run_cli("subtract", a, tmp_path / "resynth.wav", "-o", tmp_path / "cli.wav")
    zolta.subtract(a, tmp_path / "resynth.wav", tmp_path / "ours.wav")
    assert (tmp_path / "ours.wav").read_bytes() == (tmp_path / "cli.wav").read_bytes()


def test_subtraction_of_files_at_different_rates_raises_the_cli_message(tmp_path):
    a, b = sound("chord_vibrato_mono_16bit_44k.wav"), sound("saw110_mono_16bit_48k.wav")
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.subtract(a, b, tmp_path / "r.wav")
    assert str(error.value) == cli_error("subtract", a, b, "-o", tmp_path / "r.wav")
