# Types of the extension module tavo._tavo (python/src/_tavo.cc); the package tavo re-exports
# Table, Tree and Node.
from collections.abc import Iterator
from typing import Any

from ._errors import ParseError

__version__: str

_Text = str | bytes | bytearray | memoryview

class Table:
    """A compiled grammar's parse table. Read-only: any number of threads may parse with it."""

    @property
    def name(self) -> str: ...
    @property
    def title(self) -> str: ...
    @property
    def symbols(self) -> list[str]:
        """The non terminals, in byte order of their names."""
    @property
    def image(self) -> bytes:
        """The table's image (what pickling ships; tavo.from_image takes it back)."""
    def parse(self, text: _Text) -> Tree:
        """Parses a text (a str as its UTF-8 bytes); releases the GIL meanwhile."""
    def check(self, text: _Text) -> Tree:
        """Parses a text; raises ParseError when it does not fit, else returns its tree."""
    def __getstate__(self) -> tuple[bytes]: ...
    def __setstate__(self, state: tuple[bytes]) -> None: ...

class Tree:
    """The parse of one text."""

    @property
    def ok(self) -> bool: ...
    @property
    def root(self) -> Node | None:
        """The root after a successful parse, else None."""
    @property
    def error(self) -> ParseError | None:
        """Where and why the parse stopped (an exception object, not raised); None when ok."""
    @property
    def text(self) -> bytes:
        """The bytes parsed."""
    def to_dict(self) -> dict[str, Any] | None:
        """The tree as `tavo --tree=json` prints it (its "tree" member); None after a failure."""
    def __iter__(self) -> Iterator[Node]:
        """Every node in pre-order, the root first (none after a failure)."""

class Node:
    """A node of a tree; it keeps its tree alive."""

    @property
    def name(self) -> str:
        """The rule reduced (named after its non terminal unless the grammar names it)."""
    @property
    def symbol(self) -> str:
        """The node's non terminal."""
    @property
    def text(self) -> str:
        """A string node's characters (bytes that are no UTF-8 as U+DC80..U+DCFF); else ""."""
    @property
    def text_bytes(self) -> bytes:
        """A string node's characters as bytes; else b""."""
    @property
    def is_string(self) -> bool: ...
    @property
    def ignored(self) -> bool:
        """True for a node of a non terminal the grammar ignores (to_dict leaves it out)."""
    @property
    def line(self) -> int:
        """The line where the node's text begins, from 1."""
    @property
    def column(self) -> int:
        """The column (in bytes, from 1) where the node's text begins."""
    @property
    def parent(self) -> Node | None: ...
    @property
    def children(self) -> list[Node]: ...
    def to_dict(self) -> dict[str, Any] | None:
        """The subtree in the shape of `tavo --tree=json`; None for an ignored node."""
    def __iter__(self) -> Iterator[Node]:
        """The subtree in pre-order, this node first."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def _compile(grammar: _Text, name: str | None = None) -> tuple[Table | None, int, str, list[tuple[int, int, str]]]: ...
def _load(path: bytes) -> tuple[Table | None, int, str]: ...
def _from_image(image: _Text) -> tuple[Table | None, int, str]: ...
def _cpp_parse_seconds(table: Table, text: _Text, repeat: int = 1) -> float: ...
