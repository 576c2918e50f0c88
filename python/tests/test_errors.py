"""Errors: a rejected text's position and expected symbols, the one-line message equal to the
line `tavo --check` prints, check() raising it, bytes with NUL and invalid UTF-8, and the
failures of compile, load and from_image."""

from __future__ import annotations

import json

import pytest

import tavo
from conftest import EXAMPLES, copy_examples, run_tavo


@pytest.fixture(scope="module")
def sums():
    return tavo.compile((EXAMPLES / "SUMS.GR").read_text(), name="SUMS")


@pytest.fixture(scope="module")
def ini():
    return tavo.compile((EXAMPLES / "INI.GR").read_text())


ERROR_TEXTS = [
    ("CALC.GR", "CALC_ERR.TXT", b"1 + 2 * 3;\n4 * (5 + ) - 6;\n"),
    ("INI.GR", "INI_ERR.TXT", None),
    ("MINI.GR", "MINI_ERR.TXT", None),  # a keyword where a name was expected
    ("SUMS.GR", "CUT.TXT", b"12+3"),  # only the end of the text came
    ("SUMS.GR", "LATE.TXT", b"1;\n\n  2+;"),
    ("JSON.GR", "TAIL.TXT", b'{"a": 1} x'),  # the text should have ended
]


@pytest.mark.parametrize("grammar,text,data", ERROR_TEXTS, ids=[r[1] for r in ERROR_TEXTS])
def test_message_is_the_check_line(tmp_path, grammar, text, data):
    copy_examples(tmp_path, grammar)
    if data is None:
        copy_examples(tmp_path, text)
        data = (EXAMPLES / text).read_bytes()
    else:
        (tmp_path / text).write_bytes(data)
    run = run_tavo("--check", grammar, text, cwd=tmp_path)
    assert run.returncode == 1
    want = [l for l in run.stderr.decode().splitlines() if l.startswith(text + ":")]
    assert len(want) == 1, run.stderr.decode()
    table = tavo.compile((EXAMPLES / grammar).read_text(), name=grammar.rsplit(".", 1)[0])
    tree = table.parse(data)
    assert not tree.ok and tree.root is None and tree.to_dict() is None and list(tree) == []
    error = tree.error
    assert f"{text}:{error.message}" == want[0]
    assert str(error) == error.message
    before = data[: error.offset]
    assert error.line == before.count(b"\n") + 1
    assert error.column == len(before) - (before.rfind(b"\n") + 1) + 1
    with pytest.raises(tavo.ParseError) as raised:
        table.check(data)
    got = raised.value
    assert (got.message, got.line, got.column, got.offset, got.expected, got.characters) == (
        error.message, error.line, error.column, error.offset, error.expected, error.characters)


def test_error_fields(sums):
    e = sums.parse("12+;").error
    assert (e.line, e.column, e.offset) == (1, 4, 3)
    assert e.expected == ["DIGIT", "NUMBER"]
    assert e.characters == b"0123456789"
    assert e.keyword is None and e.fault is None
    e = sums.parse("1;2").error  # the text ends inside a sum
    assert (e.line, e.column, e.offset) == (1, 4, 3)
    assert (e.expected, e.characters) == (["END", "PLUS", "PLUS_TERM"], b"+;")
    assert e.message == "1:4: error: expected '+' or ';', found end of text"
    assert sums.check("1;").ok


def test_keyword_error_names_the_keyword():
    mini = tavo.compile((EXAMPLES / "MINI.GR").read_text())
    e = mini.parse("if = 1\n").error
    assert e.keyword == "if"
    assert e.message.endswith(", found keyword 'if'")


def test_nul_byte_stops_the_parse(sums):
    for data in (b"12\x00;", "12\x00;"):
        e = sums.parse(data).error
        assert (e.line, e.column, e.offset) == (1, 3, 2)
    e = sums.parse(b"1;\n\x00").error
    assert (e.line, e.column, e.offset) == (2, 1, 3)


def test_invalid_utf8_round_trips(tmp_path, ini):
    data = b"[s]\nkey = caf\xc3\xa9 \xff\xfe end\n"
    tree = ini.parse(data)
    assert tree.ok
    value = [n for n in tree.root if n.name == "VALUE"][0]
    assert value.text_bytes == b"caf\xc3\xa9 \xff\xfe end"
    assert value.text == "caf\u00e9 \udcff\udcfe end"
    assert value.text.encode("utf-8", "surrogateescape") == value.text_bytes
    # A str with those escapes parses as the bytes they stand for.
    assert ini.parse(data.decode("utf-8", "surrogateescape")).to_dict() == tree.to_dict()
    # ... and the tree is the program's JSON one, byte escapes included.
    copy_examples(tmp_path, "INI.GR")
    (tmp_path / "BYTES.TXT").write_bytes(data)
    run = run_tavo("--tree=json", "INI.GR", "BYTES.TXT", cwd=tmp_path)
    assert json.loads(run.stdout)["tree"] == tree.to_dict()
    # A memoryview or bytearray is parsed as its bytes.
    assert ini.parse(bytearray(data)).to_dict() == tree.to_dict()
    assert ini.parse(memoryview(data)).to_dict() == tree.to_dict()
    short = ini.parse(bytearray(b"a=\xff\n"))  # shorter than a string's inline buffer
    assert [n.text_bytes for n in short.root if n.name == "VALUE"] == [b"\xff"]


def test_wrong_argument_types(sums):
    for bad in (None, 12, ["1;"]):
        with pytest.raises(TypeError):
            sums.parse(bad)
    with pytest.raises(UnicodeEncodeError):
        sums.parse("1\ud800;")  # a lone surrogate that stands for no byte


def test_grammar_error_messages():
    with pytest.raises(tavo.GrammarError) as raised:
        tavo.compile("LR\n(NAME (G)\n RULES\n (S (X))\n)\n")
    e = raised.value
    assert "severe error" in str(e)
    severe = [m for m in e.messages if m.severity == "severe"]
    assert severe and all(m.number < 100 and isinstance(m.text, str) for m in severe)
    assert not any("messages" in m.text for m in e.messages)  # no header of the listing
    undefined = [m for m in severe if "'X'" in m.text]
    assert undefined and undefined[0].line == 4
    with pytest.raises(tavo.GrammarError) as raised:
        tavo.compile("LR\n(NAME (G\x00)\n")
    assert "NUL" in str(raised.value) and raised.value.messages == []


def test_compile_names():
    grammar = (EXAMPLES / "SUMS.GR").read_text()
    assert tavo.compile(grammar.encode(), name="OTHER").name == "SUMS"  # its NAME section wins
    unnamed = "LR\n(RULES\n (S ('a'))\n)\n"
    assert tavo.compile(unnamed).name == "GRAMMAR"
    assert tavo.compile(unnamed, name="MINE").name == "MINE"


def test_load_failures(tmp_path):
    with pytest.raises(OSError):
        tavo.load(tmp_path / "MISSING.LRS")
    (tmp_path / "BAD.LRS").write_bytes(b"not a table")
    with pytest.raises(tavo.TableError, match="BAD.LRS"):
        tavo.load(str(tmp_path / "BAD.LRS"))
    with pytest.raises(ValueError):
        tavo.load("A\x00.LRS")
    with pytest.raises(tavo.TableError):
        tavo.from_image(b"\x00" * 100)
