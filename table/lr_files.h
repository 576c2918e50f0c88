// Output file names of a compile and of a parse: the output directory and the names of the
// files written into it (lr/lr_sections.cc). The parse engine names its reports with these too,
// so they sit apart from the compile model.
#pragma once

#include "support/m.h"

namespace tavo {

// The output directory: `i` (the text of PATH's first item) or, when null, the absolute current
// directory ("." when it cannot be determined); followed by "/" in both cases. Allocated in `m`;
// stored into `*o` and returned.
char* lr_file_path(const char* i, char** o, M* m);

// One output file name: `i` exactly when given, else `p` + `n` + `s`. Allocated in `m` (`i` is
// not copied); stored into `*o` and returned.
char* lr_file_name(const char* i, const char* p, const char* n, const char* s, char** o, M* m);

// The number include file when STRUCT names the file `i`: `i` with the extension of its last
// path component replaced by ".N"; ".N" appended when it has none (a leading "." does not start
// an extension) or when the replacement gives `i` itself. Allocated in `m`.
char* lr_file_name_n(const char* i, char** o, M* m);

}  // namespace tavo
