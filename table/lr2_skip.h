// What a grammar's SKIP section says the parser skips between strings and at the start and the
// end of a text, as a compact table holds it (`LR2::skip_def`, in the table's set `mc`, released
// with the table), and the skipper that honours it (`LR2::skip`).
//
// note [skip definition]: from the start position, again and again:
//  - a white-space byte is skipped;
//  - else, where a comment opening stands (the longest, when several match), the comment is
//    skipped: its opening, its content and the first closing text after the opening. Comments
//    do not nest: an opening inside a comment is content. A comment whose closing text is one
//    line feed is a comment to the end of the line: it ends before the next line feed, which is
//    then skipped only when it is white space (so a grammar can have line feeds as terminals),
//    or at the end of the text. A comment that is never closed runs to the end of the text, as
//    with the built-in skipping;
//  - anything else ends the skip and stays in the text.
// The text ends at `end` or at its first NUL byte, whichever comes first: a NUL is never skipped,
// also inside a comment, as with the built-in skipper. Every skipped line feed adds one to the
// line count and sets the character count to 0; every other skipped byte adds one to the
// character count. So a definition of the bytes 8 to 13, 26 and 32 with the one comment form
// "/*" to "*/" skips exactly what lr_separator skips.
#pragma once

#include <cstdint>

#include "table/lr2.h"

namespace tavo {

// One comment form.
struct LR2_COMMENT {
  const char* open;   // opening text; never empty
  const char* close;  // closing text; never empty; "\n" makes a comment to the end of the line
  int32_t open_n;     // bytes of `open`
  int32_t close_n;    // bytes of `close`
};

// A SKIP definition. Invariant: white[0] and opens[0] are 0; opens[c] is 1 exactly when some
// comment opening begins with byte c.
struct LR2_SKIP {
  unsigned char white[256];  // white[c] = 1: byte c is white space
  unsigned char opens[256];  // opens[c] = 1: a comment opening begins with byte c
  int32_t comments;          // comment forms
  LR2_COMMENT* comment;      // the comment forms in the order of the grammar; null when none
};

// The skipper of type LR2_SKIPPER for a table with a SKIP definition (note [skip definition]):
// skips from `a` what `lr->skip_def` says, never reading at or beyond `end`, stores the
// characters skipped since the last skipped line feed into `*chars` and the line feeds skipped
// into `*lines`, and returns the first position not skipped (`a` to `end`).
const char* lr2_skip(const LR2* lr, const char* a, const char* end, int64_t* chars, int64_t* lines);

}  // namespace tavo
