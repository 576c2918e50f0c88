// Module VOID: the reader of the void language, the parenthesised notation of grammar sources.
//
// The notation has words, quoted strings and parentheses and no reserved words: a word or string
// followed by a parenthesised list owns the items of that list; a list that follows nothing (or
// follows a list) is an anonymous item with an empty key. `void_parse` turns a text into a tree of
// items with keys, source places and line numbers, counts its syntax errors without ever
// stopping, and `void_find` finds items by a path that is itself written in the notation.
//
// Ownership. One read (`VOID_PARSE`), its copy of the text, every item and every key live in one
// memory area set, `VOID_PARSE::m`, released whole by `void_free` (or by whoever adopts the set,
// as the compile does with its compile area). Records come zero-filled, so an untouched list head
// is the empty list and an untouched counter is 0.
//
// Text positions point into the read's own copy of the text (`VOID_PARSE::s`), or are null where
// a field says "none".
// Line numbers count from 1; they saturate at INT32_MAX on texts with more line feeds than that
// (never wrap). Nothing in the reader recurses over the nesting of the text, so any depth of
// parentheses is read, printed and searched within constant stack.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/m.h"
#include "support/x.h"

namespace tavo {

struct VOID_PARSE;

// The syntax errors of one read. Invariant: `count` = `required` + `ignored` + `quote`
// (saturating at INT32_MAX), so it is non-zero exactly when the text has a syntax error.
struct VOID_ERRORS {
  int32_t count;             // sum of the three fields below; 0 = the text is well formed
  int32_t required;          // lists still open at the end of the text (")" missing), 0 if none
  int32_t ignored;           // line (from 1) of the first ")" that closed nothing, 0 if none
  const char* ignored_text;  // where that ")" stands in the copy; null if none
  int32_t quote;             // line (from 1) at which the first unterminated string ends (the
                             // text's last line), 0 if none
  const char* quote_text;    // the end of that string: the copy's terminating zero; null if none
};

// One item of the tree: a word, a string, an anonymous list, or the root.
// Invariants: `ITEM.d` and `item.d` point at the item itself; `item.u` is the parent's `ITEM`
// list (null for the root), so the parent is `item.u->d`; children stand in source order.
struct VOID_ITEM {
  XL ITEM;        // the children in source order; ITEM.d = this item
  Xl item;        // link in the parent's ITEM list; item.d = this item, item.u = parent's list
  const char* s;  // start: first character of a word, opening quote of a string, "(" of an
                  // anonymous list; null for the root
  const char* e;  // end of the item's own token: last character of a word, closing quote of
                  // a string (the copy's terminator when unterminated); null for anonymous
                  // lists and the root
  const char* f;  // end of the whole extent: `e` at first, then the ")" that closes the
                  // item's list; null for the root and for an anonymous list never closed
  char* k;        // key, the item's own zero-terminated copy in the set: a word as
                  // written, a string's content after escape processing (cut at a zero
                  // byte an escape produced); "" for anonymous lists and the root; never null
  int32_t line_number;  // line (from 1) of the item's first character; for an anonymous list the
                        // line of the first character inside it; 0 for the root
  VOID_PARSE* V;        // the read this item belongs to
  int64_t bytes;        // length of the key with the zero bytes escapes produced: the copy in
                        // the set holds that many bytes and a terminator; strlen(k) when the
                        // key holds no zero byte
};

// The result of one read; it and everything it points to live in the set `m`.
struct VOID_PARSE {
  XL ITEM;             // not used by the reader; stays empty
  M* m;                // the set holding this record, the text copy, all items and all keys
  char* s;             // the reader's zero-terminated copy of the source text
  VOID_ITEM* top;      // the root: no key, no place in the text; top-level items are its children
  XT INDEX;            // not used by the reader; stays empty
  int32_t lines;       // line count: 1 plus the number of line feeds read (saturating)
  VOID_ERRORS errors;  // the syntax errors of the text
};

// A key copy routine: writes the key of `v` and a terminating zero into `c`, which has room for
// (v->e - v->s + 2) bytes.
using void_copy_fn = void (*)(const VOID_ITEM* v, char* c);

// Reads the zero-terminated text `is` (any bytes up to its first zero) into a new read in a new
// set. Always returns a read; syntax errors are only counted in `errors`. A refused allocation
// ends the process (m_fatal_out_of_memory).
VOID_PARSE* void_parse(const char* is);

// Follows the path `k` (itself void language) from `v`: for each top-level item of the path in
// order, a non-empty key steps to the first child with that key (case-insensitive, ASCII letters
// only); a list after it steps to the n-th child, n being the decimal value of the list's first
// key (n > 0 from the front, 1 = first; n < 0 from the back, -1 = last). Null when `v` is null,
// a key is missing, n is 0 or not a number, or there are too few children. An empty (or null)
// path gives `v` itself. The path's own syntax errors are ignored; what it reads as is followed.
VOID_ITEM* void_find(VOID_ITEM* v, const char* k);

// The first child of `v` whose key equals `k` without regard to case (ASCII letters only); null
// when none or when `v` is null.
VOID_ITEM* void_find_1(VOID_ITEM* v, const char* k);

// Releases the read's whole set, with every item and key. Null is ignored.
void void_free(VOID_PARSE* V);

// Writes "\nParse structure\n" and the item tree (void_print_list of the root's children at
// depth 0) to `f`. Returns `V`; a null `V` prints the heading only.
VOID_PARSE* void_print(VOID_PARSE* V, FILE* f);

// Writes each item of the child list `X` and, after it, its descendants: one line per item,
// indented by 2 x depth spaces (depth counted up to 100), showing the item's source text from `s`
// up to a line feed (excluded), the character at `f` (included), 80 characters, or the end of the
// text.
void void_print_list(const XL* X, FILE* f, int32_t d);

// True when `v` was made from a quoted string (its source starts with the opening quote).
inline bool void_is_string(const VOID_ITEM* v) { return v && v->s && *v->s == '\''; }

// A new item of `V`, zero-filled, not yet linked: both links' data point at it, `V` set,
// positions null, key a fresh empty text, line number the current line count `V->lines`.
VOID_ITEM* void_create(VOID_PARSE* V);

// Gives `v` its key: `copy` writes it into a scratch buffer of (v->e - v->s + 2) bytes, and the
// result (its length plus one byte) is copied into `V`'s set and stored in `v->k`; `v->bytes`
// is its length. The key of a string keeps every byte its escapes produce, zero bytes too.
// `v->s` and `v->e` must be set.
void void_key(VOID_PARSE* V, VOID_ITEM* v, void_copy_fn copy);

// The key of a word: the characters from `s` to `e` inclusive.
void void_copy_word(const VOID_ITEM* v, char* c);

// The key of a string: the characters between the opening quote `s` and `e`, with doubled
// quotes made single and backslash escapes replaced: \<line feed> nothing; \ and octal digits
// (from the digit on, any number) the low byte of the value; \8, \9 a zero byte (the digit is
// then ordinary); \x and hexadecimal digits the low byte of the value; \x before anything else
// the letter x; \a \b \f \n \r \t \v the control bytes 7 8 12 10 13 9 11; \ before any other
// character that character. Values too large saturate at 0xFFFFFFFF before the low byte is taken.
void void_copy_string(const VOID_ITEM* v, char* c);

}  // namespace tavo
