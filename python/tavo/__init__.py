"""TAVO from Python: compile a grammar or load a table, parse texts into trees.

    import tavo
    table = tavo.compile(open("SUMS.GR").read(), name="SUMS")
    tree = table.parse("12+3;")
    if tree.ok:
        for node in tree.root:
            print(node.name, node.line, node.column, node.text)
    else:
        print(tree.error.message)

See python/README.md.
"""

from __future__ import annotations

import os

from . import _tavo
from ._errors import GrammarError, Message, ParseError, TableError, TavoError
from ._tavo import Node, Table, Tree

__version__: str = _tavo.__version__

__all__ = [
    "GrammarError",
    "Message",
    "Node",
    "ParseError",
    "Table",
    "TableError",
    "TavoError",
    "Tree",
    "compile",
    "from_image",
    "load",
]

# The failures of tavo::Table::Result (tavo/tavo.hpp), by number.
_CANNOT_OPEN = 1
_INVALID_INPUT = 3
_GRAMMAR_ERRORS = 4


def compile(grammar: str | bytes, name: str | None = None) -> Table:
    """Compiles a grammar text in memory (nothing is written) into a table.

    ``name`` is the grammar's name when it has no NAME section (default ``"GRAMMAR"``).
    Raises GrammarError when the grammar gives no table; its ``messages`` hold all messages.
    """
    table, _, error, messages = _tavo._compile(grammar, name)
    if table is None:
        raise GrammarError(error, [Message(*m) for m in messages])
    return table


def load(path: str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> Table:
    """Loads a table file (``.LRS``) that a compile wrote.

    Raises OSError when the file cannot be read, TableError when it is no valid table.
    """
    table, failure, error = _tavo._load(os.fsencode(path))
    if table is not None:
        return table
    if failure == _CANNOT_OPEN:
        raise OSError(error)
    if failure == _INVALID_INPUT:
        raise ValueError(error)
    raise TableError(error)


def from_image(image: bytes) -> Table:
    """Builds a table from ``table.image`` (what pickling a Table ships); TableError if invalid."""
    table, failure, error = _tavo._from_image(image)
    if table is None:
        raise TableError(error)
    return table
