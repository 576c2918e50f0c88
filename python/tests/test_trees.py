"""Trees from Python equal the trees of `tavo --tree=json` on the example texts (compiled in
memory and loaded from the table file the program wrote), and the node views agree with
them: names, texts, positions, parents, children and pre-order."""

from __future__ import annotations

import json

import pytest

import tavo
from conftest import EXAMPLES, copy_examples, run_tavo

CASES = [
    ("SUMS.GR", ["NUMS.TXT"]),
    ("CALC.GR", ["CALC.TXT"]),
    ("JSON.GR", ["JSON.TXT"]),
    ("INI.GR", ["INI.TXT"]),
    ("MINI.GR", ["MINI.TXT", "MINI_NAMES.TXT"]),
]


def shown(node: tavo.Node) -> list[tavo.Node]:
    """The nodes of the subtree that --tree=json prints, in pre-order."""
    out, skip = [], None
    for n in node:
        if skip is not None:
            if any(p == skip for p in ancestors(n)):
                continue
            skip = None
        if n.ignored:
            skip = n
            continue
        out.append(n)
    return out


def ancestors(n: tavo.Node):
    p = n.parent
    while p is not None:
        yield p
        p = p.parent


def flat(d: dict) -> list[dict]:
    out, todo = [], [d]
    while todo:
        x = todo.pop()
        out.append(x)
        todo.extend(reversed(x["children"]))
    return out


@pytest.mark.parametrize("grammar,texts", CASES, ids=[c[0] for c in CASES])
def test_trees_equal_the_json_of_the_program(tmp_path, grammar, texts):
    copy_examples(tmp_path, grammar, *texts)
    run = run_tavo("--tree=json", grammar, *texts, cwd=tmp_path)
    assert run.returncode == 0, run.stderr.decode()
    lines = run.stdout.decode().splitlines()
    assert len(lines) == len(texts)
    name = grammar.rsplit(".", 1)[0]
    compiled = tavo.compile((EXAMPLES / grammar).read_text(), name=name)
    loaded = tavo.load(tmp_path / (compiled.name + ".LRS"))
    assert loaded.name == compiled.name
    for text, line in zip(texts, lines):
        want = json.loads(line)
        assert want["file"] == text
        data = (EXAMPLES / text).read_bytes()
        for table in (compiled, loaded):
            tree = table.parse(data)
            assert tree.ok and tree.error is None
            assert tree.to_dict() == want["tree"]
            assert tree.root.to_dict() == want["tree"]
        # The same tree through the node views.
        tree = compiled.parse(data.decode())
        nodes = shown(tree.root)
        dicts = flat(want["tree"])
        assert [(n.name, n.symbol, n.line, n.column, n.is_string) for n in nodes] == [
            (d["name"], d["symbol"], d["line"], d["column"], "text" in d) for d in dicts
        ]
        assert [n.text for n in nodes if n.is_string] == [d["text"] for d in dicts if "text" in d]


def test_node_links_agree():
    table = tavo.compile((EXAMPLES / "MINI.GR").read_text())
    tree = table.parse((EXAMPLES / "MINI.TXT").read_bytes())
    root = tree.root
    assert root.parent is None
    assert list(tree) == list(root)
    count = 0
    for node in root:
        count += 1
        for child in node.children:
            assert child.parent == node
        assert list(node)[0] == node
        assert len(list(node)) == 1 + sum(len(list(c)) for c in node.children)
        if node.is_string:
            assert node.text_bytes == node.text.encode()
    assert len({hash(n) for n in root}) == count == len(set(root))
    assert tree.text == (EXAMPLES / "MINI.TXT").read_bytes()


def test_nodes_outlive_their_tree():
    table = tavo.compile((EXAMPLES / "SUMS.GR").read_text())
    leaf = list(table.parse("12+3;").root)[-1]
    del table
    assert (leaf.name, leaf.text, leaf.line, leaf.column) == ("END", ";", 1, 5)
    assert leaf.parent.name == "plain"


def test_version_is_the_programs(tmp_path):
    run = run_tavo("--version", cwd=tmp_path)
    assert run.stdout.decode().split() == ["tavo", tavo.__version__]
