// The state machine of a compile as a Graphviz digraph: one node per state (its number, its
// kernel items, the rule it reduces by), one edge per non-terminal action and per group of
// characters of a terminal table that lead to the same state.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lr/lr.h"

namespace tavo {

// The name of the state machine file: the compact table's name (`save_file`) with the
// extension of its last path component replaced by ".DOT" (".DOT" appended when it has none,
// or when the replacement gives the table's own name). Allocated in the compile area.
char* lr_dot_file(LR* lr);

// Writes the state machine of `lr` (a compile that reached its states; states removed by
// pruning are left out) to `file`, replacing the file as a whole. Result 0, or 2 when the file
// cannot be written (nothing is left behind).
[[nodiscard]] int32_t lr_dot(LR* lr, const char* file);

// The same digraph printed to the open stream `f` (the server's picture, kept in memory).
void lr_dot_print(LR* lr, FILE* f);

}  // namespace tavo
