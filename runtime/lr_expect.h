// The one-line message of a failed parse, in the terms of the grammar's author:
// "FILE:LINE:COLUMN: error: expected A, B or C, found X", and the note line for a text that ends
// inside a string or a comment. The error report (.ERR) keeps its own list (lr_expected).
//
// note [expected items]: the parser's state holds every non terminal of its closure and the
// first character of every terminal string that may follow, which is far more than the author
// would name. The items named are found from the state machine alone:
//  - a character leads, along its terminal chain, to the terminal non terminal it begins (one
//    character, a keyword such as 'true', or a character set such as DIGIT);
//  - a non terminal X of the state begins a non terminal Y of the state when the machine, from
//    the state after X, reaches a reduction of Y that uncovers the state (Y's rule starts with
//    X);
//  - a character is named by the outermost described non terminal (DESCRIBE) that it begins, so
//    'a number' stands for the digits and FACTOR's text for '(' and '-'; a character that
//    begins no described non terminal is named by its terminal non terminal: a keyword in
//    quotes, a character in quotes, a set by ranges (`'0'-'9'`) or, when it holds more than half
//    of the bytes, by its exclusions (`any character except '"' or '\'`);
//  - the reductions the state can make add the items of the states they lead to, as the error
//    report's walk does; when white space follows the failure position, the items that would
//    continue the unfinished string are left out (the white space ends it) and the place moves
//    past the white space, to the character that does not fit.
// No item is named twice; the items come in the order of the lowest character each one covers,
// `end of text` last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/lr_parse.h"

namespace tavo {

// What a failed parse expected and found, and where.
struct LR_ERROR_LINE {
  const char* at = nullptr;        // the character that does not fit (after skipped white space)
  LR_POS pos{1, 1};                // its line and column
  std::vector<std::string> items;  // the expected items, as the message names them
  // What was found: a character in quotes (`'"'`, `'\n'`, `'\xe2'`) or `end of text`. A found
  // item of more than one character (a keyword where a name was expected) is written here as
  // its whole text; `found_length` then counts its bytes.
  std::string found;
  int32_t found_char = -1;      // the byte found, 0 to 255; -1 at the end of the text
  int64_t found_length = 0;     // bytes of the text that `found` names (0 at the end)
  const char* began = nullptr;  // where the unfinished string or comment began; null when the
                                // text does not end inside one
  LR_POS began_pos{0, 0};
  const char* began_what = nullptr;  // "string" or "comment"
};

// The error line of the parse `p` that failed in state `S` at the scan position `c`, with the
// string that was being matched starting at `C` (null: the top entry's). Reads the stack and
// the table; the parse record is left as it was.
void lr_error_line(LR_P* p, LR2_S* S, const char* c, const char* C, LR_ERROR_LINE* out);

// "FILE:LINE:COLUMN: error: expected A, B or C, found X" (without the line feed); without a
// file name the line begins with LINE. At most eight items are named, then `or one of N more`.
std::string lr_error_text(const char* file, const LR_ERROR_LINE& e);

// "FILE:LINE:COLUMN: note: the string began here", or an empty text when there is no note.
std::string lr_error_note(const char* file, const LR_ERROR_LINE& e);

// The line and column of the text position `at` of the parse `p`; counted on from the place
// asked for last when `at` is not before it, so that the errors of one text cost one pass.
LR_POS lr_error_pos(LR_P* p, const char* at);

// A byte as the message writes it: 'a', '\n', '\x01', '\xe2' ('\'' for the quote, '\' for the
// backslash).
std::string lr_error_char(unsigned char c);

}  // namespace tavo
