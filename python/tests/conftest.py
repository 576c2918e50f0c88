"""Shared fixtures: the tavo program of the build (TAVO_BIN, else build-test/ or build/), the
example folder, runs of the program in a private folder, and texts made to size."""

from __future__ import annotations

import json
import os
import random
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"


def tavo_bin() -> Path:
    given = os.environ.get("TAVO_BIN")
    if given:
        return Path(given).resolve()
    for candidate in (ROOT / "build-test" / "tavo", ROOT / "build" / "tavo"):
        if candidate.exists():
            return candidate
    pytest.fail("no tavo program: set TAVO_BIN or build build-test/ or build/")


@pytest.fixture(scope="session")
def tavo_program() -> Path:
    return tavo_bin()


def run_tavo(*args: str, cwd: Path) -> subprocess.CompletedProcess:
    """Runs the tavo program in `cwd`; bounded in time, never a hang."""
    return subprocess.run([str(tavo_bin()), *args], cwd=cwd, capture_output=True, timeout=120)


def copy_examples(dest: Path, *names: str) -> None:
    for n in names:
        shutil.copy(EXAMPLES / n, dest / n)


def json_text(size: int, seed: int = 7) -> str:
    """A JSON text of about `size` bytes that the JSON example grammar accepts."""
    rng = random.Random(seed)
    items = []
    total = 0
    while total < size:
        item = {
            "id": rng.randrange(10**6),
            "name": "item %d" % rng.randrange(1000),
            "tags": ["a", "bc", "def"][: rng.randrange(4)],
            "price": rng.randrange(10**5) / 100,
            "ok": rng.random() < 0.5,
            "next": None,
        }
        total += len(json.dumps(item)) + 2
        items.append(item)
    return json.dumps({"items": items}, indent=1)


@pytest.fixture(scope="session")
def json_table():
    import tavo

    return tavo.compile((EXAMPLES / "JSON.GR").read_text(), name="JSON")
