"""The operations of zolta-cli edit on a set, against zolta-cli edit itself."""

import numpy as np
import pytest

import zolta
from conftest import cli_error, run_cli

# Operation lists as zolta-cli edit takes them.
EDITS = [
    ["transpose=7"],
    ["select-area=0.5,1.5", "change-amplitude=-6", "frequency-shift=10"],
    ["select-below-amplitude=-40", "clear"],
    ["select-area-partials=0.2,0.8,100,1000", "select-below-duration:add=0.3", "cut", "paste=1.5"],
    ["select-all", "select-area:remove=1,2", "split", "time-stretch=1.5"],
    ["select-area=0.3,0.9", "keep-selection", "select-all", "fade-in=0.1"],
    ["select-area=0,1", "invert-selection", "frequency-flip", "time-shift=0.25"],
]


@pytest.mark.parametrize("operations", EDITS, ids=[" ".join(e) for e in EDITS])
def test_a_read_edit_write_round_trip_equals_zolta_cli_edit(tmp_path, chord_set, operations):
    source = tmp_path / "in.sdif"
    chord_set.write(source)
    run_cli("edit", source, "-o", tmp_path / "cli.sdif", *operations)
    ours = zolta.read(source)
    ours.edit(*operations)
    ours.write(tmp_path / "ours.sdif")
    assert zolta.read(tmp_path / "ours.sdif") == zolta.read(tmp_path / "cli.sdif")


def test_the_generated_methods_are_the_operations(chord_set):
    a = pickle_copy(chord_set)
    b = pickle_copy(chord_set)
    a.edit("select-area-partials=0.2,0.8,100,1000", "select-below-duration:add=0.3", "transpose=-3.5")
    b.select_area_partials(0.2, 0.8, 100, 1000)
    b.select_below_duration(0.3, mode="add")
    b.transpose(-3.5)
    assert a == b and a.has_selection
    assert [np.array_equal(x.selected, y.selected) for x, y in zip(a, b)] == [True] * len(a)


def pickle_copy(s):
    import copy
    return copy.copy(s)


def test_every_operation_is_a_method_with_its_help():
    for op in zolta.edit_operations():
        method = getattr(zolta.PartialSet, op["name"].replace("-", "_"))
        assert op["help"] in method.__doc__
    assert zolta.selection_modes() == ["replace", "add", "remove", "intersect"]
    assert "transpose(semitones)" in zolta.PartialSet.transpose.__doc__


@pytest.mark.parametrize("operation", ["transpose", "transpose=x", "select-all:sideways", "transpose:add=1",
                                       "undo-everything", "select-area=1", "time-stretch=0"])
def test_a_bad_operation_raises_value_error_with_the_cli_message_and_changes_nothing(tmp_path, chord_set,
                                                                                       operation):
    s = pickle_copy(chord_set)
    with pytest.raises(ValueError) as error:
        s.edit("transpose=5", operation)
    assert s == chord_set
    chord_set.write(tmp_path / "in.sdif")
    assert str(error.value) == cli_error("edit", tmp_path / "in.sdif", "-o", tmp_path / "x.sdif", operation)


def test_generated_methods_check_their_values(chord_set):
    s = pickle_copy(chord_set)
    with pytest.raises(ValueError, match="usage: transpose=SEMITONES"):
        s.transpose()
    with pytest.raises(TypeError):
        s.transpose(1, mode="add")


def test_an_operation_without_a_selection_warns_and_changes_nothing(chord_set):
    s = pickle_copy(chord_set)
    with pytest.warns(zolta.ZoltaWarning, match="needs a selection"):
        s.clear()
    assert s == chord_set


def test_the_clipboard_belongs_to_the_set(chord_set):
    a = pickle_copy(chord_set)
    b = pickle_copy(chord_set)
    a.select_area(0.0, 0.5)
    a.copy()
    with pytest.warns(zolta.ZoltaWarning, match="nothing was cut or copied"):
        b.paste()
    assert b == chord_set
    points = a.points
    a.paste(2.0)
    assert a.points > points


def test_average_frequencies_are_returned_as_reports(tmp_path, chord_set):
    s = pickle_copy(chord_set)
    s.select_below_amplitude(-30)
    lines = s.print_average_frequencies()
    chord_set.write(tmp_path / "in.sdif")
    cli = run_cli("edit", tmp_path / "in.sdif", "-o", tmp_path / "x.sdif", "select-below-amplitude=-30",
                  "print-average-frequencies")
    assert lines and lines == cli.stdout.splitlines()
