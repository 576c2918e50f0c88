// Module U: whole-file text utilities.
//
// A data string is one block straight from the system (m_alloc_area) holding a file's text
// followed by one zero byte; it belongs to the caller, who returns it with u_free_ds. The text may
// contain any byte, but the first zero byte ends it for every later use. The editing routines
// work in place on a terminated text and never make it longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavo {

// Loads the whole file `ds` into a new data string. A carriage return that stands directly
// before a line feed is dropped; nothing else is translated. `*length`, when given, receives the
// number of text bytes before the terminator (zero bytes inside the text included). Null when
// the file cannot be opened or read (a directory, a read error); a refused block ends the
// process (m_fatal_out_of_memory).
char* u_load_ds(const char* ds, size_t* length = nullptr);

// u_load_ds, with the bytes as they are (carriage returns kept).
char* u_load_bytes(const char* ds, size_t* length = nullptr);

// Returns a data string from u_load_ds to the system; null is ignored.
void u_free_ds(char* ds);

// Blanks the comment lines of a grammar source in place: a line whose very first character is
// "*" loses everything up to (not including) its line feed, so line numbers stay those of the
// file; a "*" anywhere else is ordinary text. Returns `T`.
char* u_strip_comments(char* T);

// Removes the quotes of a quoted word in place: when `T` begins with "'", every "'" is removed
// and the character right after a removed quote is kept whatever it is ('it''s' -> it's,
// '' -> '). A text without a leading quote is left unchanged. Returns `T`.
char* u_strip_quote1(char* T);

// Opens the file `ds` in the text editor ("vi", found on the PATH) and waits for it to end. The
// name is handed over as one argument without a shell (a name beginning with "-" is passed as
// "./" + name so that it cannot read as an option). Failures are ignored.
void u_edit_ds(const char* ds);

// An output file being written (note [atomic output files] in u_out.cc). Invariant while open:
// `f` writes to a file that has no name yet (or a hidden temporary name beside the target),
// never to the target itself; except that a target which is no regular file (a device, a FIFO)
// is written in place, as an ordinary open would (`in_place`).
struct U_OUT {
  FILE* f;        // stream to write to; null when not open
  char* target;   // the name the file was asked for (heap copy); null when not open
  char* real;     // the file replaced when `target` is a symbolic link (heap); null otherwise
  char* temp;     // temporary name beside the target (heap); null for an unnamed file
  bool in_place;  // the target is a device, FIFO or other non-regular file, written directly
};

// Opens `target` for writing through a temporary file. With `append`, the temporary file starts
// as a copy of the target's current content (empty when the target does not exist). Result 0 on
// success, 2 when the file cannot be created or the existing target may not be written (nothing
// is left behind). A replaced target keeps its permissions. A symbolic link is followed: the file
// it leads to is replaced and the link stays. A target that exists and is no regular file is
// opened in place (with `append` at its end); a FIFO without a reader is refused, never waited
// for, and so is anything that cannot be opened for writing (a directory, a socket).
[[nodiscard]] int32_t u_out_open(U_OUT* o, const char* target, bool append);

// Flushes and checks everything written (with `sync`, also onto the disk); on success the
// temporary file replaces the target. Result 0 when the target now holds exactly what was
// written, 2 otherwise (the target is untouched and the temporary file removed). Always leaves
// `o` closed.
[[nodiscard]] int32_t u_out_close(U_OUT* o, bool sync = false);

// Abandons an open file: the target is untouched and the temporary file removed.
void u_out_discard(U_OUT* o);

// Collects, for the calling thread, the names of the outputs that were not written: from now
// on every u_out_open that fails (for a named target), every u_out_close that fails and every
// u_out_discard adds the target's name as it was asked for, and a later successful close of the
// same name takes it off again, so that `failed` lists the targets that do not hold what was
// meant for them, each once, in the order they first failed. Null stops collecting. The list is
// the caller's; nothing else of the module depends on it.
void u_out_watch(std::vector<std::string>* failed);

// For a process that ends without finishing its writes: removes every hidden temporary file
// that exists now, and makes every later open or commit fail, so that nothing is left behind.
void u_out_remove_temporaries();

// The same for a process that ends from inside any step (the out-of-memory path): may be called
// by a thread in the middle of an output-file step of its own, and waits only briefly for
// another thread's step (when that one does not end, the names stay).
void u_out_remove_temporaries_now();

}  // namespace tavo
