// Generated C interface: the C files through which a client program addresses the parse tree by
// non terminal.
//
//  - structure file (`struct_file`, ".STR"): the pointer set {G}_NPS with one node per non
//    terminal and an access macro per non terminal; `lr_load` appends the structure types, the
//    load procedure declarations and the command table type {G}_cmd;
//  - number file (`struct_file_n`, ".N"): the pointer set and the count of non terminals;
//  - code file (`code_file`, ".CC"): one load procedure per non terminal with a structure, which
//    fills the structure's named node pointers from a node; it includes "lrx.inc" only.
//
// The writers read the grammar model after a compile without severe errors; the only fields they
// change are the `write` bits of the non terminals and, while the code is written, the scratch
// array `reuse`/`reuses`. A file that cannot be written is skipped without a message; every file
// is replaced as a whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tavo {

struct LR;
struct LR_NT;

// Writes the structure file and then the number file.
void lr_struct(LR* lr);

// Writes the code file and appends the structure types, the load procedure declarations and the
// command table type to the structure file.
void lr_load(LR* lr);

// Writes a comment box: "/*", a line of 80 underscores, `comment` followed by every further text
// argument up to a null one, a line of underscores, "*/".
void lr_comment(FILE* f, const char* comment, ...);
void lr_comment_start(FILE* f);  // "/*\n" and the first line of underscores
void lr_comment_end(FILE* f);    // the second line of underscores and "\n*/\n"

// Writes into `name` (room for `size` bytes, always terminated when `size` > 0) the field name
// of `nt` (its name with the first ASCII letter upper case) or, for an ignored non terminal,
// first adds 1 to `*i` and writes "Ignore_%d" with `*i`. Returns `name`. For client tools.
char* lr_struct_name(const LR_NT* nt, char* name, size_t size, int32_t* i);

}  // namespace tavo
