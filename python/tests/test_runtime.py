"""The table shared: threads parse in parallel (the GIL is released), a Table pickles through
its image and parses alike in another process, and parses repeated a thousand times keep the
memory of the process flat."""

from __future__ import annotations

import concurrent.futures
import copy
import multiprocessing
import os
import pickle
import time

import pytest

import tavo
from conftest import EXAMPLES, json_text


def _parse_in_child(table: tavo.Table, text: str):
    tree = table.parse(text)
    return tree.to_dict() if tree.ok else tree.error


@pytest.mark.skipif((os.cpu_count() or 1) < 2, reason="needs two processors")
def test_four_threads_beat_one(json_table):
    text = json_text(1_000_000)
    rounds = 8

    def parse_all(threads: int) -> float:
        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            trees = list(pool.map(json_table.parse, [text] * rounds))
        assert all(t.ok for t in trees)
        return time.perf_counter() - start

    parse_all(4)  # warm up
    one = min(parse_all(1) for _ in range(2))
    four = min(parse_all(4) for _ in range(2))
    assert four < 0.75 * one, f"1 thread {one:.3f} s, 4 threads {four:.3f} s"


def test_pickle_round_trip():
    table = tavo.compile((EXAMPLES / "CALC.GR").read_text(), name="CALC")
    back = pickle.loads(pickle.dumps(table))
    assert (back.name, back.title, back.symbols, back.image) == (
        table.name, table.title, table.symbols, table.image)
    assert copy.deepcopy(table).image == table.image
    for name in ("CALC.TXT", "CALC_ERR.TXT"):
        text = (EXAMPLES / name).read_text()
        a, b = table.parse(text), back.parse(text)
        assert a.to_dict() == b.to_dict()
        assert (a.error and a.error.message) == (b.error and b.error.message)
    # In another process (spawned: nothing is inherited but the pickle), errors included.
    ctx = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(1, mp_context=ctx) as pool:
        good = pool.submit(_parse_in_child, table, (EXAMPLES / "CALC.TXT").read_text()).result()
        bad = pool.submit(_parse_in_child, table, (EXAMPLES / "CALC_ERR.TXT").read_text()).result()
    assert good == table.parse((EXAMPLES / "CALC.TXT").read_text()).to_dict()
    assert isinstance(bad, tavo.ParseError)
    assert bad.message == table.parse((EXAMPLES / "CALC_ERR.TXT").read_text()).error.message


def test_pickle_refuses_a_damaged_image():
    table = tavo.compile((EXAMPLES / "SUMS.GR").read_text())
    data = pickle.dumps(table)
    image = table.image
    damaged = data.replace(image, image[: len(image) // 2] + b"\xff" * (len(image) - len(image) // 2))
    with pytest.raises(tavo.TableError):
        pickle.loads(damaged)


def _rss() -> int:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_memory_stays_flat(json_table):
    text = json_text(50_000)
    bad = text[:-20] + "]]"
    small = json_text(5_000)

    def once(i: int):
        tree = json_table.parse(text)
        leaf = tree.root.children[-1]
        message = json_table.parse(bad).error.message
        if i % 10 == 0:  # the walks cost more than the parse: every tenth round
            json_table.parse(small).to_dict()
            sum(1 for n in json_table.parse(small).root if n.is_string)
        return leaf, message

    for i in range(100):
        once(i)
    before = _rss()
    for i in range(1000):
        once(i)
    grown = _rss() - before
    # One round's trees take megabytes: a leak of one per round would be gigabytes.
    assert grown < 16 << 20, f"grew by {grown >> 20} MiB"
