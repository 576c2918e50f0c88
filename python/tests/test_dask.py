"""examples/dask/parse_folder.py on a distributed.LocalCluster of 2 worker processes on the
loopback interface: its per-file results equal those of `tavo --check -j` on the same files."""

from __future__ import annotations

import os
import subprocess
import sys

import pytest

import distributed  # noqa: F401  (the example needs it: fail here, not in the child)

from conftest import EXAMPLES, ROOT, copy_examples, json_text, run_tavo

SCRIPT = ROOT / "examples" / "dask" / "parse_folder.py"


@pytest.mark.parametrize("how", [[], ["--send"]], ids=["paths", "send"])
def test_folder_on_a_local_cluster_equals_check(tmp_path, how):
    copy_examples(tmp_path, "JSON.GR")
    assert run_tavo("JSON.GR", cwd=tmp_path).returncode == 0  # writes JSON.LRS
    texts = tmp_path / "texts"
    texts.mkdir()
    good = [(EXAMPLES / "JSON.TXT").read_bytes()] + [json_text(2_000 * i, seed=i).encode() for i in range(1, 12)]
    bad = [b'{"a": }', b"[1, 2", b"", b'"nul \x00 inside"', b'["\xff\xfe"] x', b"{}\n\n  ]"]
    for i, data in enumerate(good + bad):
        (texts / f"t{i:02d}.json").write_bytes(data)
    names = sorted(f"texts/{p.name}" for p in texts.iterdir())

    check = run_tavo("--check", "-j", "4", "JSON.LRS", *names, cwd=tmp_path)
    want = check.stderr.decode("utf-8", "surrogateescape").splitlines()
    assert check.returncode == 1 and len(want) >= 5

    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run(
        [sys.executable, str(SCRIPT), "JSON.LRS", "texts", "--pattern", "*.json", "--workers", "2",
         "--batch", "3", "--timeout", "120", *how],
        cwd=tmp_path, capture_output=True, timeout=180, env=env)
    out = run.stdout.decode("utf-8", "surrogateescape").splitlines()
    assert run.returncode == 1, run.stderr.decode()
    assert out[:-1] == want
    assert out[-1].startswith(f"{len(names)} files, {len(names) - len(want)} accepted, "
                              f"{len(want)} rejected,")
    assert out[-1].endswith("on 2 workers")
