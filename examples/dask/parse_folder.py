#!/usr/bin/env python3
"""Parses a folder of texts on a Dask cluster and prints a summary.

    parse_folder.py GRAMMAR.GR|TABLE.LRS FOLDER [--pattern '*.json'] [--scheduler tcp://HOST:8786]
                    [--workers N] [--batch N] [--send] [--timeout SECONDS]

The table is compiled (or loaded) once, here, and shipped to every worker as its image (a
tavo.Table pickles). Each task parses a batch of files; per file the result is "accepted" or
the error line that `tavo --check` prints (FILE:LINE:COLUMN: error: expected ...); a file that
cannot be read gives "FILE: cannot be read: REASON" and counts as rejected. The error lines
are printed in the order of the files (sorted by name), then one summary line; the exit
code is 0 when every file was accepted, 1 when one was rejected or could not be read, 2 when
the table could not be had or the run did not end within --timeout.

Without --scheduler a local cluster of N worker processes (default 2) is started on the
loopback interface and stopped at the end. With --scheduler the run uses that cluster: the
workers read the files by the paths given here, so they must see the folder under the same
path; --send reads the files here and sends their bytes instead.
"""

from __future__ import annotations

import argparse
import sys
import time
from pathlib import Path

import tavo


def parse_batch(table: tavo.Table, items: list[tuple[str, bytes | None]]) -> list[tuple[str, str | None, int]]:
    """Parses each (name, text or None = read the file `name`): (name, None or the error line, bytes)."""
    out = []
    for name, text in items:
        if text is None:
            try:
                text = Path(name).read_bytes()
            except OSError as e:
                out.append((name, f"{name}: cannot be read: {e.strerror or e}", -1))
                continue
        tree = table.parse(text)
        out.append((name, None if tree.ok else f"{name}:{tree.error.message}", len(text)))
    return out


def table_of(path: str) -> tavo.Table:
    if path.upper().endswith(".GR"):
        return tavo.compile(Path(path).read_text(encoding="utf-8", errors="surrogateescape"),
                            name=Path(path).stem)
    return tavo.load(path)


def run(args: argparse.Namespace) -> int:
    from dask.distributed import Client, LocalCluster, wait

    files = sorted(str(p) for p in Path(args.folder).glob(args.pattern) if p.is_file())
    try:
        table = table_of(args.table)
    except (tavo.GrammarError, tavo.TableError, OSError) as e:
        print(f"{args.table}: {e}", file=sys.stderr)
        return 2
    cluster = None
    if args.scheduler:
        client = Client(args.scheduler, timeout=args.timeout or "30s")
    else:
        # Everything on the loopback interface, the HTTP servers (dashboard, metrics) included,
        # on free ports.
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address="127.0.0.1:0",
                               worker_dashboard_address="127.0.0.1:0")
        client = Client(cluster)
    try:
        workers = len(client.scheduler_info()["workers"])
        start = time.perf_counter()
        shared = client.scatter(table, broadcast=True)
        batches = [files[i:i + args.batch] for i in range(0, len(files), args.batch)]
        futures = [
            client.submit(parse_batch, shared,
                          [(f, Path(f).read_bytes() if args.send else None) for f in batch],
                          pure=False)
            for batch in batches
        ]
        try:
            wait(futures, timeout=args.timeout)
        except TimeoutError:
            print(f"{args.folder}: not done after {args.timeout:g} s", file=sys.stderr)
            return 2
        results = [r for batch in client.gather(futures) for r in batch]
        seconds = time.perf_counter() - start
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    rejected = [line for _, line, _ in results if line is not None]
    for line in rejected:
        print(line)
    size = sum(n for _, _, n in results if n > 0)
    print(f"{len(results)} files, {len(results) - len(rejected)} accepted, {len(rejected)} "
          f"rejected, {size / 1e6:.1f} MB in {seconds:.2f} s ({len(results) / seconds:.0f} files/s, "
          f"{size / 1e6 / seconds:.1f} MB/s) on {workers} worker{'s' if workers != 1 else ''}")
    return 1 if rejected else 0


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("table", help="a grammar (.GR) or a table file (.LRS)")
    p.add_argument("folder", help="the folder of the texts")
    p.add_argument("--pattern", default="*", help="file names to parse (glob, default *)")
    p.add_argument("--scheduler", help="address of a running scheduler, tcp://HOST:8786")
    p.add_argument("--workers", type=int, default=2, help="local worker processes (default 2)")
    p.add_argument("--batch", type=int, default=16, help="files per task (default 16)")
    p.add_argument("--send", action="store_true", help="send the texts instead of their paths")
    p.add_argument("--timeout", type=float, default=None, help="give up after SECONDS")
    args = p.parse_args(argv)
    if args.workers < 1 or args.batch < 1:
        p.error("--workers and --batch must be at least 1")
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
