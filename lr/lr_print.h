// The listing of a compile (".LR") and the output files of the compile side.
//
// The listing reads the grammar record in whatever state the compile reached and changes nothing
// in the grammar model. Every output file of the compile (listing, generated C files) is written
// through an LR_OUT: the text goes to a temporary file in the target's directory that replaces
// the target only when every write has succeeded, so a failed or abandoned write never leaves a
// half-written target behind.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tavo {

struct LR;
struct LR_S;

// Writes the listing of `lr` to `lr->print_file`, replacing the whole file; sets `lr_status` to
// the printing text. A file that cannot be written leaves no trace and no message.
void lr_print(LR* lr);

// Prints the block of one state (number, actions, terminal transitions grouped by target,
// reduction with its reactions, kernel components) to the open listing `f`.
void lr_print_state(LR* lr, LR_S* S, FILE* f);

// An output file being written. Invariant while open: `f` writes to a file that has no name yet
// (or a hidden temporary name beside the target), never to the target itself.
struct LR_OUT {
  FILE* f;       // stream to write to; null when not open
  char* target;  // the name the file gets when it is committed (heap copy); null when not open
  char* temp;    // temporary name beside the target (heap); null for an unnamed file
};

// Opens `target` for writing through a temporary file. With `append`, the temporary file starts
// as a copy of the target's current content (empty when the target does not exist). Result 0 on
// success, 2 when the file cannot be created (nothing is left behind).
[[nodiscard]] int32_t lr_out_open(LR_OUT* o, const char* target, bool append);

// Flushes and checks everything written; on success the temporary file replaces the target.
// Result 0 when the target now holds exactly what was written, 2 otherwise (the target is
// untouched and the temporary file removed). Always leaves `o` closed.
[[nodiscard]] int32_t lr_out_close(LR_OUT* o);

// Abandons an open file: the target is untouched and the temporary file removed.
void lr_out_discard(LR_OUT* o);

}  // namespace tavo
