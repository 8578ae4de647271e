"""Reading and writing every analysis format zolta-cli reads and writes."""

import os

import pytest

import zolta
from conftest import CORPUS, cli_error, run_cli, sound

FORMATS = ["sdif", "1trc-resampled", "1trc-exact", "rbep", "text-frames", "text-partials", "coll"]


@pytest.mark.parametrize("format", FORMATS)
def test_writing_equals_zolta_cli_convert(tmp_path, chord_set, format):
    chord_set.write(tmp_path / "in.sdif")
    run_cli("convert", tmp_path / "in.sdif", "-o", tmp_path / "cli.out", "--format", format)
    zolta.read(tmp_path / "in.sdif").write(tmp_path / "ours.out", format)
    if format == "sdif":
        # The document layout carries the date it was written.
        assert zolta.read(tmp_path / "ours.out") == zolta.read(tmp_path / "cli.out")
    else:
        assert (tmp_path / "ours.out").read_bytes() == (tmp_path / "cli.out").read_bytes()


def corpus_files():
    files = []
    for folder, _, names in os.walk(CORPUS):
        if "sounds" in folder:
            continue
        files += [os.path.join(folder, n) for n in sorted(names)
                  if n.lower().endswith((".sdif", ".sdf", ".ats", ".txt", ".an", ".mq"))]
    return sorted(files)[:25]


@pytest.mark.parametrize("path", corpus_files(), ids=lambda p: os.path.relpath(p, CORPUS))
def test_corpus_files_read_as_zolta_cli_reads_them(tmp_path, path):
    cli = run_cli("info", "--json", path, check=False)
    if cli.returncode != 0:
        with pytest.raises(zolta.ZoltaError) as error:
            zolta.read(path)
        assert str(error.value) == cli_error("info", "--json", path)
        return
    import json
    s = zolta.read(path)
    assert s.statistics() == json.loads(cli.stdout)


def test_a_sound_file_is_not_an_analysis_file():
    with pytest.raises(zolta.ZoltaError, match="is a sound file, not an analysis file"):
        zolta.read(sound("chord_vibrato_mono_16bit_44k.wav"))


@pytest.mark.parametrize("content", [b"", b"SDIF\x00\x00\x00\x08garbage", b"\x00" * 100])
def test_unreadable_files_raise_the_cli_message(tmp_path, content):
    bad = tmp_path / "bad.sdif"
    bad.write_bytes(content)
    with pytest.raises(zolta.ZoltaError) as error:
        zolta.read(bad)
    assert str(error.value) == cli_error("info", bad)


def test_a_missing_or_folder_input_raises(tmp_path):
    with pytest.raises(FileNotFoundError, match="no such file"):
        zolta.read(tmp_path / "none.sdif")
    with pytest.raises(zolta.ZoltaError, match="is a folder"):
        zolta.read(tmp_path)


def test_write_refuses_unknown_formats_and_unwritable_places(tmp_path, chord_set):
    with pytest.raises(ValueError, match='Unknown output format "mp4"'):
        chord_set.write(tmp_path / "x", "mp4")
    with pytest.raises(zolta.ZoltaError, match="Could not write"):
        chord_set.write(tmp_path / "no" / "such" / "folder.sdif")
    with pytest.raises(zolta.ZoltaError, match="the file holds no partials"):
        zolta.PartialSet().write(tmp_path / "empty.sdif")
