"""The partial set: arrays viewing its rows, the flat table, sets built from
tables and arrays, pickling."""

import pickle

import numpy as np
import pytest

import zolta


def test_partials_are_indexed_and_iterated(chord_set):
    partials = list(chord_set)
    assert len(partials) == len(chord_set) > 10
    assert chord_set[-1].index == len(chord_set) - 1
    assert sum(len(p) for p in partials) == chord_set.points
    with pytest.raises(IndexError):
        chord_set[len(chord_set)]
    p = chord_set[0]
    assert p.start_time == p.time[0] and p.end_time == p.time[-1]
    assert np.all(np.diff(p.time) > 0)


def test_columns_view_the_rows_without_copying_and_are_read_only(chord_set):
    p = chord_set[3]
    rows = p.rows
    assert rows.shape == (len(p), rows.shape[1]) and rows.shape[1] >= 4
    for column, values in enumerate([p.time, p.frequency, p.amplitude, p.phase]):
        assert np.shares_memory(values, rows)
        assert values.base is not None and not values.flags.owndata
        assert not values.flags.writeable
        np.testing.assert_array_equal(values, rows[:, column])
    with pytest.raises(ValueError):
        p.frequency[0] = 1.0


def test_arrays_keep_the_set_as_it_was_when_it_changes(tmp_path):
    s = zolta.PartialSet.from_arrays([[0.0, 0.5, 1.0]], [[440.0, 441.0, 442.0]], [[0.1, 0.2, 0.1]])
    before = s[0].frequency
    s.transpose(12)
    np.testing.assert_array_equal(before, np.float32([440.0, 441.0, 442.0]))
    np.testing.assert_allclose(s[0].frequency, [880.0, 882.0, 884.0], rtol=1e-6)
    del before
    s.transpose(-12)  # no arrays left: the set changes in place
    np.testing.assert_allclose(s[0].frequency, [440.0, 441.0, 442.0], rtol=1e-6)


def test_arrays_outlive_their_set():
    s = zolta.PartialSet.from_arrays([[0.0, 1.0]], [[100.0, 200.0]], [[0.5, 0.5]])
    frequency = s[0].frequency
    del s
    np.testing.assert_array_equal(frequency, [100.0, 200.0])


def test_the_table_round_trip_gives_the_same_set(chord_set):
    table = chord_set.to_table()
    assert set(table) == {"partial", "time", "frequency", "amplitude", "phase"} | \
        ({"noise"} if chord_set[0].noise is not None else set())
    assert len(table["time"]) == chord_set.points
    rebuilt = zolta.PartialSet.from_table(table, sample_rate=chord_set.sample_rate)
    assert rebuilt == chord_set


def test_the_table_makes_a_data_frame_and_comes_back_shuffled(chord_set):
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(chord_set.to_table())
    assert list(frame.groupby("partial").size()) == [len(p) for p in chord_set]
    shuffled = frame.sample(frac=1.0, random_state=1)
    assert zolta.PartialSet.from_table(shuffled, sample_rate=chord_set.sample_rate) == chord_set


def test_a_set_from_arrays():
    s = zolta.PartialSet.from_arrays([np.array([0.0, 0.1]), [0.2, 0.3, 0.4]], [[100, 100], [200, 210, 220]],
                                     [[0.5, 0.5], [0.1, 0.2, 0.3]], phases=[[0, 1], [0, 1, 2]], sample_rate=48000)
    assert len(s) == 2 and s.sample_rate == 48000
    np.testing.assert_allclose(s[1].frequency, [200, 210, 220])
    np.testing.assert_allclose(s[1].phase, [0, 1, 2])
    assert s[0].noise is None
    assert s.start_time == pytest.approx(0.0) and s.end_time == pytest.approx(0.4)


@pytest.mark.parametrize("table,error,message", [
    ({"time": [0.0], "frequency": [1.0], "amplitude": [1.0]}, ValueError, 'no column "partial"'),
    ({"partial": [0, 0], "time": [0.0], "frequency": [1.0, 2.0], "amplitude": [1.0, 1.0]}, ValueError,
     "as many rows"),
    ({"partial": [0, 0], "time": [0.0, float("nan")], "frequency": [1.0, 2.0], "amplitude": [1.0, 1.0]},
     ValueError, "not a finite number"),
    ({"partial": [0, 0], "time": [0.0, 0.0], "frequency": [1.0, 2.0], "amplitude": [1.0, 1.0]}, ValueError,
     "two breakpoints"),
    ({"partial": [-1], "time": [0.0], "frequency": [1.0], "amplitude": [1.0]}, ValueError, "0 or more"),
    ({"partial": [0.5], "time": [0.0], "frequency": [1.0], "amplitude": [1.0]}, ValueError, "whole numbers"),
    ({"partial": [0], "time": ["soon"], "frequency": [1.0], "amplitude": [1.0]}, TypeError, "hold numbers"),
    ({"partial": [[0]], "time": [[0.0]], "frequency": [[1.0]], "amplitude": [[1.0]]}, ValueError,
     "one-dimensional"),
    ({"partial": [0], "time": [1e300], "frequency": [1.0], "amplitude": [1.0]}, ValueError, "finite"),
], ids=["no-partial", "lengths", "nan", "same-time", "negative", "fractional-index", "text", "2d", "huge"])
def test_a_malformed_table_raises(table, error, message):
    with pytest.raises(error, match=message):
        zolta.PartialSet.from_table(table)


def test_random_tables_never_crash():
    # Garbage of every kind either builds a set or raises ValueError/TypeError.
    rng = np.random.default_rng(7)
    for _ in range(300):
        n = int(rng.integers(0, 40))
        table = {"partial": rng.integers(-2, 5, n), "time": rng.choice([0.0, 1.0, np.nan, np.inf, -1e38], n),
                 "frequency": rng.normal(size=n) * 1e4, "amplitude": rng.normal(size=n)}
        if rng.random() < 0.3:
            table["phase"] = rng.normal(size=int(rng.integers(0, 40)))
        try:
            s = zolta.PartialSet.from_table(table)
        except (ValueError, TypeError):
            continue
        assert s.points == n
        assert zolta.PartialSet.from_table(s.to_table()) == s


def test_a_pickled_set_comes_back_equal(chord_set):
    s = pickle.loads(pickle.dumps(chord_set))
    s.select_area(0.5, 1.0)
    back = pickle.loads(pickle.dumps(s))
    assert back == s == chord_set
    assert back.info == chord_set.info and back.sample_rate == chord_set.sample_rate
    assert back.source == chord_set.source and back.has_selection
    assert all(np.array_equal(a.selected, b.selected) for a, b in zip(back, s))
    assert back.statistics() == s.statistics()


def test_a_damaged_pickle_raises():
    state = zolta.PartialSet.from_arrays([[0.0, 1.0]], [[1.0, 2.0]], [[1.0, 1.0]]).__getstate__()
    damaged = list(state)
    damaged[6] = damaged[6][:-4]
    with pytest.raises(ValueError, match="not a pickled partial set"):
        zolta.PartialSet.__new__(zolta.PartialSet).__setstate__(tuple(damaged))
