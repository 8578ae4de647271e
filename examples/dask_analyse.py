#!/usr/bin/env python3
"""Analyse a corpus of sounds on a Dask cluster, one task per sound file.

Each task analyses one sound with zolta (the parameters of zolta-cli analyze)
and writes its analysis file beside the sound, or into --output-dir; the
statistics of every analysis come back as one pandas table.

    python3 dask_analyse.py sounds/ --resolution 30 --csv statistics.csv
    python3 dask_analyse.py sounds/ --scheduler tcp://scheduler:8786

Without --scheduler the work runs on a local cluster of this machine's cores
(distributed.Client()). With it, the same script sends the tasks to a running
cluster: start "dask-scheduler" on one machine and "dask-worker
tcp://scheduler:8786" on each machine (each with zolta installed and the
sounds at the same paths, e.g. on a shared file system), or deploy Dask on
Slurm (dask-jobqueue) or Kubernetes (dask-kubernetes) and pass the
scheduler's address.
"""

import argparse
import os
import sys

SOUND_EXTENSIONS = (".wav", ".aif", ".aiff", ".aifc", ".flac", ".caf", ".au", ".snd", ".ogg", ".w64")


def sound_paths(sources):
    """The sound files of sources (files, or folders searched recursively), sorted."""
    paths = []
    for source in sources:
        if os.path.isdir(source):
            for folder, _, names in os.walk(source):
                paths += [os.path.join(folder, n) for n in names if n.lower().endswith(SOUND_EXTENSIONS)]
        else:
            paths.append(source)
    return sorted(set(paths))


def analysis_path(sound, output_dir, format):
    extension = {"text-frames": ".txt", "text-partials": ".txt", "coll": ".coll"}.get(format, ".sdif")
    stem = os.path.splitext(os.path.basename(sound))[0]
    return os.path.join(output_dir or os.path.dirname(os.path.abspath(sound)), stem + extension)


def analyse_one(sound, output_dir=None, format="sdif", **parameters):
    """One task: analyses sound, writes its analysis file, and returns a row of
    statistics (the keys of zolta-cli analyze --json). A sound that cannot be
    analysed gives a row with its error instead of failing the whole run."""
    import zolta

    row = {"sound": sound, "analysis": None, "error": None}
    try:
        partials = zolta.analyze(sound, **parameters)
        if len(partials):
            row["analysis"] = analysis_path(sound, output_dir, format)
            partials.write(row["analysis"], format)
        statistics = partials.statistics()
    except (zolta.ZoltaError, OSError, ValueError) as error:
        row["error"] = str(error)
        return row
    statistics.pop("file", None)
    info = statistics.pop("info", {})
    row.update(statistics)
    row["fft_size"] = info.get("FFTSize")
    row["hop_size"] = info.get("HopSize")
    return row


def table(rows):
    import pandas

    return pandas.DataFrame(rows).sort_values("sound").reset_index(drop=True)


def analyse_on_cluster(client, sources, output_dir=None, format="sdif", **parameters):
    """Analyses every sound of sources on the cluster of client, one task per
    file; the statistics as a pandas table, one row per sound."""
    paths = sound_paths(sources)
    if output_dir:
        os.makedirs(output_dir, exist_ok=True)
    futures = client.map(analyse_one, paths, output_dir=output_dir, format=format, pure=False, **parameters)
    return table(client.gather(futures))


def analyse_serially(sources, output_dir=None, format="sdif", **parameters):
    """The same work in this process, one sound after the other."""
    if output_dir:
        os.makedirs(output_dir, exist_ok=True)
    return table([analyse_one(p, output_dir, format, **parameters) for p in sound_paths(sources)])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sources", nargs="+", help="sound files or folders of sound files")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler (default: a local cluster)")
    parser.add_argument("--output-dir", help="folder for the analysis files (default: beside each sound)")
    parser.add_argument("--format", default="sdif", help="analysis file format, as zolta-cli's --format")
    parser.add_argument("--csv", help="write the statistics table to this CSV file")
    parser.add_argument("--resolution", type=float, default=40.0)
    parser.add_argument("--min-amp", type=float, default=-90.0)
    parser.add_argument("--peak-thresh", type=float, default=-60.0)
    parser.add_argument("--reassign", action="store_true")
    parser.add_argument("--channel", default="mix")
    args = parser.parse_args(argv)

    from dask.distributed import Client

    parameters = dict(resolution=args.resolution, min_amp=args.min_amp, peak_thresh=args.peak_thresh,
                      reassign=args.reassign, channel=args.channel)
    with Client(args.scheduler) if args.scheduler else Client() as client:
        statistics = analyse_on_cluster(client, args.sources, args.output_dir, args.format, **parameters)
    if args.csv:
        statistics.to_csv(args.csv, index=False)
    print(statistics.to_string())
    return 1 if statistics["error"].notna().any() else 0


if __name__ == "__main__":
    sys.exit(main())
