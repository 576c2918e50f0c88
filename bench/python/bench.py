#!/usr/bin/env python3
"""What a parse costs from Python, on JSON texts of about 10 MB (the JSON example grammar).

    PYTHONPATH=build-python/stage-debian python3 bench/python/bench.py [MB] [--rounds N]

Prints, best of N rounds each (default 3): the parse in C++ alone (tavo::Table::parse, timed
inside the extension), the parse from Python (Table.parse: the text handed over, the GIL
released), a full walk over the tree (every node's name, line and text), to_dict(), and
Python's json.loads on the same text. The goal for the parse from Python: within 10 % of C++.
"""

from __future__ import annotations

import argparse
import gc
import json
import random
import time
from pathlib import Path

import tavo
from tavo import _tavo

ROOT = Path(__file__).resolve().parents[2]


def json_text(size: int, seed: int = 1) -> str:
    """A JSON text of about `size` bytes: made once, then made again scaled to the size."""

    def make(target: float) -> str:
        rng = random.Random(seed)
        items, total = [], 0
        while total < target:
            item = {"id": rng.randrange(10**6), "name": "item %d" % rng.randrange(1000),
                    "tags": ["a", "bc", "def"][: rng.randrange(4)],
                    "price": rng.randrange(10**5) / 100, "ok": rng.random() < 0.5,
                    "next": None}
            total += len(json.dumps(item)) + 2
            items.append(item)
        return json.dumps({"items": items}, indent=1)

    first = make(size / 4)
    return make(size / 4 * size / len(first))


def best(rounds: int, work) -> float:
    times = []
    for _ in range(rounds):
        gc.collect()
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    p = argparse.ArgumentParser()
    p.add_argument("mb", nargs="?", type=float, default=10.0)
    p.add_argument("--rounds", type=int, default=3)
    args = p.parse_args()
    table = tavo.compile((ROOT / "examples" / "JSON.GR").read_text(), name="JSON")
    text = json_text(int(args.mb * 1e6))
    data = text.encode()
    mb = len(data) / 1e6
    tree = table.parse(text)
    assert tree.ok, tree.error
    nodes = sum(1 for _ in tree.root)

    def walk():
        for n in tree.root:
            n.name, n.line, n.text

    rows = [
        ("C++ Table::parse", _tavo._cpp_parse_seconds(table, data, args.rounds)),
        ("Table.parse(bytes)", best(args.rounds, lambda: table.parse(data))),
        ("Table.parse(str)", best(args.rounds, lambda: table.parse(text))),
        ("walk: name, line, text", best(args.rounds, walk)),
        ("tree.to_dict()", best(args.rounds, tree.to_dict)),
        ("json.loads", best(args.rounds, lambda: json.loads(text))),
    ]
    print(f"tavo {tavo.__version__}: a JSON text of {mb:.1f} MB, {nodes} nodes, best of "
          f"{args.rounds}")
    base = rows[0][1]
    for name, s in rows:
        print(f"  {name:<24} {s * 1e3:9.1f} ms  {mb / s:8.1f} MB/s  {s / base:6.2f} x C++ parse")


if __name__ == "__main__":
    main()
