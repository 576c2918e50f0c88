"""The exceptions of the package tavo and the record of a compile's message."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any


class TavoError(Exception):
    """The base of the errors this package raises."""


@dataclass(frozen=True)
class Message:
    """One message of a compile, as its line in the listing reads.

    ``Line 12  : 0013 Undefined non terminal 'X'`` is number 13, line 12 and the text
    ``Undefined non terminal 'X'``. Numbers below 100 are severe (the compile gives no
    table), the others are information.
    """

    number: int
    line: int  # the grammar line it names, from 1; 0 for a global message
    text: str

    @property
    def severity(self) -> str:
        """``"severe"`` or ``"info"``."""
        return "severe" if self.number < 100 else "info"

    def __str__(self) -> str:
        where = f"Line {self.line}" if self.line > 0 else "Global"
        return f"{where}: {self.number:04d} {self.text}"


class GrammarError(TavoError):
    """A grammar that gives no table: ``messages`` holds every message of the compile."""

    def __init__(self, error: str, messages: list[Message] | None = None) -> None:
        super().__init__(error)
        self.error = error
        self.messages: list[Message] = list(messages or [])


class TableError(TavoError, ValueError):
    """A table file or image that is not a valid compiled grammar."""


class ParseError(TavoError):
    """Where and why a text does not fit the grammar.

    ``message`` is the line ``tavo --check`` prints after ``TEXT:``, for instance
    ``2:10: error: expected a number, '(' or '-'``.
    """

    def __init__(
        self,
        message: str,
        *,
        line: int,
        column: int,
        offset: int,
        expected: list[str],
        characters: bytes = b"",
        keyword: str | None = None,
        fault: str | None = None,
    ) -> None:
        super().__init__(message)
        self.message = message
        self.line = line
        self.column = column
        self.offset = offset
        self.expected = expected
        self.characters = characters
        self.keyword = keyword
        self.fault = fault

    def __reduce__(self) -> tuple[Any, ...]:  # the fields survive pickling (Dask ships errors)
        return (
            _parse_error,
            (
                self.message,
                self.line,
                self.column,
                self.offset,
                self.expected,
                self.characters,
                self.keyword,
                self.fault,
            ),
        )


def _parse_error(
    message: str,
    line: int,
    column: int,
    offset: int,
    expected: list[str],
    characters: bytes,
    keyword: str | None,
    fault: str | None,
) -> ParseError:
    return ParseError(
        message,
        line=line,
        column=column,
        offset=offset,
        expected=expected,
        characters=characters,
        keyword=keyword,
        fault=fault,
    )
