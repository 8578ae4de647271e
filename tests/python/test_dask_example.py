"""The cluster example on a local cluster of two worker processes over
corpus sounds: the same table and analysis files as a serial run."""

import importlib.util
import os
import shutil

import pytest

import zolta
from conftest import SOUNDS

distributed = pytest.importorskip("distributed")

EXAMPLE = os.environ.get("ZOLTA_EXAMPLES_DIR", os.path.join(os.path.dirname(__file__), "../../examples"))


def example():
    location = importlib.util.spec_from_file_location("dask_analyse", os.path.join(EXAMPLE, "dask_analyse.py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def test_a_local_cluster_of_two_workers_gives_the_serial_results(tmp_path):
    dask_analyse = example()
    # A folder with a few corpus sounds and a file that is no sound.
    sounds = tmp_path / "sounds"
    sounds.mkdir()
    for name in ("chord_vibrato_mono_16bit_44k.wav", "pluck_A2_mono_16bit_44k.wav", "saw110_mono_16bit_48k.wav",
                 "bell_mono_24bit_44k.aiff"):
        os.symlink(os.path.join(SOUNDS, name), sounds / name)
    (sounds / "broken.wav").write_bytes(b"RIFF0000WAVE")

    serial = dask_analyse.analyse_serially([str(sounds)], str(tmp_path / "serial"), resolution=30)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=":0") as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        clustered = dask_analyse.analyse_on_cluster(client, [str(sounds)], str(tmp_path / "cluster"), resolution=30)

    assert len(clustered) == 5
    assert clustered["error"].notna().sum() == 1
    assert "broken.wav" in clustered.loc[clustered["error"].notna(), "sound"].iloc[0]
    assert clustered.drop(columns="analysis").equals(serial.drop(columns="analysis"))
    for ours, theirs in zip(clustered["analysis"].dropna(), serial["analysis"].dropna()):
        assert os.path.dirname(ours) == str(tmp_path / "cluster")
        assert zolta.read(ours) == zolta.read(theirs)


def test_analysis_files_go_beside_the_sounds_by_default(tmp_path):
    dask_analyse = example()
    shutil.copy(os.path.join(SOUNDS, "chord_vibrato_mono_16bit_44k.wav"), tmp_path / "a.wav")
    rows = dask_analyse.analyse_serially([str(tmp_path / "a.wav")])
    assert rows["analysis"][0] == str(tmp_path / "a.sdif")
    assert zolta.read(tmp_path / "a.sdif") == zolta.analyze(tmp_path / "a.wav")
